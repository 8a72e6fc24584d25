; The shell of the tests under a real DOS, which the DOS starts in place of
; its own (SHELL= in the configuration). It runs the cases of A:\CASES.BIN
; one after another, each through EXEC, as a user runs programs at a prompt,
; reports each on COM1 and stops the machine through bochs's shutdown port.
;
; CASES.BIN holds records of 512 bytes, ended by one whose first byte is 0:
;   00h  byte  1
;   01h  byte  bit 0: standard output to the file named at 20h, made anew;
;              bit 1: to the end of that file, which must be there;
;              bit 2: break checking on for the run, else off;
;              bit 3: the screen cleared before the run and reported after
;              it;
;              bit 4: the printer of LPT1 off line for the run (its SLCT IN
;              line dropped), and on line again after it;
;              bit 5: with bit 4, the printer put on line again during the
;              run, once its BIOS has reported a second time-out: the
;              retry that the DOS's printer driver makes of a byte, after
;              which the DOS takes the failure to its critical-error handler
;   02h  word  the program's memory block in paragraphs; 0 for what EXEC
;              gives, which is all there is
;   04h  byte  the hours byte at 0040:00C9 before the run
;   05h  byte  the minutes byte at 0040:00C8 before the run
;   06h  byte  the count of keys put in the BIOS's keyboard buffer before
;              the run
;   07h  byte  the count of keys that follow them, each put there at the
;              first timer tick that finds the buffer empty a second or more
;              after the run began or the key before came, long after a
;              run has reached its key prompt and its flush of the buffer;
;              12 keys at most in all
;   08h  words the keys: scan code in the high byte, character in the low
;   20h        the file's name, ended by NUL
;   40h        the program's path, ended by NUL
;   80h        the command tail as the program segment prefix holds it:
;              its length, then its bytes ended by CR
;   100h       the environment block: NAME=value entries, each ended by
;              NUL, then an empty one
;
; The report on COM1, one line each, numbers in hexadecimal:
;   case NN              the record's number, from 01
;   exit TT CC           the termination type and return code (function
;                        4Dh); or "exec EEEE", the error of a failed EXEC
;   break XX             the break checking setting after the run
;   bios HH MM           the bytes at 0040:00C9 and 0040:00C8 after it
;   keys NN NN           the keys still in the keyboard buffer, and those
;                        still to be put there
;   vectors NN ...       the interrupt vectors that differ from before
; and where the screen is reported:
;   screen               then the rows of the text screen without their
;                        trailing blanks, one line each
;   cursor RR CC         the cursor's row and column
; Before the first case, where the shell put its handler of IRQ 13 (see
; mend_coprocessor_irq); after the last case: "done", and the machine stops.

cpu 8086
org 100h

RECORD_SIZE         equ 512
FLAG_OUTPUT_NEW     equ 1
FLAG_OUTPUT_APPEND  equ 2
FLAG_BREAK_ON       equ 4
FLAG_SCREEN         equ 8
FLAG_PRINTER_OFF    equ 16
FLAG_PRINTER_BACK   equ 32
; The shell's own memory, in paragraphs: its code and data, then its stack.
SHELL_PARAGRAPHS    equ 400h
STACK_TOP           equ SHELL_PARAGRAPHS * 16 - 2
; Room kept below the program's block for the copy of the environment that
; EXEC makes: a record's environment and the program's path fit in it.
ENVIRONMENT_ROOM    equ 40h
; A second of timer ticks.
TICKS_BEFORE_KEY    equ 18

start:
        mov sp, STACK_TOP
        mov ah, 4Ah
        mov bx, SHELL_PARAGRAPHS
        int 21h
        mov dx, COM1
        call serial_port_start
        ; Ctrl-C and critical errors while the shell itself runs are
        ; ignored and failed; each run gets these vectors as its own.
        mov ax, 2523h
        mov dx, ignore_break
        int 21h
        mov ax, 2524h
        mov dx, fail_critical_error
        int 21h
        ; EXEC makes the point after its call the terminate address, which
        ; stays so from the first run on.
        mov ax, 2522h
        mov dx, exec_return
        int 21h
        mov ax, 351Ch
        int 21h
        mov [tick_passed_to], bx
        mov [tick_passed_to + 2], es
        mov ax, 251Ch
        mov dx, feed_key
        int 21h
        mov ax, 3517h
        int 21h
        mov [printer_passed_to], bx
        mov [printer_passed_to + 2], es
        mov ax, 2517h
        mov dx, printer_call
        int 21h
        push cs
        pop es
        call mend_coprocessor_irq
        mov ax, 3D00h
        mov dx, cases_name
        int 21h
        jc finish
        mov [cases_handle], ax

next_case:
        mov ah, 3Fh
        mov bx, [cases_handle]
        mov cx, RECORD_SIZE
        mov dx, record
        int 21h
        jc finish
        cmp ax, RECORD_SIZE
        jne finish
        cmp byte [record], 1
        jne finish
        inc byte [case_number]
        mov si, case_text
        call report_text
        mov al, [case_number]
        call report_hex_byte
        call run_case
        jmp next_case

finish:
        push ds
        lds dx, [tick_passed_to]
        mov ax, 251Ch
        int 21h
        pop ds
        push ds
        lds dx, [printer_passed_to]
        mov ax, 2517h
        int 21h
        pop ds
        mov si, done_text
        call report_text
        mov al, 10
        call report_byte
        jmp stop_machine

run_case:
        mov ax, [record + 4]
        call set_bios_bytes
        test byte [record + 1], FLAG_SCREEN
        jz .screen_kept
        mov ax, 0003h
        int 10h
.screen_kept:
        mov ax, 3301h
        mov dl, [record + 1]
        shr dl, 1
        shr dl, 1
        and dl, 1
        int 21h
        call redirect_output
        call printer_off_line
        call hold_memory
        call put_keys
        ; The vectors as they stand just before the run.
        push ds
        xor si, si
        mov ds, si
        mov di, vectors_before
        mov cx, 200h
        push cs
        pop es
        rep movsw
        pop ds
        ; EXEC: the environment, the tail, two empty FCBs.
        mov ax, cs
        add ax, (record + 100h - $$ + 100h) / 16
        mov [exec_block], ax
        mov word [exec_block + 2], record + 80h
        mov [exec_block + 4], cs
        mov word [exec_block + 6], empty_fcb
        mov [exec_block + 8], cs
        mov word [exec_block + 10], empty_fcb
        mov [exec_block + 12], cs
        mov [saved_stack], sp
        mov ax, 4B00h
        mov dx, record + 40h
        push cs
        pop es
        mov bx, exec_block
        int 21h
exec_return:
        cli
        mov bx, cs
        mov ss, bx
        mov sp, [saved_stack]
        sti
        mov ds, bx
        mov es, bx
        cld
        jnc .ran
        mov si, exec_text
        call report_text
        call report_hex_word
        jmp .reported_exit
.ran:   mov ah, 4Dh
        int 21h
        mov si, exit_text
        call report_text
        push ax
        mov al, ah
        call report_hex_byte
        mov al, ' '
        call report_byte
        pop ax
        call report_hex_byte
.reported_exit:
        mov di, vectors_before
        call report_vectors
        call release_memory
        call printer_on_line
        call restore_output
        mov si, break_text
        call report_text
        mov ax, 3300h
        int 21h
        mov al, dl
        call report_hex_byte
        call report_bios_bytes
        mov si, keys_text
        call report_text
        mov ax, 40h
        mov es, ax
        mov ax, [es:1Ch]
        sub ax, [es:1Ah]
        jae .keys_counted
        add ax, 32
.keys_counted:
        shr ax, 1
        call report_hex_byte
        mov al, ' '
        call report_byte
        mov al, [keys_to_feed]
        mov byte [keys_to_feed], 0
        call report_hex_byte
        push cs
        pop es
        test byte [record + 1], FLAG_SCREEN
        jz .no_screen
        call report_screen
.no_screen:
        mov al, 10
        jmp report_byte

