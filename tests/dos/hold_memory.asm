; HOLD kilobytes [paragraphs]: stays resident with all of its memory block
; but the given kilobytes and paragraphs, which the system then hands to the
; next program it loads.
%include "tool.inc"

start:  mov     bx, [2]         ; the end of the block, from the PSP
        mov     ax, cs
        sub     bx, ax
        call    next_decimal
        mov     cl, 6
        shl     ax, cl
        push    ax
        call    next_decimal
        pop     cx
        add     ax, cx
        mov     dx, bx
        sub     dx, ax
        jb      fail
        cmp     dx, (tool_end - $$ + 100h + 15) >> 4
        jb      fail
        ; Function 31h keeps the rest of the block resident.
        mov     ax, 3100h
        int     21h
tool_end:
