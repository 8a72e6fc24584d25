; VIDEO action...: prepares the display and records it, the actions taken in
; order:
;   mode N      sets video mode N (interrupt 10h function 00h)
;   lines350    selects 350 scan lines on a VGA for the next mode set
;   font8       loads the 8x8 font: 43 rows on an EGA, 50 on a VGA (43 after
;               lines350)
;   fill        fills every cell with a pattern in attribute 1Eh
;   scramble    loads palette registers that no text mode uses
;   cursor R C  puts the cursor on row R, column C (from 0)
;   dump FILE   writes the display to FILE: mode, columns, rows, cursor row,
;               cursor column, cursor shape (2 bytes, low byte first), the
;               BIOS bytes 0040:00C9 and 0040:00C8, the rows that interrupt
;               10h function 11h/30h gives, the 17 palette registers as a
;               VGA reads them back (EEh each elsewhere), then the cells,
;               character and attribute, rows times columns
; The dump reads the BIOS data area and video memory directly, not through
; the program's video services; rows are those of the BIOS data area, which
; DOSBox's EGA keeps right while its function 11h/30h always says 25.
%include "tool.inc"

BIOS    equ     40h
HEADER  equ     10 + 17

; Interrupt 10h with AX, BX, CX, DX as given; the registers the tool keeps
; its place in are kept.
%macro  video 4
        mov     ax, %1
        mov     bx, %2
        mov     cx, %3
        mov     dx, %4
        call    video_call
%endmacro

video_call:
        push    si
        push    di
        push    bp
        push    es
        push    ds
        pop     es
        int     10h
        pop     es
        pop     bp
        pop     di
        pop     si
        ret

; ES at the BIOS data area.
bios_segment:
        mov     ax, BIOS
        mov     es, ax
        ret

; AX: the rows of the display. Only an EGA or a VGA keeps the row count,
; less one, at 0040:0084.
rows:   mov     al, [es:84h]
        inc     al
        cmp     al, 1
        jne     .known
        mov     al, 25
.known: xor     ah, ah
        ret

; AX: the cells of the display, rows times columns.
cells:  call    rows
        mul     byte [es:4Ah]
        ret

; DX: the segment of the text video memory.
video_segment:
        mov     dx, 0B800h
        cmp     byte [es:49h], 7
        jne     .colour
        mov     dx, 0B000h
.colour:
        ret

fill:   call    bios_segment
        call    cells
        mov     cx, ax
        mov     bl, [es:4Ah]
        call    video_segment
        mov     es, dx
        xor     di, di
        xor     dx, dx          ; the cell
.cell:  mov     ax, dx
        div     bl              ; AL: the row
        xor     ah, ah
        push    dx
        mov     dl, 26
        div     dl
        pop     dx
        mov     al, ah
        add     al, 'a'
        mov     ah, 1Eh
        stosw
        inc     dx
        loop    .cell
        ret

dump:   call    bios_segment
        mov     di, dump_bytes
        mov     al, [es:49h]
        mov     [di], al
        mov     al, [es:4Ah]
        mov     [di + 1], al
        call    rows
        mov     [di + 2], al
        mov     al, [es:51h]
        mov     [di + 3], al
        mov     al, [es:50h]
        mov     [di + 4], al
        mov     ax, [es:60h]
        mov     [di + 5], ax
        mov     al, [es:0C9h]
        mov     [di + 7], al
        mov     al, [es:0C8h]
        mov     [di + 8], al
        push    si
        video   1130h, 0, 0, 0
        pop     si
        inc     dl
        mov     [dump_bytes + 9], dl
        push    ds
        pop     es
        mov     di, dump_bytes + 10
        mov     cx, 17
        mov     al, 0EEh
        rep stosb
        push    si
        video   1009h, 0, 0, dump_bytes + 10
        pop     si
        call    bios_segment
        call    cells
        shl     ax, 1
        mov     cx, ax
        push    cx
        call    video_segment
        push    si
        push    ds
        mov     ds, dx
        push    cs
        pop     es
        xor     si, si
        mov     di, dump_bytes + HEADER
        rep movsb
        pop     ds
        pop     si
        pop     cx
        add     cx, HEADER
        mov     dx, si
        mov     si, dump_bytes
        jmp     write_file

%macro  action 2
        mov     di, %%name
        call    same_word
        jne     %%other
        call    %2
        jmp     next_action
%%name: db      %1, 0
%%other:
%endmacro

start:  cld
next_action:
        call    next_word
        jc      finish
        action  "mode", set_mode
        action  "lines350", lines350
        action  "font8", font8
        action  "fill", fill
        action  "scramble", scramble
        action  "cursor", cursor
        action  "dump", dump_named
        jmp     fail

set_mode:
        call    next_decimal
        video   ax, 0, 0, 0
        ret
lines350:
        video   1201h, 30h, 0, 0
        ret
font8:  video   1112h, 0, 0, 0
        ret
scramble:
        video   1002h, 0, 0, palette
        ret
cursor: call    next_decimal
        push    ax
        call    next_decimal
        pop     dx
        mov     dh, dl
        mov     dl, al
        video   0200h, 0, 0, dx
        ret
dump_named:
        call    next_word
        jc      fail
        jmp     dump

palette:
        db      3Fh, 3Eh, 3Dh, 3Ch, 3Bh, 3Ah, 39h, 38h, 07h
        db      06h, 05h, 04h, 03h, 02h, 01h, 10h, 11h

        section .bss
dump_bytes:
        resb    HEADER + 50 * 80 * 2
