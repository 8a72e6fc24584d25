; X87 file: divides 1 by 3 at 64-bit precision, rounding to nearest, and
; writes the 80-bit result and then the status word to the file. An exact
; x87 gives 3FFD AAAAAAAAAAAAAAAB with the precision flag set; an emulator
; that computes in doubles gives another result or no flag.
%include "tool.inc"

start:  fninit
        fwait
        fldcw   [control]
        fwait
        fld1
        fwait
        fidiv   word [three]
        fwait
        fstp    tword [result]
        fwait
        fnstsw  [status]
        fwait
        call    next_word
        jc      fail
        mov     dx, si
        mov     si, result
        mov     cx, 12
        call    write_file
        jmp     finish

; Every fault masked, 64-bit precision, rounding to nearest.
control:
        dw      037Fh
three:  dw      3
result: dt      0.0
status: dw      0
