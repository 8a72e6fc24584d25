; The loader of the bochs tests. It boots from a floppy image, loads one .COM
; program as MS-DOS would and answers the few MS-DOS calls that LAPDOZER.COM
; makes. What the program writes to standard output goes to COM1, byte for
; byte, what it writes to standard error to COM3; the loader's own report of
; the run goes to COM2.
;
; The floppy image, in sectors of 512 bytes:
;   0        this boot sector
;   1 to 3   the rest of the loader
;   4        the run sector, written for each run:
;              00h  word  the program's size in bytes
;              02h  byte  bit 0: raise an NMI at each timer tick while
;                         the program has an NMI handler of its own;
;                         bit 1: clear the equipment word's coprocessor bit;
;                         bit 2: standard output is the console, written
;                         through the BIOS's teletype output as MS-DOS's
;                         CON does, and not COM1;
;                         bit 3: standard output is a file on a full disk:
;                         a write to handle 1 writes nothing and answers
;                         that it wrote no byte
;              03h  byte  the hours byte at 0040:00C9 before the run
;              04h  byte  the minutes byte at 0040:00C8 before the run
;              05h  word  the program's memory block in paragraphs, fewer
;                         than 1000h; 0 for all the memory there is
;              07h  word  the sectors of the environment block
;              80h        the command tail, as the program segment prefix
;                         holds it: its length, then its bytes ended by CR,
;                         or 127 bytes without one
;   5 on     the program, then the environment block, each from the start
;            of a sector
;
; The report, one line each, numbers in hexadecimal:
;   exit XX          the return code
;   bios HH MM       the bytes at 0040:00C9 and 0040:00C8 at the end
;   break XX         the Ctrl-Break checking setting at the end (01 before)
;   irq13 NNNN NNNN  the entries of interrupt 75h, the coprocessor's IRQ 13,
;                    and the returns from the BIOS's handler there
;   nmi NNNN NNNN    the NMIs that the loader raised, and those that reached
;                    the loader's own NMI handler
;   keys NNNN        the keys that the program read
;   vectors ...      the interrupt vectors that the program left changed
; and with the console as standard output:
;   screen           then the rows of the text screen without their
;                    trailing blanks, one line each
;   cursor RR CC     the cursor's row and column
; A call that the loader does not answer is reported as "unknown" with the
; caller's AX, and the machine stops without the report.

cpu 8086
org 7C00h

LOADER_SECTORS      equ 4
RUN_SECTOR          equ LOADER_SECTORS
PROGRAM_SECTOR      equ RUN_SECTOR + 1
run_sector          equ 7C00h + RUN_SECTOR * 512
vector_snapshot     equ run_sector + 512
PSP_SEGMENT         equ 1000h
; Above the program's segment, where a block of up to 64 KB fits.
ENVIRONMENT_SEGMENT equ 2000h
PROGRAM_MOST        equ 0F000h
SECTORS_PER_TRACK   equ 18
; About 2,300 timer ticks a second: several during even a short run.
FAST_TIMER_DIVISOR  equ 512

boot:
        cli
        xor ax, ax
        mov ds, ax
        mov es, ax
        mov ss, ax
        mov sp, 7C00h
        sti
        cld
        mov [boot_drive], dl
        ; The report's port first, for a floppy that can't be read.
        mov dx, COM2
        call serial_port_start
        mov ax, 1
        mov bx, 7E00h
.load:  call read_sector
        add bx, 512
        inc ax
        cmp ax, RUN_SECTOR + 1
        jb .load
        jmp main

; Reads sector AX of the floppy to ES:BX, trying three times.
read_sector:
        push ax
        push cx
        push dx
        push si
        mov si, 3
.try:   push ax
        mov cl, SECTORS_PER_TRACK
        div cl
        mov cl, ah
        inc cx
        mov dh, al
        and dh, 1
        shr al, 1
        mov ch, al
        mov dl, [cs:boot_drive]
        mov ax, 0201h
        int 13h
        pop ax
        jnc .done
        dec si
        jz .failed
        push ax
        xor ax, ax
        int 13h
        pop ax
        jmp .try
.done:  pop si
        pop dx
        pop cx
        pop ax
        ret
.failed:
        mov si, disk_failed
        call report_text
        ; Nothing has gone out on the program's ports yet.
        jmp stop_machine

