# lapdozer_nasm_warnings(<nasm>) sets LAPDOZER_NASM_WARNINGS: the warning
# options with which nasm assembles the program's and the tests' 8086 code,
# every warning as an error. Since 2.16.02, nasm's -w+all takes in
# reloc-abs-word, a warning at each 16-bit absolute address that the link or
# the flat binary's layout resolves. That is how this code addresses its own
# labels, on purpose, so exactly that class is switched off where the nasm
# at hand knows it; an older one refuses the name.
function(lapdozer_nasm_warnings nasm)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/nasm-warning-probe)
  file(WRITE ${probe}.asm "nop\n")
  execute_process(COMMAND ${nasm} -f bin -w+all -Werror -w-reloc-abs-word -o ${probe}.bin ${probe}.asm
                  RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
  set(warnings -w+all -Werror)
  if(NOT refused)
    list(APPEND warnings -w-reloc-abs-word)
  endif()
  set(LAPDOZER_NASM_WARNINGS ${warnings} PARENT_SCOPE)
endfunction()
