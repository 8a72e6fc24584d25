; The entry of the packed LAPDOZER.COM: it unpacks the program image to
; offset 100h, over itself, and starts it there as the system would have.
; The decoder and the stream first move up below the stack, out of the
; image's way; lz_pack.h describes the stream, which the build packs into
; packed.lz: the word where the image ends, then the stream.
        cpu     8086
%include "memory.inc"

; The stack that the decoder leaves above itself.
STACK_ROOM      equ     256

segment _TEXT   public class=CODE align=1
segment STREAM  public class=DATA align=1
group   DGROUP  _TEXT STREAM

segment _TEXT
        resb    100h
..start:
        memory_top di
        mov     cx, moved_end
        sub     cx, moved
        sub     di, STACK_ROOM
        jb      too_little
        sub     di, cx
        jb      too_little
        cmp     di, [image_end]
        jb      too_little
        mov     bp, di
        ; From the last byte down: the two places may overlap.
        add     di, cx
        dec     di
        mov     si, moved_end - 1
        std
        rep     movsb
        cld
        mov     si, stream
        sub     si, moved
        add     si, bp
        mov     di, 100h
        mov     dl, 80h
        push    bp
        ret
too_little:
        int     20h

moved:
        ; BP: the distance of the last match.
next_item:
        call    next_flag
        jc      match
        movsb
        jmp     next_item
match:
        call    next_flag
        jc      repeat
        call    next_number
        dec     cx
        mov     ch, cl
        lodsb
        mov     cl, al
        inc     cx
        jz      unpacked
        mov     bp, cx
        call    next_number
        inc     cx
        jmp     copy
repeat:
        call    next_number
        ; CX bytes from BP back; they may overlap the bytes they make.
copy:   push    si
        mov     si, di
        sub     si, bp
        rep     movsb
        pop     si
        jmp     next_item
unpacked:
        mov     ax, 100h
        jmp     ax
        ; The next number in CX: after its leading 1, each bit behind a flag
        ; 1, up to a flag 0.
next_number:
        mov     cx, 1
.bit:   call    next_flag
        jnc     .done
        call    next_flag
        adc     cx, cx
        jmp     .bit
.done:  ret
        ; The next flag bit in CF. The bits shift out of DL, with a 1 after
        ; the last of a flag byte.
next_flag:
        add     dl, dl
        jnz     .flag
        lodsb
        adc     al, al
        mov     dl, al
.flag:  ret

segment STREAM
image_end:
        incbin  "packed.lz", 0, 2
stream:
        incbin  "packed.lz", 2
moved_end:
