; SETTING breakon: sets the system's break checking on (DOSBox has no BREAK
; command), so that a program that switches it off must put it back.
; SETTING no87: adds NO87 with an empty value to the environment of the
; shell that runs this tool, which every program it runs next inherits; a
; SET command can't give a variable an empty value.
; SETTING equipment 0|1: clears or sets the coprocessor bit of the BIOS
; equipment word (0040:0010), which DOSBox's interrupt 11h reports; DOSBox
; always emulates a coprocessor.
%include "tool.inc"

start:  call    next_word
        jc      fail
        mov     di, breakon
        call    same_word
        je      .break
        mov     di, no87
        call    same_word
        je      .no87
        mov     di, equipment
        call    same_word
        jne     fail
        call    next_decimal
        push    ds
        mov     bx, 40h
        mov     ds, bx
        and     byte [10h], ~2
        or      ax, ax
        jz      .clear
        or      byte [10h], 2
.clear: pop     ds
        jmp     finish
.break: mov     ax, 3301h
        mov     dl, 1
        int     21h
        jmp     finish

; The environment's strings end with an empty one; the new entry takes its
; place and ends the list anew, within the block's memory.
.no87:  mov     es, [16h]       ; the shell's PSP
        mov     ax, [es:2Ch]
        mov     es, ax
        dec     ax
        push    ds
        mov     ds, ax
        mov     bx, [3]         ; the size of the block, from its header
        pop     ds
        mov     cl, 4
        shl     bx, cl
        xor     di, di
        cmp     byte [es:di], 0
        je      .end
.entry: mov     al, [es:di]
        inc     di
        or      al, al
        jnz     .entry
        cmp     byte [es:di], 0
        jne     .entry
.end:   lea     ax, [di + entry_size]
        cmp     ax, bx
        ja      fail
        mov     si, entry
        mov     cx, entry_size
        cld
        rep movsb
        jmp     finish

entry:  db      "NO87=", 0, 0
entry_size equ $ - entry
breakon:
        db      "breakon", 0
no87:   db      "no87", 0
equipment:
        db      "equipment", 0
