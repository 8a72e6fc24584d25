# LAPDOZER.COM from the main build: platform/dos is a build tree of its own
# for the DOS toolchain (cmake/open-watcom-dos.cmake), made as an external
# project. Sets LAPDOZER_DOS_PROGRAM when the program is built.
#
# LAPDOZER_DOS: AUTO builds it where Open Watcom v2 and nasm are found, ON
# requires them, OFF leaves it out.
include(ExternalProject)

set(LAPDOZER_DOS_PROGRAM OFF)
if(NOT LAPDOZER_DOS STREQUAL "AUTO" AND NOT LAPDOZER_DOS)
  message(STATUS "LAPDOZER.COM: left out (LAPDOZER_DOS=${LAPDOZER_DOS})")
  return()
endif()

set(watcom "$ENV{WATCOM}")
if(NOT watcom)
  find_program(LAPDOZER_DOS_WPP wpp)
  if(LAPDOZER_DOS_WPP)
    cmake_path(GET LAPDOZER_DOS_WPP PARENT_PATH watcom)
    cmake_path(GET watcom PARENT_PATH watcom)
  endif()
endif()
find_program(LAPDOZER_NASM nasm)
set(reason "")
if(NOT watcom)
  set(reason "Open Watcom v2 not found: set WATCOM to its folder, or put its binl64 folder on the PATH")
elseif(NOT EXISTS "${watcom}/binl64/wpp" OR NOT EXISTS "${watcom}/binl64/wlink")
  set(reason "WATCOM (${watcom}) holds no binl64/wpp and binl64/wlink")
elseif(NOT LAPDOZER_NASM)
  set(reason "nasm not found")
endif()
if(reason)
  if(LAPDOZER_DOS STREQUAL "AUTO")
    message(STATUS "LAPDOZER.COM: left out: ${reason}")
    return()
  endif()
  message(FATAL_ERROR "LAPDOZER.COM: ${reason}")
endif()
set(LAPDOZER_DOS_PROGRAM ON)
message(STATUS "LAPDOZER.COM: built by Open Watcom in ${watcom}")

get_target_property(core_sources lapdozer_core SOURCES)
list(TRANSFORM core_sources PREPEND ${PROJECT_SOURCE_DIR}/)
# The DOS tree follows every change of the sources: its own build decides
# what is out of date.
ExternalProject_Add(lapdozer_dos
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/platform/dos
  BINARY_DIR ${PROJECT_BINARY_DIR}/dos
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/open-watcom-dos.cmake
             -DCMAKE_BUILD_TYPE=Release
  CMAKE_CACHE_ARGS -DWATCOM:PATH=${watcom}
                   -DCMAKE_ASM_NASM_COMPILER:FILEPATH=${LAPDOZER_NASM}
                   -DLAPDOZER_SOURCE_DIR:PATH=${PROJECT_SOURCE_DIR}
                   -DLAPDOZER_OUTPUT_DIR:PATH=${PROJECT_BINARY_DIR}
                   -DLAPDOZER_CORE_SOURCES:STRING=${core_sources}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/LAPDOZER.COM ${PROJECT_BINARY_DIR}/LAPDOZER.map ${PROJECT_BINARY_DIR}/LAPDOZER.objects
                   ${PROJECT_BINARY_DIR}/NUMBERS.COM
  USES_TERMINAL_BUILD ON)