; Bochs's BIOS handler of IRQ 13 (interrupt 75h) leaves AL changed, which
; an AT's BIOS keeps: FreeDOS's interrupt stacks rely on it (they take the
; size of a stack back from AX after the handler). Under FreeDOS (OEM
; number FDh) the handler of an AT stands in for it: in FreeDOS's chain,
; where its stack switch on interrupt 75h is a near call followed by the
; address it goes on to, else on the vector itself. Other DOSes keep the
; BIOS's.
FREEDOS_OEM         equ 0FDh
mend_coprocessor_irq:
        mov ah, 30h
        int 21h
        mov si, irq13_kept_text
        cmp bh, FREEDOS_OEM
        jne .done
        mov ax, 3575h
        int 21h
        cmp byte [es:bx], 0E8h
        jne .vector
        mov word [es:bx + 3], coprocessor_irq
        mov [es:bx + 5], cs
        mov si, irq13_chained_text
        jmp .done
.vector:
        mov ax, 2575h
        mov dx, coprocessor_irq
        int 21h
        mov si, irq13_vector_text
.done:  push cs
        pop es
        jmp report_text

coprocessor_irq:
        push ax
        xor al, al
        out 0F0h, al
        mov al, 20h
        out 0A0h, al
        out 20h, al
        pop ax
        int 2
        iret

; Standard output to the record's file for the run, the shell's own handle
; 1 kept aside.
redirect_output:
        mov word [output_handle], 0
        test byte [record + 1], FLAG_OUTPUT_NEW | FLAG_OUTPUT_APPEND
        jz .done
        test byte [record + 1], FLAG_OUTPUT_NEW
        jz .append
        mov ah, 3Ch
        xor cx, cx
        mov dx, record + 20h
        int 21h
        jc .done
        jmp .opened
.append:
        mov ax, 3D01h
        mov dx, record + 20h
        int 21h
        jc .done
        mov bx, ax
        push ax
        mov ax, 4202h
        xor cx, cx
        xor dx, dx
        int 21h
        pop ax
.opened:
        mov [output_handle], ax
        mov ah, 45h
        mov bx, 1
        int 21h
        mov [saved_output], ax
        mov ah, 46h
        mov bx, [output_handle]
        mov cx, 1
        int 21h
.done:  ret

restore_output:
        cmp word [output_handle], 0
        je .done
        mov ah, 46h
        mov bx, [saved_output]
        mov cx, 1
        int 21h
        mov ah, 3Eh
        mov bx, [saved_output]
        int 21h
        mov ah, 3Eh
        mov bx, [output_handle]
        int 21h
.done:  ret

; The printer of LPT1 off line for the run, and on line after it, through
; the SLCT IN line of its port's control register (INIT kept high); bochs's
; printer takes nothing while it is off line, and the BIOS's INT 17h gives
; up on each byte with a time-out.
PRINTER_CONTROL     equ 2
PRINTER_ON_LINE     equ 0Ch
PRINTER_OFF_LINE    equ 04h
PRINTER_TIME_OUT    equ 1
TIME_OUTS_TO_BACK   equ 2
printer_off_line:
        mov byte [time_outs_to_back], 0
        test byte [record + 1], FLAG_PRINTER_OFF
        jz printer_done
        test byte [record + 1], FLAG_PRINTER_BACK
        jz .kept_off
        mov byte [time_outs_to_back], TIME_OUTS_TO_BACK
.kept_off:
        mov al, PRINTER_OFF_LINE
        jmp printer_control
printer_on_line:
        test byte [record + 1], FLAG_PRINTER_OFF
        jz printer_done
        mov al, PRINTER_ON_LINE
printer_control:
        push dx
        push es
        mov dx, 40h
        mov es, dx
        mov dx, [es:8]
        add dx, PRINTER_CONTROL
        out dx, al
        pop es
        pop dx
printer_done:
        ret

; Interrupt 17h: the BIOS's own call, then the printer put on line again
; where the record asks for it, once the BIOS has given up on a byte that
; many times. The BIOS's flags go back to the caller.
printer_call:
        pushf
        call far [cs:printer_passed_to]
        pushf
        test ah, PRINTER_TIME_OUT
        jz .passed_back
        cmp byte [cs:time_outs_to_back], 0
        je .passed_back
        dec byte [cs:time_outs_to_back]
        jnz .passed_back
        push ax
        mov al, PRINTER_ON_LINE
        call printer_control
        pop ax
