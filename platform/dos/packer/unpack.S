// The entry of the packed LAPDOZER.COM: it unpacks the program image to
// offset 100h, over itself, and starts it there as the system would have.
// The decoder and the stream first move up below the stack, out of the
// image's way; lz_pack.h describes the stream.
#include "platform/dos/memory_top.inc"
        .code16
        .section .text.start, "ax", @progbits
        .globl _start
STACK_ROOM = 256
_start:
        memory_top %di
        movw    $moved_end - moved, %cx
        subw    $STACK_ROOM, %di
        jb      too_little
        subw    %cx, %di
        jb      too_little
        cmpw    image_end, %di
        jb      too_little
        movw    %di, %bp
        // From the last byte down: the two places may overlap.
        addw    %cx, %di
        decw    %di
        movw    $moved_end - 1, %si
        std
        rep movsb
        cld
        leaw    stream - moved(%bp), %si
        movw    $0x100, %di
        movb    $0x80, %dl
        pushw   %bp
        ret
too_little:
        int     $0x20

moved:
next_item:
        // The first flag of an item is taken here, the others by next_flag.
        addb    %dl, %dl
        jnz     1f
        lodsb
        adcb    %al, %al
        movb    %al, %dl
1:      jnc     match
        movsb
        jmp     next_item
match:
        call    next_flag
        jc      far_match
        lodsb
        movzbw  %al, %bx
        incw    %bx
        xorw    %cx, %cx
        call    next_flag
        adcw    %cx, %cx
        call    next_flag
        adcw    %cx, %cx
        addw    $2, %cx
        movw    %bx, %ax
        jmp     copy
far_match:
        lodsw
        testw   %ax, %ax
        jz      unpacked
        movw    %ax, %cx
        shrw    $13, %cx
        addw    $3, %cx
        andw    $0x1FFF, %ax
        // CX bytes from AX back; they may overlap the bytes they make.
copy:   pushw   %si
        movw    %di, %si
        subw    %ax, %si
        rep movsb
        popw    %si
        jmp     next_item
unpacked:
        pushw   $0x100
        ret
        // The next flag bit in CF. The bits shift out of DL, with a 1 after
        // the last of a flag byte.
next_flag:
        addb    %dl, %dl
        jnz     1f
        lodsb
        adcb    %al, %al
        movb    %al, %dl
1:      ret
image_end:
        .incbin "packed.lz", 0, 2
stream:
        .incbin "packed.lz", 2
moved_end:
