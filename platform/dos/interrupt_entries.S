// The entries of the interrupt handlers: each brings the machine into the
// state that the compiled code expects (the program's segments in DS and ES,
// ESP zero-extended, the direction flag clear), then calls the C++ handler.
//
// The run time finds where an error arose by walking the compiled code's
// frames: each holds the link to its caller's frame, then the return point.
// An entry whose handler never comes back makes a frame of that form for the
// interrupted code: linked to the interrupted code's own frame, with the
// point of the interruption as its return point.
        .code16

        .section .bss.interrupt_entries, "aw", @nobits
critical_error_taken:
        .byte   0
        .globl  system_break_handler
system_break_handler:
        .word   0, 0                        // offset, segment
        .globl  coprocessor_fault_passed_to
coprocessor_fault_passed_to:
        .word   0, 0
        .globl  coprocessor_break_passed_to
coprocessor_break_passed_to:
        .word   0, 0

// Interrupts 00h and 04h: the processor's divide fault and overflow trap,
// raised by the program's own code; on the stack the interrupt's IP, CS and
// flags. The handlers end in a run-time error.
        .section .text.fault_entries, "ax", @progbits
        .globl  divide_fault_entry
divide_fault_entry:
        movl    $_Z20divide_fault_handlerv, %eax        // divide_fault_handler()
        jmp     1f
        .globl  overflow_trap_entry
overflow_trap_entry:
        movl    $_Z21overflow_trap_handlerv, %eax       // overflow_trap_handler()
1:      popw    %dx
        addw    $4, %sp
        movw    %cs, %cx
        movw    %cx, %ds
        movw    %cx, %es
        movzwl  %sp, %esp
        cld
        sti
        movzwl  %dx, %edx
        pushl   %edx
        pushl   %ebp
        movl    %esp, %ebp
        calll   *%eax

// Interrupt 24h, called by the system inside a failing system call. On the
// stack, which is the program's: the system's return frame, the caller's AX
// BX CX DX SI DI BP DS ES, then the caller's own INT 21h frame. AH bit 7 is
// clear for a disk, DI's low byte holds the error code, BP:SI points to the
// device header, whose attribute word is at offset 4.
//
// The handler does not go back into the system: the entry drops these 30
// bytes, so that the run goes on from the stack as it stood at the failing
// call. A critical error while the handler is under way (its own disk
// reset, or its report written to the same failing device) is answered with
// "ignore" at once, so that the run still comes to its end.
        .section .text.critical_error_entry, "ax", @progbits
        .globl  critical_error_entry
critical_error_entry:
        cmpb    $0, %cs:critical_error_taken
        je      1f
        movb    $0, %al
        iret
1:      movb    $1, %cs:critical_error_taken
        movw    %bp, %es
        movw    %es:4(%si), %si
        movw    %sp, %bp
        movzwl  18(%bp), %ecx               // the caller's BP: its frame
        movzwl  24(%bp), %edx               // the point after its INT 21h
        movw    %cs, %bp
        movw    %bp, %ds
        movw    %bp, %es
        addw    $30, %sp
        movzwl  %sp, %esp
        cld
        sti
        pushl   %edx
        pushl   %ecx
        movl    %esp, %ebp
        // platform::CriticalError: error code, disk flag, attribute word.
        movw    %di, %bx
        movb    %ah, %bh
        notb    %bh
        shrb    $7, %bh
        pushw   %si
        pushw   %bx
        movl    %esp, %eax                  // the argument, in EAX (-mregparm=3)
        // critical_error_handler(const platform::CriticalError&)
        calll   _Z22critical_error_handlerRKN8platform13CriticalErrorE
        // It comes back only on a path that has no call to go back to.
        movw    $0x4C00, %ax
        int     $0x21

// Calls a step of the program's own with every register kept and the
// program's segments loaded, then goes on to the handler whose vector is
// kept at the address given.
.macro PASS_ON_AFTER step, handler
        pushw   %ds
        pushw   %es
        pushal
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp
        cld
        calll   \step
        popal
        popw    %es
        popw    %ds
        ljmpw   *%cs:\handler
.endm

// Interrupt 23h, the system's Ctrl-C call. The program's end steps don't run
// on that way out, so the state it took over is put back here, with every
// register kept for the system's own handler, which then ends the program.
        .section .text.break_entry, "ax", @progbits
        .globl  break_entry
break_entry:
        PASS_ON_AFTER break_exit_steps, system_break_handler

// Interrupts 34h to 3Dh, through which arithmetic instructions could reach
// an arithmetic engine. This program's arithmetic never does; the entry
// returns at once.
        .section .text.arithmetic_entry, "ax", @progbits
        .globl  arithmetic_entry
arithmetic_entry:
        iret

// Interrupt 02h, the NMI, taken over with coprocessor arithmetic. The
// coprocessor's own faults are read from its status word where they can
// arise, so every NMI goes on to the handler that was there before.
        .section .text.coprocessor_fault_entry, "ax", @progbits
        .globl  coprocessor_fault_entry
coprocessor_fault_entry:
        ljmpw   *%cs:coprocessor_fault_passed_to

// Interrupt 23h with coprocessor arithmetic: puts the NMI and Ctrl-C
// vectors back, then goes on to the Ctrl-C handler that was there before,
// with every register kept.
        .section .text.coprocessor_break_entry, "ax", @progbits
        .globl  coprocessor_break_entry
coprocessor_break_entry:
        PASS_ON_AFTER coprocessor_break_steps, coprocessor_break_passed_to