; The serial ports and the report, here in the boot sector, which reports a
; floppy that can't be read. The report goes to COM2.
REPORT_PORT         equ COM2
%include "serial_report.inc"

disk_failed     db "loader: the floppy can't be read", 10, 0
boot_drive      db 0

        times 510 - ($ - $$) db 0
        dw 0AA55h

; The rest of the loader, at 7E00h.

main:
        mov dx, COM1
        call serial_port_start
        mov dx, COM3
        call serial_port_start
        mov si, program_too_large
        cmp word [run_sector], PROGRAM_MOST
        ja .refuse
        mov cx, timer_vector
        test byte [run_sector + 2], 1
        jz .vectors
        mov cx, loader_vectors_end
        mov al, 34h
        out 43h, al
        mov al, FAST_TIMER_DIVISOR & 0FFh
        out 40h, al
        mov al, FAST_TIMER_DIVISOR >> 8
        out 40h, al
.vectors:
        cli
        mov si, loader_vectors
        mov di, vectors_found
.vector:
        lodsw
        mov bx, ax
        lodsw
        xchg ax, [bx]
        stosw
        xor ax, ax
        xchg ax, [bx + 2]
        stosw
        cmp si, cx
        jb .vector
        sti
        test byte [run_sector + 2], 2
        jz .coprocessor_kept
        and byte [410h], 0FDh
.coprocessor_kept:
        ; A clear screen in 80-column colour text for a run at the console.
        test byte [run_sector + 2], 4
        jz .screen_kept
        mov ax, 0003h
        int 10h
.screen_kept:
        call load_program
        call build_prefix
        mov ax, [run_sector + 3]
        call set_bios_bytes
        xor ax, ax
        mov es, ax
        xor si, si
        mov di, vector_snapshot
        mov cx, 200h
        rep movsw
        ; As MS-DOS starts a .COM program: all segment registers on its
        ; program segment prefix, the stack at the top of the segment, or of
        ; a smaller block, with a 0 on it, so that a near return reaches the
        ; INT 20h at offset 0.
        mov bx, [run_sector + 5]
        mov cl, 4
        shl bx, cl
        cli
        mov ax, PSP_SEGMENT
        mov ss, ax
        mov sp, bx
        xor bx, bx
        push bx
        mov ds, ax
        mov es, ax
        push ax
        mov ax, 100h
        push ax
        xor ax, ax
        xor cx, cx
        xor dx, dx
        xor si, si
        xor di, di
        xor bp, bp
        sti
        retf
.refuse:
        call report_text
        jmp halt_machine

load_program:
        mov cx, [run_sector]
        add cx, 511
        mov cl, ch
        shr cl, 1
        xor ch, ch
        mov dx, PSP_SEGMENT + 10h
        mov ax, PROGRAM_SECTOR
        call read_sectors
        mov cx, [run_sector + 7]
        mov dx, ENVIRONMENT_SEGMENT
        ; fall through

; Reads CX sectors from sector AX on to DX:0; AX ends at the sector after
; them.
read_sectors:
        mov es, dx
        xor bx, bx
        jcxz .done
.next:  call read_sector
        inc ax
        mov dx, es
        add dx, 20h
        mov es, dx
        loop .next
.done:  ret

; The program segment prefix as MS-DOS 3.30 lays it out.
build_prefix:
        mov ax, PSP_SEGMENT
        mov es, ax
        xor di, di
        xor ax, ax
        mov cx, 40h
        rep stosw
        mov word [es:00h], 20CDh
        int 12h
        mov cl, 6
        shl ax, cl
        mov bx, [run_sector + 5]
        test bx, bx
        jz .block_end
        lea ax, [bx + PSP_SEGMENT]
