; The entry of the packed LAPDOZER.COM: it unpacks the program image to
; offset 100h, over itself, and starts it there as the system would have.
; The decoder and the stream first move up below the stack, out of the
; image's way; lz_pack.h describes the stream, which the build packs into
; packed.lz: the word where the image ends, then the stream.
        cpu     8086
%include "memory.inc"

; The stack that the decoder leaves above itself.
STACK_ROOM      equ     256

; The next bit of the stream in CF. The bits shift out of DL, with a 1 after
; the last of a bit byte. Changes AL.
%macro  next_bit 0
        add     dl, dl
        jnz     %%bit
        lodsb
        adc     al, al
        mov     dl, al
%%bit:
%endmacro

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
        lea     si, [bp + decoder_end - moved]
        mov     di, 100h
        mov     dl, 80h
        push    bp
        ret
too_little:
        int     20h

moved:
        ; After a match, and at the start: a literal run or a new match.
after_match:
        next_bit
        jnc     new_match
        call    count
        rep     movsb
        ; After a literal run: a match at the last distance or a new one.
        next_bit
        jc      new_match
        call    count
        ; CX bytes from -BP back; they may overlap the bytes they make.
copy:   push    si
        lea     si, [bp+di]
        rep     movsb
        pop     si
        jmp     after_match
new_match:
        ; The high count is 1 to 255 for a distance, 256 at the end; its
        ; negation is the high byte of minus the distance.
        call    count
        neg     cl
        jz      unpacked
        mov     ah, cl
        lodsb
        xchg    ax, bp
        call    count
        inc     cx
        jmp     copy

        ; Every near jump and then every near call carries its target as
        ; packed; the operand becomes relative again, as the image had it.
        ; The last two bytes cannot start one.
unpacked:
        mov     dx, di
        mov     si, 100h
        push    si
        mov     al, 0E9h
.pass:  mov     di, si
        mov     cx, dx
        sub     cx, 102h
        jbe     .start
.next:  repne   scasb
        jne     .passed
        lea     bx, [di+2]
        sub     [di], bx
        ; Past the operand, which cannot start one.
        scasw
        sub     cx, 2
        ja      .next
.passed:
        dec     ax
        cmp     al, 0E7h
        jne     .pass
.start: ret

        ; A count into CX. It takes its bits itself, for speed, and a new
        ; bit byte out of line, so that the usual bit takes no jump.
        ; Changes AL.
count:  mov     cx, 1
.more:  add     dl, dl
        jz      .take_for_more
.more_bit:
        jnc     .done
        add     dl, dl
        jz      .take_for_value
.value_bit:
        adc     cx, cx
        jmp     .more
.done:  ret
.take_for_more:
        lodsb
        adc     al, al
        mov     dl, al
        jmp     .more_bit
.take_for_value:
        lodsb
        adc     al, al
        mov     dl, al
        jmp     .value_bit
decoder_end:

        ; The stream follows the decoder at once.
segment STREAM
        incbin  "packed.lz", 2
moved_end:
; The word where the image ends lies with the data: everything in the code
; segment is taken for instructions by the disassembly that checks it.
image_end:
        incbin  "packed.lz", 0, 2
