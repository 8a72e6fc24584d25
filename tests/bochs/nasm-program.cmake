# lapdozer_nasm_program(<source> <output>) assembles one of the tests' own
# 8086 programs on bochs, <source> in the current source folder, into the
# flat binary <output>: with the warnings that the program's own 8086 code
# gets, and with this folder on the include path for the code that the
# programs share (serial_report.inc). A change to any include file of this
# folder assembles the program again; nasm's own dependency file is not used,
# since nasm 2.16.01 (Debian 12's) leaves the included files out of it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/nasm-warnings.cmake)
find_program(LAPDOZER_NASM nasm REQUIRED)
lapdozer_nasm_warnings(${LAPDOZER_NASM})
set(LAPDOZER_NASM_PROGRAM_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/)
file(GLOB LAPDOZER_NASM_PROGRAM_INCLUDES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.inc)

function(lapdozer_nasm_program source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${LAPDOZER_NASM} -f bin ${LAPDOZER_NASM_WARNINGS} -I ${LAPDOZER_NASM_PROGRAM_INCLUDE_DIR}
            -o ${output} ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    DEPENDS ${source} ${LAPDOZER_NASM_PROGRAM_INCLUDES}
    VERBATIM)
endfunction()
