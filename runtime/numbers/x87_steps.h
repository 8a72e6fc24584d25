// The x87 steps of the coprocessor arithmetic, each one instruction
// sequence with its memory operands given by address (Extended values as
// their 80-bit layout), spelled once for each compiler: as Open Watcom's
// inline code for the DOS program, as GCC's assembly statements on an x86
// host. Each leaves the register stack as it found it.
//
// The DOS spelling waits as the 8087 needs: with -fpi87 the compiler puts
// an FWAIT before every waiting coprocessor instruction, and the FWAIT at
// the end of a sequence lets the unit finish its store before the
// processor reads the result. Only the reset is FNINIT, which does not
// wait: it must not deliver a fault still flagged.
//
// The two spellings differ where the 16-bit store meets an unmasked fault.
// On DOS the fault interrupts the sequence itself: the NMI's entry keeps the
// status word, clears the flags and returns, and the caller raises the error
// from the word kept. On the host no interrupt comes: the sequence clears
// the flags before a waiting instruction could trap on them, and the caller
// raises the error from the status word it stored.
#pragma once

#include "platform/compiler.h"
#include "platform/facts.h"
#include "runtime/numbers/extended.h"
#include "runtime/numbers/unsigned64.h"

#if LAPDOZER_OPEN_WATCOM

extern "C" void x87_store_control(uint16_t* control);
#pragma aux x87_store_control = "fstcw word ptr [bx]" "fwait" parm[bx] modify exact[]
extern "C" void x87_load_control(const uint16_t* control);
#pragma aux x87_load_control = "fldcw word ptr [bx]" parm[bx] modify exact[]
extern "C" void x87_initialize(const uint16_t* control);
#pragma aux x87_initialize = "fninit" "fldcw word ptr [bx]" parm[bx] modify exact[]
// integer (below 2^63) × first × second × third, stored as an extended
// value.
extern "C" void x87_scale(const Unsigned64* integer, const Extended* first, const Extended* second,
                          const Extended* third, Extended* product);
#pragma aux x87_scale = \
    "fild qword ptr [si]" \
    "mov si,ax" "fld tbyte ptr [si]" "fmulp st(1),st" \
    "mov si,dx" "fld tbyte ptr [si]" "fmulp st(1),st" \
    "fld tbyte ptr [bx]" "fmulp st(1),st" \
    "fstp tbyte ptr [di]" "fwait" \
    parm[si][ax][dx][bx][di] modify exact[si]
extern "C" void x87_extended_to_double(const Extended* value, Unsigned64* result);
#pragma aux x87_extended_to_double = "fld tbyte ptr [si]" "fstp qword ptr [di]" "fwait" \
    parm[si][di] modify exact[]
extern "C" void x87_round_to_integer(const Unsigned64* value, Unsigned64* result);
#pragma aux x87_round_to_integer = "fld qword ptr [si]" "frndint" "fstp qword ptr [di]" "fwait" \
    parm[si][di] modify exact[]
// The 16-bit store, then the status word. An unmasked fault of the store
// reaches the NMI's entry at once on an 8087, or at the FWAIT after it
// where the fault comes through IRQ13; either way inside this sequence, so
// the fault is kept before the caller looks for it. The flags are not
// cleared here: an FNCLEX racing the NMI would leave the entry a clear
// status word.
extern "C" void x87_store_integer16(const Unsigned64* value, int16_t* result, uint16_t* status);
#pragma aux x87_store_integer16 = \
    "fld qword ptr [si]" "fist word ptr [di]" "fwait" "fstp st(0)" "fstsw word ptr [bx]" "fwait" \
    parm[si][di][bx] modify exact[]

#elif LAPDOZER_X87

inline void x87_store_control(uint16_t* control) { asm volatile("fnstcw %0" : "=m"(*control)); }
inline void x87_load_control(const uint16_t* control) { asm volatile("fldcw %0" : : "m"(*control)); }
inline void x87_initialize(const uint16_t* control) { asm volatile("fninit\n\tfldcw %0" : : "m"(*control)); }

// integer (below 2^63) × first × second × third, stored as an extended
// value.
inline void x87_scale(const Unsigned64* integer, const Extended* first, const Extended* second, const Extended* third,
                      Extended* product) {
    asm volatile("fildll %[integer]\n\t"
                 "fldt %[first]\n\tfmulp\n\t"
                 "fldt %[second]\n\tfmulp\n\t"
                 "fldt %[third]\n\tfmulp\n\t"
                 "fstpt %[product]"
                 : [product] "=m"(*product)
                 : [integer] "m"(*integer), [first] "m"(*first), [second] "m"(*second), [third] "m"(*third)
                 : "st", "st(1)");
}

inline void x87_extended_to_double(const Extended* value, Unsigned64* result) {
    asm volatile("fldt %1\n\tfstpl %0" : "=m"(*result) : "m"(*value) : "st");
}

inline void x87_round_to_integer(const Unsigned64* value, Unsigned64* result) {
    asm volatile("fldl %1\n\tfrndint\n\tfstpl %0" : "=m"(*result) : "m"(*value) : "st");
}

// The 16-bit store, then the status word as the store left it. FIST rather
// than FISTP: with the invalid operation unmasked a failing store leaves the
// stack alone, so the pop comes after the flags are clear. When bit 7 tells
// of an unmasked fault, FNCLEX clears it before a waiting instruction could
// trap on it; the caller raises the fault's run-time error from the word.
inline void x87_store_integer16(const Unsigned64* value, int16_t* result, uint16_t* status) {
    asm volatile("fldl %[value]\n\t"
                 "fists %[result]\n\t"
                 "fnstsw %[status]\n\t"
                 "testb $0x80, %[status]\n\t"
                 "jz 1f\n\t"
                 "fnclex\n"
                 "1:\n\t"
                 "fstp %%st(0)"
                 : [result] "=m"(*result), [status] "=m"(*status)
                 : [value] "m"(*value)
                 : "st", "cc");
}

#endif
