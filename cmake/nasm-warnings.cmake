# lapdozer_nasm_warnings(<nasm>) sets LAPDOZER_NASM_WARNINGS: the warning
# options with which nasm assembles the program's and the tests' 8086 code,
# every warning as an error. Since 2.16.02, nasm's -w+all takes in a warning
# at each 16-bit address that the link or the flat binary's layout resolves:
# reloc-abs-word for an absolute one (a label's offset), reloc-rel-word for a
# relative one (a call into another module). That is how this code addresses
# its own labels and calls the compiled functions, on purpose, so exactly
# those two classes are switched off where the nasm at hand knows them; an
# older one refuses their names.
function(lapdozer_nasm_warnings nasm)
  set(probe ${CMAKE_CURRENT_BINARY_DIR}/nasm-warning-probe)
  file(WRITE ${probe}.asm "nop\n")
  set(warnings -w+all -Werror)
  foreach(class reloc-abs-word reloc-rel-word)
    execute_process(COMMAND ${nasm} -f bin -w+all -Werror -w-${class} -o ${probe}.bin ${probe}.asm
                    RESULT_VARIABLE refused OUTPUT_QUIET ERROR_QUIET)
    if(NOT refused)
      list(APPEND warnings -w-${class})
    endif()
  endforeach()
  set(LAPDOZER_NASM_WARNINGS ${warnings} PARENT_SCOPE)
endfunction()
