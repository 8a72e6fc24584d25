; The entry of the .COM program. The system has loaded it at offset 100h of
; one segment shared with the program segment prefix, with CS, DS, ES and SS
; all holding that segment and SP at the top of the memory it gave.
;
; The memory set-up: the variables follow the program's image, the stack
; follows them, and everything above the stack, up to the end of the memory
; the system gave, is free for the run time, which keeps its strings there.
%include "segments.inc"

%include "memory.inc"

STACK_SIZE      equ     4096

extern  start_program_

segment _DATA
; Set before the variables are cleared, so it lies among the initialised
; data.
        global  _program_memory_end
_program_memory_end:
        dw      0

segment _BSS
variables_start:

segment _END
        global  _program_variables_end, _program_stack_top
_program_variables_end:
        resb    STACK_SIZE
_program_stack_top:

segment _TEXT
        resb    100h
..start:
        cld
        memory_top di
        ; Too little memory for the variables and the stack: end at once.
        cmp     di, _program_stack_top
        jb      .end
        mov     [_program_memory_end], di
        mov     sp, _program_stack_top
        ; C++ has the variables start at zero; nothing else is cleared. They
        ; lie between two word-aligned segments, so they are cleared a word
        ; at a time.
        mov     di, variables_start
        mov     cx, _program_variables_end
        sub     cx, di
        shr     cx, 1
        xor     ax, ax
        rep     stosw
        call    start_program_
.end:
; The compiler's tables of a class name this for a copy constructor that is
; declared and never defined; the C++ run time that would hold it is not
; linked, and nothing calls it.
        global  __wcpp_4_undefed_cdtor__
__wcpp_4_undefed_cdtor__:
        int     20h
