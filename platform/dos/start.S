// The entry of the .COM program. The system has loaded it at offset 100h of
// one segment shared with the program segment prefix, with CS, DS, ES and SS
// all holding that segment and SP at the top of the memory it gave.
        .code16
        .section .text.start, "ax", @progbits
        .globl _start
_start:
        cld
        // The compiled code addresses the stack through ESP.
        movzwl  %sp, %esp
        // Too little memory for the variables and a stack: end at once. The
        // memory ends at the stack pointer, or at the end of the program's
        // block where that lies lower (DOSBox puts the stack at the top of
        // the segment whatever the block).
        cmpw    $__stack_floor, %sp
        jb      1f
        movw    0x02, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $0x1000, %ax
        jae     2f
        shlw    $4, %ax
        cmpw    $__stack_floor, %ax
        jb      1f
2:
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   _Z13start_programv          // start_program()
1:      int     $0x20