.block_end:
        mov [es:02h], ax
        mov si, 22h * 4
        mov di, 0Ah
        mov cx, 6
        rep movsw
        mov word [es:16h], PSP_SEGMENT
        ; Handles 0 to 2 on the console, 3 on AUX, 4 on PRN, the rest free.
        mov word [es:18h], 0101h
        mov word [es:1Ah], 0001h
        mov byte [es:1Ch], 02h
        mov di, 1Dh
        mov al, 0FFh
        mov cx, 15
        rep stosb
        mov word [es:2Ch], ENVIRONMENT_SEGMENT
        mov word [es:32h], 20
        mov word [es:34h], 18h
        mov word [es:36h], PSP_SEGMENT
        mov word [es:50h], 21CDh
        mov byte [es:52h], 0CBh
        mov al, ' '
        mov di, 5Dh
        mov cl, 11
        rep stosb
        mov di, 6Dh
        mov cl, 11
        rep stosb
        mov si, run_sector + 80h
        mov di, 80h
        mov cx, 40h
        rep movsw
        ret

; Interrupt 21h. The services take the caller's registers as they came;
; BP addresses the caller's flags word at [BP + 6], whose carry the service
; sets for a failure. The caller's interrupt flag is left as it was.
dos_services:
        push bp
        mov bp, sp
        cld
        and byte [bp + 6], 0FEh
        push si
        mov si, services
.find:  cmp [cs:si], ah
        je .found
        add si, 3
        cmp si, services_end
        jb .find
        jmp unknown_call
.found: call [cs:si + 1]
        pop si
        pop bp
        iret

services:
        db 06h
        dw direct_console_output
        db 07h
        dw read_key
        db 08h
        dw read_key
        db 0Ch
        dw flush_and_read_key
        db 0Dh
        dw nothing_to_do
        db 25h
        dw set_vector
        db 30h
        dw get_version
        db 33h
        dw break_checking
        db 35h
        dw get_vector
        db 40h
        dw write_handle
        db 44h
        dw device_information
        db 4Ah
        dw nothing_to_do
        db 4Ch
        dw terminate
        db 59h
        dw extended_error
services_end:

direct_console_output:
        cmp dl, 0FFh
        je unknown_call
        mov al, dl
        ; fall through

; AL to standard output.
put_output:
        test byte [cs:run_sector + 2], 4
        jnz .console
        push dx
        mov dx, COM1
        call send
        pop dx
        ret
.console:
        push ax
        push bx
        mov ah, 0Eh
        mov bx, 0007h
        int 10h
        pop bx
        pop ax
nothing_to_do:
        ret

flush_and_read_key:
        cmp al, 07h
        jne unknown_call
read_key:
        inc word [cs:keys_read]
        mov al, 0Dh
        ret

set_vector:
        push bx
        push es
        xor bx, bx
        mov es, bx
        mov bl, al
        shl bx, 1
        shl bx, 1
        mov [es:bx], dx
        mov [es:bx + 2], ds
        pop es
        pop bx
        ret

get_vector:
        push ds
        xor bx, bx
        mov ds, bx
        mov bl, al
        shl bx, 1
        shl bx, 1
        les bx, [bx]
        pop ds
        ret

; Version 3.30 from an OEM of number 0.
get_version:
        mov ax, 1E03h
        xor bx, bx
        xor cx, cx
        ret

break_checking:
        cmp al, 01h
        ja unknown_call
        je .set
        mov dl, [cs:break_state]
        ret
.set:   mov [cs:break_state], dl
        ret

write_handle:
        cmp bx, 2
        je .error_output
        cmp bx, 1
        jne unknown_call
        test byte [cs:run_sector + 2], 8
        jz .output
        xor ax, ax
        ret
.error_output:
        push cx
        push dx
        mov si, dx
        mov dx, COM3
        jcxz .sent
.send:  lodsb
        call send
        loop .send
.sent:  pop dx
        pop cx
        mov ax, cx
        ret
.output:
        push cx
        mov si, dx
        jcxz .done
.next:  lodsb
        call put_output
        loop .next
.done:  pop cx
        mov ax, cx
        ret

; Handle 0 is the console; handle 1 the console too, or a file on drive C:
; not yet written, so that the program writes its output as a plain byte
; stream.
device_information:
        cmp al, 00h
        jne unknown_call
        mov dx, 80D3h
        cmp bx, 0
        je .done
        cmp bx, 1
        jne .closed
        test byte [cs:run_sector + 2], 4
        jnz .done
        mov dx, 0042h
        jmp .done
.closed:
        mov ax, 6
        or byte [bp + 6], 1
        ret
.done:  mov ax, dx
        ret

extended_error:
        xor ax, ax
        xor bx, bx
        xor ch, ch
        ret

