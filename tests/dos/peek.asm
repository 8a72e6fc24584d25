; PEEK file: writes to the file the interrupt vector table (0000:0000, 1024
; bytes), the BIOS data area (0000:0400, 256 bytes), the system's
; break-checking setting (1 byte), the segment this tool was loaded at
; (2 bytes, low byte first), where the system also loads the next program,
; and the four bytes at 0000:0512.
; Segment 0 is not the way the program itself reaches the BIOS data area.
%include "tool.inc"

start:  cld
        push    ds
        xor     si, si
        mov     ds, si
        mov     di, bytes
        mov     cx, 1280
        rep movsb
        pop     ds
        mov     ax, 3300h
        int     21h
        mov     [bytes + 1280], dl
        mov     [bytes + 1281], cs
        push    ds
        xor     si, si
        mov     ds, si
        mov     si, 512h
        mov     di, bytes + 1283
        mov     cx, 4
        rep movsb
        pop     ds
        call    next_word
        jc      fail
        mov     dx, si
        mov     si, bytes
        mov     cx, 1287
        call    write_file
        jmp     finish

        section .bss
bytes:  resb    1287
