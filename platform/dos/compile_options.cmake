# 8086 code with inline 8087 instructions, each behind an FWAIT; the small
# model; the smallest code, with the loop optimisations, which make it
# smaller still, all repeated until they change nothing more (-oh); memset
# expanded in place as one repeated store (-oi: the core clears its objects
# with it, and calls no other library function);
# structures without padding (the 8088's bus reads a word a byte at a time
# anyway); no stack checks, no default libraries. A function
# gets a BP frame where its code needs one (-of: in the form push bp, mov
# bp,sp), and where platform/compiler.h's LAPDOZER_FRAMED asks for one: on
# each run-time service that the command logic calls and in which an error
# can arise, and on each function that reads its own frame or its caller's.
# Through those a run-time error finds the command's call that led to it;
# the frameless functions in between keep BP as they found it. Functions
# share their object's code segment (no -zm): with a segment each the link
# drops a few that nothing calls, but the functions no longer share their
# end steps, which made LAPDOZER.COM 84 bytes larger in all.
# tests/code/check-frames holds the program to this. calling_convention.h
# gives the registers a function may change.
set(LAPDOZER_DOS_CXX_OPTIONS
  -bt=dos -0 -ms -fpi87 -za0x -os -ol -oh -oi -zp1 -s -zl -zls -of -xd -wx -we
  -fi=${CMAKE_CURRENT_LIST_DIR}/calling_convention.h)
