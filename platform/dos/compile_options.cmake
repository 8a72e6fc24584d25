# 8086 code with inline 8087 instructions, each behind an FWAIT; the small
# model; the smallest code, with the loop optimisations, which make it
# smaller still; structures without padding (the 8088's bus reads a word a
# byte at a time anyway); no stack checks, no default libraries. Every
# function keeps a BP frame, so that a run-time error finds the command's
# call that led to it. calling_convention.h gives the registers a function
# may change.
set(LAPDOZER_DOS_CXX_OPTIONS
  -bt=dos -0 -ms -fpi87 -za0x -os -ol -zp1 -s -zl -zls -of+ -xd -wx -we -DLAPDOZER_DOS
  -fi=${CMAKE_CURRENT_LIST_DIR}/calling_convention.h)