unknown_call:
        mov si, unknown_text
        call report_text
        call report_hex_word
        mov al, 10
        call report_byte
        jmp halt_machine

; The BIOS's handler issues INT 02h; a handler there that turns the fault
; into a run-time error does not come back.
count_irq13:
        inc word [cs:irq13_entries]
        pushf
        call far [cs:bios_irq13]
        inc word [cs:irq13_returns]
        iret

loader_nmi:
        inc word [cs:nmi_passed]
        iret

; The timer's own work first, then, while the NMI vector is the program's,
; an NMI: the jump to its handler leaves the timer interrupt's return
; address on the stack, so the handler returns into the program as from an
; NMI that came there.
raise_nmi:
        pushf
        call far [cs:bios_timer]
        push ax
        push ds
        xor ax, ax
        mov ds, ax
        cmp word [02h * 4], loader_nmi
        jne .raise
        cmp word [02h * 4 + 2], 0
        je .done
.raise: inc word [cs:nmi_raised]
        mov ax, [02h * 4]
        mov [cs:program_nmi], ax
        mov ax, [02h * 4 + 2]
        mov [cs:program_nmi + 2], ax
        pop ds
        pop ax
        jmp far [cs:program_nmi]
.done:  pop ds
        pop ax
        iret

terminate_at_once:
        xor al, al
terminate:
        cli
        xor bx, bx
        mov ds, bx
        mov es, bx
        mov ss, bx
        mov sp, 7C00h
        cld
        mov bl, al
        ; As MS-DOS does, the vectors 22h to 24h come back from the program
        ; segment prefix.
        mov ax, PSP_SEGMENT
        mov ds, ax
        mov si, 0Ah
        mov di, 22h * 4
        mov cx, 6
        rep movsw
        xor ax, ax
        mov ds, ax
        mov si, exit_text
        call report_text
        mov al, bl
        call report_hex_byte
        call report_bios_bytes
        mov si, break_text
        call report_text
        mov al, [cs:break_state]
        call report_hex_byte
        mov si, irq13_text
        mov di, irq13_entries
        call report_counts
        mov si, nmi_text
        mov di, nmi_raised
        call report_counts
        mov si, keys_text
        call report_text
        mov ax, [cs:keys_read]
        call report_hex_word
        mov di, vector_snapshot
        call report_vectors
        test byte [run_sector + 2], 4
        jz .done
        call report_screen
.done:  mov al, 10
        call report_byte
        jmp halt_machine

; Waits until the program's serial ports have sent their last byte, then
; ends the machine once the report is out.
halt_machine:
        mov dx, COM1 + 5
        call .drain
        mov dx, COM3 + 5
        call .drain
        jmp stop_machine
.drain: in al, dx
        test al, 40h
        jz .drain
        ret

; The text at SI, then the two words at DI, to the report.
report_counts:
        call report_text
        mov ax, [di]
        call report_hex_word
        mov al, ' '
        call report_byte
        mov ax, [di + 2]
        jmp report_hex_word

; The vectors that the loader takes over: its services first, so that the
; program segment prefix records the vectors 22h to 24h as the program finds
; them; the timer's only when the run asks for NMIs.
loader_vectors:
        dw 20h * 4, terminate_at_once
        dw 21h * 4, dos_services
        dw 22h * 4, terminate_at_once
        dw 02h * 4, loader_nmi
        dw 75h * 4, count_irq13
timer_vector:
        dw 08h * 4, raise_nmi
loader_vectors_end:

program_too_large db "loader: the program is too large", 10, 0
unknown_text    db "unknown ", 0
exit_text       db "exit ", 0
break_text      db 10, "break ", 0
irq13_text      db 10, "irq13 ", 0
nmi_text        db 10, "nmi ", 0
keys_text       db 10, "keys ", 0
break_state     db 1
irq13_entries   dw 0
irq13_returns   dw 0
nmi_raised      dw 0
nmi_passed      dw 0
keys_read       dw 0
vectors_found   times 4 dd 0
bios_irq13      dd 0
bios_timer      dd 0
program_nmi     dd 0

%if $ - $$ > RUN_SECTOR * 512
%error "the loader does not fit in its sectors"
%endif
        times RUN_SECTOR * 512 - ($ - $$) db 0
