; FAILDEV code flags attribute console | FAILDEV short | FAILDEV refuse error
; | FAILDEV off
; Leaves a hook on interrupt 21h resident: from then on writes to handle 1
; (function 40h), and with console 1 also function 06h output, fail the way
; a failing device does: the hook calls interrupt 24h on the caller's stack
; with the frame that the system builds, the critical-error code (hex), the
; flags byte in AH (hex; bit 7 clear for a disk) and a device header with
; the given attribute word (hex), and on "ignore" answers as if the call had
; worked. With short, a write to handle 1 writes nothing and answers that
; it wrote no byte, as on a full disk; with refuse, it answers with the
; carry flag and the error code (hex). FAILDEV off takes the hook out again.
%include "tool.inc"

REMOVE  equ     0FA11h
; How a write to handle 1 fails.
CRITICAL        equ     0
SHORT_COUNT     equ     1
REFUSED         equ     2

hook:   cmp     ax, REMOVE
        je      .remove
        cmp     ah, 40h
        jne     .console
        cmp     bx, 1
        jne     .pass
        cmp     byte [cs:answer], CRITICAL
        je      .failing
        ; A short count or an error, without interrupt 24h.
        push    bp
        mov     bp, sp
        and     word [bp + 6], 0FFFEh
        xor     ax, ax
        cmp     byte [cs:answer], SHORT_COUNT
        je      .answered
        or      word [bp + 6], 1
        mov     ax, [cs:critical_code]
.answered:
        pop     bp
        iret
.console:
        cmp     ah, 06h
        jne     .pass
        cmp     byte [cs:fail_console], 0
        je      .pass
        cmp     dl, 0FFh        ; input, not output
        jne     .failing
.pass:  jmp     far [cs:previous_handler]

        ; The caller's INT 21h frame is on the stack; then its registers.
.failing:
        push    es
        push    ds
        push    bp
        push    di
        push    si
        push    dx
        push    cx
        push    bx
        push    ax
        mov     ah, [cs:critical_flags]
        mov     al, 0
        mov     di, [cs:critical_code]
        mov     bp, cs
        mov     si, device_header
        int     24h
        pop     ax
        pop     bx
        pop     cx
        pop     dx
        pop     si
        pop     di
        pop     bp
        pop     ds
        pop     es
        ; Ignored: 40h wrote all CX bytes, 06h its byte; carry clear.
        cmp     ah, 40h
        jne     .byte
        mov     ax, cx
        jmp     .clear
.byte:  mov     al, dl
.clear: push    bp
        mov     bp, sp
        and     word [bp + 6], 0FFFEh
        pop     bp
        iret

.remove:
        push    ax
        push    ds
        xor     ax, ax
        mov     ds, ax
        mov     ax, [cs:previous_handler]
        cli
        mov     [21h * 4], ax
        mov     ax, [cs:previous_handler + 2]
        mov     [21h * 4 + 2], ax
        sti
        pop     ds
        pop     ax
        iret

previous_handler:
        dw      0, 0
critical_code:
        dw      0
critical_flags:
        db      0
fail_console:
        db      0
answer:
        db      CRITICAL
; A device header: the next-device link, then the attribute word.
device_header:
        dw      0FFFFh, 0FFFFh
device_attribute:
        dw      0
resident_end:

start:  call    next_word
        jc      fail
        mov     di, off
        call    same_word
        jne     .install
        mov     ax, REMOVE
        int     21h
        jmp     finish
.install:
        mov     di, short_word
        call    same_word
        jne     .refuse
        mov     byte [answer], SHORT_COUNT
        jmp     .hook
.refuse:
        mov     di, refuse_word
        call    same_word
        jne     .critical
        mov     byte [answer], REFUSED
        call    next_hex
        mov     [critical_code], ax
        jmp     .hook
.critical:
        call    hex_word
        mov     [critical_code], ax
        call    next_hex
        mov     [critical_flags], al
        call    next_hex
        mov     [device_attribute], ax
        call    next_decimal
        mov     [fail_console], al
.hook:  hook_interrupt_21 hook, previous_handler
        ; Function 31h: stays resident with the hook and its variables; the
        ; hook runs on its callers' stacks.
        stay_resident resident_end

off:    db      "off", 0
short_word:
        db      "short", 0
refuse_word:
        db      "refuse", 0
