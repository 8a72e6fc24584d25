; PROBE drives LAPDOZER.COM's interrupt entries from outside, the way the
; processor and the system do, while the program runs.
;   PROBE install      stays resident with a hook on interrupt 21h and its
;                      own Ctrl-C (23h) and NMI (02h) handlers, which a
;                      program then finds as the system's
;   PROBE arm EVENT    records the vectors 00h 02h 04h 23h 24h 34h to 3Eh
;                      and the break setting, and makes the next write to
;                      handle 1 raise EVENT from inside that write:
;     divide           a divide fault
;     overflow         an overflow trap (INTO)
;     break            the system's Ctrl-C call, with known registers;
;                      the Ctrl-C handler, reached through the program's
;                      entries, compares what it finds and ends the program
;     nmi              an NMI that no coprocessor raised; the write then goes
;                      on as usual
;   PROBE report FILE  writes what the last event found:
;     break R vectors V setting S registers G stack K nmi N
;                      each 1 or 0: R the Ctrl-C handler was reached, V the
;                      recorded vectors were back there, S so was the break
;                      setting, G the registers were those of the call
;                      (AX BX CX DX SI DI BP DS ES), K so was the stack, N
;                      the NMI reached this tool's handler
%include "tool.inc"

ARM     equ     0FA12h
RESULTS equ     0FA13h
DIVIDE  equ     1
OVERFLOW equ    2
BREAK   equ     3
NMI     equ     4
VECTORS equ     16

hook:   cmp     ax, ARM
        je      arm
        cmp     ax, RESULTS
        je      results
        cmp     byte [cs:armed], 0
        je      .pass
        cmp     ah, 40h
        jne     .pass
        cmp     bx, 1
        je      raise
.pass:  jmp     far [cs:previous_21]

results:
        push    cs
        pop     es
        iret

; BL: the event. The flags start clear.
arm:    push    ax
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        mov     [cs:armed], bl
        push    cs
        pop     es
        mov     di, found
        mov     cx, found_end - found
        xor     al, al
        cld
        rep stosb
        mov     di, vectors_found
        xor     ax, ax
        mov     ds, ax
        mov     si, numbers
.vector:
        call    vector_at
        mov     ax, [bx]
        stosw
        mov     ax, [bx + 2]
        stosw
        cmp     si, numbers + VECTORS
        jne     .vector
        mov     ax, 3300h
        system_call
        mov     [cs:setting_found], dl
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     ax
        iret

; BX: where the vector whose number stands at CS:SI lies in segment 0; SI
; moves on to the next number.
vector_at:
        mov     bl, [cs:si]
        inc     si
        xor     bh, bh
        shl     bx, 1
        shl     bx, 1
        ret

; Inside the program's write to handle 1, on its stack.
raise:  mov     bl, [cs:armed]
        mov     byte [cs:armed], 0
        cmp     bl, DIVIDE
        jne     .overflow
        xor     dx, dx
        xor     cx, cx
        div     cx
.overflow:
        cmp     bl, OVERFLOW
        jne     .break
        mov     al, 7Fh
        add     al, 1
        into
.break: cmp     bl, BREAK
        jne     .nmi
        mov     [cs:ds_at_call], ds
        mov     [cs:es_at_call], es
        mov     [cs:stack_at_call], sp
        mov     ax, 1111h
        mov     bx, 2222h
        mov     cx, 3333h
        mov     dx, 4444h
        mov     si, 5555h
        mov     di, 6666h
        mov     bp, 7777h
        int     23h
        ; The Ctrl-C handler ends the program; coming back is a failure
        ; the report shows as an unreached handler.
        mov     ax, 4C00h
        system_call
.nmi:   mov     bx, 1
        int     02h
        jmp     far [cs:previous_21]

nmi_handler:
        mov     byte [cs:nmi_passed], 1
        iret

break_handler:
        mov     byte [cs:break_reached], 1
        cmp     ax, 1111h
        jne     .registers
        cmp     bx, 2222h
        jne     .registers
        cmp     cx, 3333h
        jne     .registers
        cmp     dx, 4444h
        jne     .registers
        cmp     si, 5555h
        jne     .registers
        cmp     di, 6666h
        jne     .registers
        cmp     bp, 7777h
        jne     .registers
        mov     ax, ds
        cmp     ax, [cs:ds_at_call]
        jne     .registers
        mov     ax, es
        cmp     ax, [cs:es_at_call]
        jne     .registers
        mov     byte [cs:registers_kept], 1
