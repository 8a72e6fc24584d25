// The entries of the interrupt handlers: each brings the machine into the
// state that the compiled code expects, then calls its C++ half.
        .code16

// Interrupt 24h, called by the system inside a failing system call. On the
// stack: the system's return frame, the caller's AX BX CX DX SI DI BP DS ES,
// then the caller's own INT 21h frame; that is the program's stack. The
// handler never goes back into the system: it drops these 30 bytes, so that
// the run goes on from the stack as it stood at the failing call.
        .section .text.critical_error_entry, "ax", @progbits
        .globl critical_error_entry
critical_error_entry:
        // BP:SI is the failing device's header; its attribute word is at 4.
        movw    %bp, %es
        movw    %es:4(%si), %si
        movw    %cs, %bp
        movw    %bp, %ds
        movw    %bp, %es
        addw    $30, %sp
        movzwl  %sp, %esp
        cld
        sti
        // critical_error_entered(error code in DI, disk flag in AH, attribute)
        movzwl  %si, %esi
        pushl   %esi
        movzwl  %ax, %eax
        pushl   %eax
        movzwl  %di, %edi
        pushl   %edi
        calll   critical_error_entered
