// The resident part of FAILDEV: a hook on interrupt 21h that makes writes to
// handle 1 (function 40h), and with fail_console also function 06h output,
// fail the way a failing device does: it calls interrupt 24h on the caller's
// stack with the frame that the system builds, and on "ignore" (AL = 0)
// answers as if the call had worked. AX = FA11h takes the hook out again.
        .code16
        .section .text.failing_device_hook, "ax", @progbits
        .globl  failing_device_hook, previous_handler, critical_code, critical_flags, fail_console
failing_device_hook:
        cmpw    $0xFA11, %ax
        je      4f
        cmpb    $0x40, %ah
        jne     1f
        cmpw    $1, %bx
        je      2f
        jmp     3f
1:      cmpb    $0x06, %ah
        jne     3f
        cmpb    $0, %cs:fail_console
        je      3f
        cmpb    $0xFF, %dl
        jne     2f
3:      ljmpw   *%cs:previous_handler

        // The caller's INT 21h frame is on the stack; then its registers.
2:      pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        movb    %cs:critical_flags, %ah
        movb    $0, %al
        movw    %cs:critical_code, %di
        movw    %cs, %bp
        movw    $device_header, %si
        int     $0x24
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        // Ignored: 40h wrote all CX bytes, 06h its byte; carry clear.
        cmpb    $0x40, %ah
        jne     5f
        movw    %cx, %ax
        jmp     6f
5:      movb    %dl, %al
6:      pushw   %bp
        movw    %sp, %bp
        andw    $0xFFFE, 6(%bp)
        popw    %bp
        iret

4:      pushw   %ax
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %cs:previous_handler, %ax
        cli
        movw    %ax, 0x84
        movw    %cs:previous_handler + 2, %ax
        movw    %ax, 0x86
        sti
        popw    %ds
        popw    %ax
        iret

        .section .data.failing_device_hook, "aw", @progbits
previous_handler:
        .word   0, 0
critical_code:
        .word   0
critical_flags:
        .byte   0
fail_console:
        .byte   0
        .balign 2
// A device header: the next-device link, then the attribute word.
device_header:
        .word   0xFFFF, 0xFFFF
device_attribute:
        .globl  device_attribute
        .word   0