.registers:
        ; The call's frame: flags, segment and offset, 6 bytes.
        mov     ax, [cs:stack_at_call]
        sub     ax, 6
        cmp     ax, sp
        jne     .stack
        mov     byte [cs:stack_kept], 1
.stack: push    cs
        pop     es
        xor     ax, ax
        mov     ds, ax
        mov     si, numbers
        mov     di, vectors_found
        mov     byte [cs:vectors_back], 1
.vector:
        call    vector_at
        mov     ax, [bx]
        cmp     ax, [es:di]
        jne     .moved
        mov     ax, [bx + 2]
        cmp     ax, [es:di + 2]
        je      .next
.moved: mov     byte [cs:vectors_back], 0
.next:  add     di, 4
        cmp     si, numbers + VECTORS
        jne     .vector
        mov     ax, 3300h
        system_call
        cmp     dl, [cs:setting_found]
        jne     .end
        mov     byte [cs:setting_back], 1
.end:   mov     ax, 4C00h
        system_call

previous_21:
        dw      0, 0
armed:  db      0
numbers:
        db      00h, 02h, 04h, 23h, 24h, 34h, 35h, 36h
        db      37h, 38h, 39h, 3Ah, 3Bh, 3Ch, 3Dh, 3Eh
ds_at_call:
        dw      0
es_at_call:
        dw      0
stack_at_call:
        dw      0
setting_found:
        db      0
; What the last event found, cleared when it is armed.
found:
break_reached:
        db      0
vectors_back:
        db      0
setting_back:
        db      0
registers_kept:
        db      0
stack_kept:
        db      0
nmi_passed:
        db      0
found_end:
vectors_found:
        times VECTORS dw 0, 0
resident_end:

%macro  command 2
        mov     di, %%name
        call    same_word
        je      %2
        jmp     %%other
%%name: db      %1, 0
%%other:
%endmacro

start:  call    next_word
        jc      fail
        command "install", install
        command "arm", arm_event
        command "report", report
        jmp     fail

install:
        hook_interrupt_21 hook, previous_21
        mov     dx, break_handler
        mov     ax, 2523h
        int     21h
        ; The system puts the Ctrl-C vector back from the PSP when a program
        ; ends, so the handler stays only if it is the one kept there too.
        mov     word [0Eh], break_handler
        mov     [10h], cs
        mov     dx, nmi_handler
        mov     ax, 2502h
        int     21h
        ; Function 31h: stays resident with the hook, the handlers and their
        ; variables; they run on their callers' stacks.
        stay_resident resident_end

arm_event:
        call    next_word
        jc      fail
        mov     bl, DIVIDE
        command "divide", .arm
        mov     bl, OVERFLOW
        command "overflow", .arm
        mov     bl, BREAK
        command "break", .arm
        mov     bl, NMI
        command "nmi", .arm
        jmp     fail
.arm:   mov     ax, ARM
        int     21h
        jmp     finish

; The resident copy has its variables at the same offsets as this one.
report: call    next_word
        jc      fail
        push    si
        mov     ax, RESULTS
        int     21h
        mov     di, line
        mov     si, labels
        mov     bx, found
.item:  lodsb
        or      al, al
        jz      .done
.label: mov     [di], al
        inc     di
        lodsb
        or      al, al
        jnz     .label
        mov     al, [es:bx]
        add     al, '0'
        mov     [di], al
        inc     di
        inc     bx
        jmp     .item
.done:  mov     word [di], 0A0Dh
        add     di, 2
        mov     cx, di
        sub     cx, line
        pop     dx
        mov     si, line
        call    write_file
        jmp     finish

; Each label, ended by NUL, stands before its flag, in the order of found.
labels: db      "break ", 0, " vectors ", 0, " setting ", 0, " registers ", 0
        db      " stack ", 0, " nmi ", 0, 0

        section .bss
line:   resb    80
