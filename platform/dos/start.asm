; The entry of the .COM program. The system has loaded it at offset 100h of
; one segment shared with the program segment prefix, with CS, DS, ES and SS
; all holding that segment and SP at the top of the memory it gave.
%include "segments.inc"

%include "memory.inc"

; The stack below the top of the memory, above the variables.
STACK_SIZE      equ     4096

extern  start_program_

segment _BSS
variables_start:

; A word of its own puts the label into the object file.
segment _END
        global  _program_variables_end
_program_variables_end:
        resw    1

segment _TEXT
        resb    100h
..start:
        cld
        memory_top di
        ; Too little memory for the variables and a stack: end at once.
        cmp     di, _program_variables_end + STACK_SIZE
        jb      .end
        mov     sp, di
        mov     di, variables_start
        mov     cx, _program_variables_end
        sub     cx, di
        xor     al, al
        rep     stosb
        call    start_program_
.end:
; The compiler's tables of a class name this for a copy constructor that is
; declared and never defined; the C++ run time that would hold it is not
; linked, and nothing calls it.
        global  __wcpp_4_undefed_cdtor__
__wcpp_4_undefed_cdtor__:
        int     20h
