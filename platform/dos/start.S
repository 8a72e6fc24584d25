// The entry of the .COM program. The system has loaded it at offset 100h of
// one segment shared with the program segment prefix, with CS, DS, ES and SS
// all holding that segment and SP at the top of the memory it gave.
#include "platform/dos/memory_top.inc"
        .code16
        .section .text.start, "ax", @progbits
        .globl _start
_start:
        cld
        // The compiled code addresses the stack through ESP.
        movzwl  %sp, %esp
        // Too little memory for the variables and a stack: end at once.
        memory_top %di
        cmpw    $__stack_floor, %di
        jb      2f
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   _Z13start_programv          // start_program()
2:      int     $0x20
