; UNPACKED size file: leaves a hook on interrupt 21h resident that writes to
; the file the first `size` bytes from offset 100h of the segment of the
; program that next calls function 30h, as they stand at that call, which is
; LAPDOZER.COM's first system call once it has unpacked itself.
%include "tool.inc"

hook:   cmp     ah, 30h
        jne     .pass
        cmp     byte [cs:copied], 0
        jne     .pass
        mov     byte [cs:copied], 1
        push    ax
        push    bx
        push    cx
        push    dx
        push    ds
        push    bp
        mov     bp, sp
        push    cs
        pop     ds
        mov     dx, file_name
        xor     cx, cx
        mov     ah, 3Ch
        system_call
        jc      .done
        mov     bx, ax
        mov     cx, [cs:copy_size]
        mov     ds, [bp + 14]   ; the caller's CS, from its INT frame
        mov     dx, 100h
        mov     ah, 40h
        system_call
        mov     ah, 3Eh
        system_call
.done:  pop     bp
        pop     ds
        pop     dx
        pop     cx
        pop     bx
        pop     ax
.pass:  jmp     far [cs:previous_21]

previous_21:
        dw      0, 0
copy_size:
        dw      0
copied: db      0
file_name:
        times 64 db 0
resident_end:

start:  call    next_decimal
        mov     [copy_size], ax
        call    next_word
        jc      fail
        mov     di, file_name
        mov     cx, 63
        cld
.name:  lodsb
        or      al, al
        jz      .named
        stosb
        loop    .name
.named:
        hook_interrupt_21 hook, previous_21
        ; Function 31h: stays resident with the hook and its variables.
        stay_resident resident_end