.passed_back:
        popf
        retf 2

; A program's block of the record's size: a block that fills the free
; memory but that many paragraphs (and the block's own header), with room
; below it kept free for EXEC's copy of the environment.
hold_memory:
        mov word [held_block], 0
        cmp word [record + 2], 0
        je .done
        mov ah, 48h
        mov bx, ENVIRONMENT_ROOM
        int 21h
        jc .done
        push ax
        mov ah, 48h
        mov bx, 0FFFFh
        int 21h
        sub bx, [record + 2]
        jbe .release_room
        dec bx
        jz .release_room
        mov ah, 48h
        int 21h
        jc .release_room
        mov [held_block], ax
.release_room:
        pop es
        mov ah, 49h
        int 21h
        push cs
        pop es
.done:  ret

release_memory:
        mov ax, [held_block]
        test ax, ax
        jz .done
        mov es, ax
        mov ah, 49h
        int 21h
        push cs
        pop es
.done:  ret

; The record's first keys as the BIOS's keyboard buffer holds typed keys;
; the others for the timer tick to put there.
put_keys:
        mov ax, 40h
        mov es, ax
        mov si, record + 8
        mov di, 1Eh
        xor cx, cx
        mov cl, [record + 6]
        cli
        mov [es:1Ah], di
        rep movsw
        mov [es:1Ch], di
        mov [next_key], si
        mov byte [ticks_waited], 0
        mov al, [record + 7]
        mov [keys_to_feed], al
        sti
        push cs
        pop es
        ret

; Interrupt 1Ch: one key still to come into an empty keyboard buffer, a
; second after the last.
feed_key:
        cmp byte [cs:keys_to_feed], 0
        je .passed_on
        cmp byte [cs:ticks_waited], TICKS_BEFORE_KEY
        jae .due
        inc byte [cs:ticks_waited]
        jmp .passed_on
.due:   push ax
        push si
        push ds
        mov ax, 40h
        mov ds, ax
        mov si, [1Ah]
        cmp si, [1Ch]
        jne .not_empty
        mov si, [cs:next_key]
        mov ax, [cs:si]
        add word [cs:next_key], 2
        dec byte [cs:keys_to_feed]
        mov byte [cs:ticks_waited], 0
        mov si, [1Ch]
        mov [si], ax
        add si, 2
        cmp si, 3Eh
        jb .stored
        mov si, 1Eh
.stored:
        mov [1Ch], si
.not_empty:
        pop ds
        pop si
        pop ax
.passed_on:
        jmp far [cs:tick_passed_to]

; The serial port and the report, as the tests' loader on bochs has them
; (tests/bochs). The report goes to COM1.
REPORT_PORT         equ COM1
%include "serial_report.inc"

ignore_break:
        iret

fail_critical_error:
        mov al, 3
        iret

cases_name      db "A:\CASES.BIN", 0
irq13_chained_text db "irq13 in the DOS's chain", 10, 0
irq13_vector_text  db "irq13 on its vector", 10, 0
irq13_kept_text    db "irq13 the BIOS's", 10, 0
case_text       db "case ", 0
exit_text       db 10, "exit ", 0
exec_text       db 10, "exec ", 0
break_text      db 10, "break ", 0
keys_text       db 10, "keys ", 0
done_text       db "done", 0
empty_fcb       times 16 db 0
case_number     db 0
keys_to_feed    db 0
ticks_waited    db 0
time_outs_to_back db 0

align 2
cases_handle    dw 0
output_handle   dw 0
saved_output    dw 0
held_block      dw 0
saved_stack     dw 0
next_key        dw 0
tick_passed_to  dw 0, 0
printer_passed_to dw 0, 0
exec_block      times 7 dw 0
vectors_before  times 400h db 0
; The record, on a paragraph so that its environment block is one.
align 16
record          times RECORD_SIZE db 0
shell_end:
%if shell_end - $$ + 100h > STACK_TOP - 400h
%error "the shell's stack would reach its data"
%endif
