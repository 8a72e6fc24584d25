; The entries of the interrupt handlers: each brings the machine into the
; state that the compiled code expects (the program's segment in DS and ES,
; the direction flag clear), then calls the C++ handler.
;
; The run time finds where an error arose by walking the compiled code's
; frames: each holds the link to its caller's frame (BP), then the return
; point. An entry whose handler never comes back makes a frame of that form
; for the interrupted code: linked to the interrupted code's own frame, with
; the point of the interruption as its return point.
;
; The 8087's non-waiting instructions are used only where waiting could
; hang; each such instruction carries a public label that begins with
; nowait_.
%include "segments.inc"

extern  divide_fault_handler_, overflow_trap_handler_, critical_error_handler_
extern  break_exit_steps_

global  divide_fault_entry_, overflow_trap_entry_, critical_error_entry_
global  break_entry_, arithmetic_entry_, coprocessor_fault_entry_
global  _system_break_handler, _coprocessor_fault_passed_to
global  _coprocessor_fault_status

; The status word bits of an 8087: the exception flags, and the error
; summary that an unmasked one among them sets.
STATUS_EXCEPTIONS       equ     003Fh
STATUS_ERROR_SUMMARY    equ     0080h
; Rounds of a short loop, long enough for an 8087 to store its status word.
STATUS_STORE_ROUNDS     equ     8

segment _BSS
_system_break_handler:          resw    2       ; offset, segment
_coprocessor_fault_passed_to:   resw    2
coprocessor_status:             resw    1
; The status words of the coprocessor faults that the NMI brought, for the
; step that met them.
_coprocessor_fault_status:      resw    1
critical_error_taken:           resb    1

segment _TEXT

; Leaves an interrupt's frame (IP, CS, flags of the interrupted code) for a
; frame of the compiled code's form, loads the program's segments and calls
; the handler in AX, which never comes back.
%macro  raise_from_interrupt 0
        pop     dx
        add     sp, 4
        mov     cx, cs
        mov     ds, cx
        mov     es, cx
        cld
        sti
        push    dx
        push    bp
        mov     bp, sp
%endmacro

; Interrupts 00h and 04h: the processor's divide fault and overflow trap,
; raised by the program's own code.
divide_fault_entry_:
        mov     ax, divide_fault_handler_
        jmp     short fault_entry
overflow_trap_entry_:
        mov     ax, overflow_trap_handler_
fault_entry:
        raise_from_interrupt
        call    ax

; Interrupt 24h, called by the system inside a failing system call. On the
; stack, which is the program's: the system's return frame, the caller's AX
; BX CX DX SI DI BP DS ES, then the caller's own INT 21h frame. AH bit 7 is
; clear for a disk, DI's low byte holds the error code, BP:SI points to the
; device header, whose attribute word is at offset 4.
;
; The handler does not go back into the system: the entry drops these 30
; bytes, so that the run goes on from the stack as it stood at the failing
; call. A critical error while the handler is under way (its own disk
; reset, or its report written to the same failing device) is answered with
; "ignore" at once, so that the run still comes to its end.
critical_error_entry_:
        cmp     byte [cs:critical_error_taken], 0
        je      .first
        mov     al, 0
        iret
.first: mov     byte [cs:critical_error_taken], 1
        mov     es, bp
        mov     si, [es:si+4]
        mov     bp, sp
        mov     cx, [bp+18]             ; the caller's BP: its frame
        mov     dx, [bp+24]             ; the point after its INT 21h
        mov     bp, cs
        mov     ds, bp
        mov     es, bp
        add     sp, 30
        cld
        sti
        push    dx
        push    cx
        mov     bp, sp
        ; platform::CriticalError: error code, disk flag, attribute word.
        mov     bx, di
        mov     bh, ah
        not     bh
        mov     cl, 7
        shr     bh, cl
        push    si
        push    bx
        mov     ax, sp
        call    critical_error_handler_
        ; It comes back only on a path that has no call to go back to.
        mov     ax, 4C00h
        int     21h

; Calls a step of the program's own with every register kept and the
; program's segments loaded, then goes on to the handler whose vector is
; kept at the address given.
%macro  pass_on_after 2
        push    ds
        push    es
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        cld
        call    %1
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        pop     es
        pop     ds
        jmp     far [cs:%2]
%endmacro

; Interrupt 23h, the system's Ctrl-C call. The program's end steps don't run
; on that way out, so the state it took over is put back here, with every
; register kept for the system's own handler, which then ends the program.
break_entry_:
        pass_on_after break_exit_steps_, _system_break_handler

; Interrupts 34h to 3Dh, through which arithmetic instructions could reach
; an arithmetic engine. This program's arithmetic never does; the entry
; returns at once.
arithmetic_entry_:
        iret

; Interrupt 02h, the NMI, taken over with coprocessor arithmetic. An 8087
; raises it as soon as an unmasked fault arises; on an AT the fault comes
; through IRQ 13, whose BIOS handler (interrupt 75h) clears the coprocessor's
; busy latch and the interrupt controllers and then issues interrupt 02h.
; The status word tells a coprocessor fault from any other NMI; it is read
; without waiting, since a coprocessor that holds a fault may never stop
; being busy. Any other NMI goes on to the handler that was there before,
; with every register as it came.
;
; A coprocessor fault is kept for the step that met it, which raises its
; run-time error once its sequence ends: the entry returns to the
; interrupted code. It may run on a stack of the system's own (DOS's
; STACKS=, which IRQ 13 and the NMI meet first), which the system gets back
; only when the entry returns, and with the interrupted code in the BIOS's
; handler rather than in the program.
coprocessor_fault_entry_:
        push    ax
        push    cx
        mov     word [cs:coprocessor_status], 0
        global  nowait_store_status
nowait_store_status:
        fnstsw  [cs:coprocessor_status]
        ; An 8087 stores the word on its own while the processor goes on.
        mov     cx, STATUS_STORE_ROUNDS
status_store:
        loop    status_store
        mov     ax, [cs:coprocessor_status]
        test    al, STATUS_ERROR_SUMMARY
        jz      other_nmi
        test    al, STATUS_EXCEPTIONS
        jz      other_nmi
        ; The flags are cleared before any waiting instruction could meet
        ; the fault again.
        global  nowait_clear_exceptions
nowait_clear_exceptions:
        fnclex
        or      [cs:_coprocessor_fault_status], ax
        pop     cx
        pop     ax
        iret
other_nmi:
        pop     cx
        pop     ax
        jmp     far [cs:_coprocessor_fault_passed_to]
