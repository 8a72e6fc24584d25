; A small .COM program that tries the loader's services. The first letter of
; its command tail, after blanks, picks what it does:
;   e  writes its command tail and environment entries through function
;      40h, a line through function 06h, and ends with a near return
;   x  ends through function 4Ch with return code 2Ah
;   f  takes over the NMI and makes the coprocessor fault (the 16-bit store
;      of 40000 with invalid operations unmasked); its handler writes the
;      status word and ends
;   n  takes over the NMI for a while, passing each NMI on, then writes how
;      many came
;   u  calls a service that the loader does not answer

cpu 8086
org 100h

start:
        mov si, 81h
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 'e'
        je echo
        cmp al, 'x'
        je exit_with_code
        cmp al, 'f'
        je fault
        cmp al, 'n'
        je pass_nmis
        mov ah, 39h
        int 21h
        mov ax, 4C01h
        int 21h

echo:
        mov dx, tail_text
        call write_text
        mov dx, 81h
        mov di, dx
        mov al, 0Dh
        mov cx, 127
        repne scasb
        lea cx, [di - 82h]
        call write
        call write_line_end
        xor di, di
.entry: mov es, [2Ch]
        cmp byte [es:di], 0
        je .done
        mov dx, environment_text
        call write_text
        push ds
        mov ds, [2Ch]
        mov dx, di
        call write_text
        pop ds
        mov di, si
        call write_line_end
        jmp .entry
.done:
        mov si, direct_text
.direct:
        lodsb
        test al, al
        jz .return
        mov dl, al
        mov ah, 06h
        int 21h
        jmp .direct
.return:
        ret

exit_with_code:
        mov ax, 4C2Ah
        int 21h

fault:
        mov ax, 3502h
        int 21h
        mov [previous_nmi], bx
        mov [previous_nmi + 2], es
        mov ax, 2502h
        mov dx, fault_nmi
        int 21h
        fninit
        fldcw [control_word]
        fild dword [too_large]
        fistp word [stored]
        fwait
        mov dx, no_fault_text
        call write_text
        mov ax, 4C01h
        int 21h

fault_nmi:
        fnstsw [cs:status_word]
        fninit
        push cs
        pop ds
        call restore_nmi
        mov dx, nmi_text
        call write_text
        mov ax, [status_word]
        call write_hex_word
        call write_line_end
        mov ax, 4C00h
        int 21h

pass_nmis:
        mov ax, 3502h
        int 21h
        mov [previous_nmi], bx
        mov [previous_nmi + 2], es
        mov ax, 2502h
        mov dx, counting_nmi
        int 21h
        mov bx, 4
.outer: xor cx, cx
.inner: loop .inner
        dec bx
        jnz .outer
        call restore_nmi
        mov dx, passed_text
        call write_text
        mov ax, [nmis]
        call write_hex_word
        call write_line_end
        mov ax, 4C00h
        int 21h

counting_nmi:
        inc word [cs:nmis]
        jmp far [cs:previous_nmi]

restore_nmi:
        push ds
        lds dx, [previous_nmi]
        mov ax, 2502h
        int 21h
        pop ds
        ret

write_hex_word:
        mov cx, 4
.digit: push cx
        mov cl, 4
        rol ax, cl
        pop cx
        push ax
        and al, 0Fh
        add al, '0'
        cmp al, '9'
        jbe .decimal
        add al, 'A' - '9' - 1
.decimal:
        mov [digit], al
        push cx
        mov dx, digit
        mov cx, 1
        call write
        pop cx
        pop ax
        loop .digit
        ret

write_line_end:
        mov dx, line_end
; The NUL-ended text at DS:DX.
write_text:
        mov si, dx
.length:
        lodsb
        test al, al
        jnz .length
        mov cx, si
        sub cx, dx
        dec cx
; CX bytes at DS:DX to handle 1.
write:
        mov bx, 1
        mov ah, 40h
        int 21h
        ret

tail_text       db "tail ", 0
environment_text db "environment ", 0
direct_text     db "direct", 13, 10, 0
no_fault_text   db "no fault", 13, 10, 0
nmi_text        db "nmi ", 0
passed_text     db "passed ", 0
line_end        db 13, 10, 0
control_word    dw 1332h
too_large       dd 40000
stored          dw 0
status_word     dw 0
nmis            dw 0
previous_nmi    dd 0
digit           db 0
