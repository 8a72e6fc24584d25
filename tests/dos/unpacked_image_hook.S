// The working parts of UNPACKED (see unpacked_image.cpp): a hook on
// interrupt 21h that copies the image of the program that makes the first
// call of function 30h, and the EXEC call that runs that program.
        .code16
        .section .text.unpacked_image_hook, "ax", @progbits
        .globl  first_version_call_hook, exec_child

// At the first call of function 30h: copy_size bytes from offset 100h of the
// caller's segment to copied_image; then on to the system.
first_version_call_hook:
        cmpb    $0x30, %ah
        jne     1f
        cmpb    $0, %cs:image_copied
        jne     1f
        pushw   %bp
        movw    %sp, %bp
        pushw   %ds
        pushw   %es
        pushw   %si
        pushw   %di
        pushw   %cx
        movw    4(%bp), %ds             // the caller's CS, from its INT frame
        pushw   %cs
        popw    %es
        movw    $0x100, %si
        movw    $copied_image, %di
        movw    %cs:copy_size, %cx
        cld
        rep movsb
        movb    $1, %cs:image_copied
        popw    %cx
        popw    %di
        popw    %si
        popw    %es
        popw    %ds
        popw    %bp
1:      ljmpw   *%cs:previous_handler

// exec_child(name, parameter block), offsets in this segment: function 4Bh
// subfunction 00h. The system keeps no register but CS and IP across it.
exec_child:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movl    %esp, %cs:saved_stack
        movw    %dx, %bx
        movw    %ax, %dx
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs, %ax
        movw    %ax, %ss
        movl    %cs:saved_stack, %esp
        sti
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .data.unpacked_image_hook, "aw", @progbits
        .globl  previous_handler, copy_size
previous_handler:
        .word   0, 0
copy_size:
        .word   0
saved_stack:
        .long   0
image_copied:
        .byte   0
