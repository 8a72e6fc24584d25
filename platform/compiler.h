// The one place where the two compilers of the core differ. GCC builds it for
// the host in C++20; Open Watcom builds it for DOS in its C++98 with nullptr,
// static_assert, decltype and long long (wpp -za0x). Everything else in the
// core is written in the language that both accept. Two of Open Watcom's
// limits shape that language beyond C++98: it deduces no array bound in a
// template, and it takes nullptr everywhere but as the operand of a return,
// so a function returns a named null pointer instead.
#pragma once

// The fixed-width integer types, in the global namespace for both: Open
// Watcom's <cstdint> puts them in std:: only.
#include <stddef.h>
#include <stdint.h>

// Open Watcom leaves the members of a value-initialised object, T(), as the
// stack held them, where C++ sets them to zero; so the core clears an object
// through this instead.
template <typename Object>
inline void clear_object(Object& object) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&object);
    for (size_t index = 0; index < sizeof object; ++index) bytes[index] = 0;
}

// ProcessorWord is the widest integer that the processor multiplies in one
// instruction, ProcessorProduct the type of its full product: the word of
// multi-word arithmetic. multiply_words gives that product.

#if defined(__WATCOMC__)

typedef uint16_t ProcessorWord;
typedef uint32_t ProcessorProduct;
extern "C" ProcessorProduct multiply_words(ProcessorWord left, ProcessorWord right);
#pragma aux multiply_words = "mul dx" parm[ax][dx] value[dx ax] modify exact[ax dx] nomemory

// The processor's words, and the 32-bit halves, of a 64-bit value where it
// lies in memory, least significant first: Open Watcom shifts and joins 64 bits only by calls.
typedef ProcessorWord AliasedWord;
typedef uint32_t AliasedHalf;

// A 64-bit value shifted in place, down or up by one bit, or down by a
// count below 64: Open Watcom shifts 64 bits by a variable count through a
// call.
extern "C" void shift_right_once(uint64_t* value);
#pragma aux shift_right_once = \
    "shr word ptr [bx+6],1" "rcr word ptr [bx+4],1" "rcr word ptr [bx+2],1" "rcr word ptr [bx],1" \
    parm[bx] modify exact[]
inline void shift_right_by(uint64_t* value, uint8_t count) {
    for (; count != 0; --count) shift_right_once(value);
}
extern "C" void shift_left_once(uint64_t* value);
#pragma aux shift_left_once = \
    "shl word ptr [bx],1" "rcl word ptr [bx+2],1" "rcl word ptr [bx+4],1" "rcl word ptr [bx+6],1" \
    parm[bx] modify exact[]

// A function that never returns to its caller.
#define LAPDOZER_NO_RETURN __declspec(aborts)

// Open Watcom inlines no function across files, and these are called from
// other files only.
#define LAPDOZER_NO_INLINE

// A variable whose initial value the compiler must lay out as data. Open
// Watcom cannot be asked; the host build checks the same source.
#define LAPDOZER_CONSTINIT

// A function that sets up its own frame before anything else: BP pushed,
// then set to SP. The DOS build gives the other functions one only where
// their code needs it (-of). A run-time error walks these frames to the
// command logic's call, so every run-time service that the command logic
// calls carries this, unless no error can arise in it (it calls nothing and
// holds no system call, division or 8087 instruction); and so does every
// function that reads its own frame or its caller's. Written between the
// return type and the name.
#pragma aux lapdozer_framed frame
#define LAPDOZER_FRAMED __pragma("lapdozer_framed")

// The frame of the function that writes it, which must be LAPDOZER_FRAMED
// or need a frame anyway: BP, the link to its caller's frame, followed by
// its return point.
extern "C" void* lapdozer_frame_address();
#pragma aux lapdozer_frame_address = "mov ax,bp" value[ax] modify exact[ax] nomemory
#define LAPDOZER_FRAME_ADDRESS() lapdozer_frame_address()

// The x87 steps, each one instruction sequence with its memory operands
// given by address (Extended values as their 80-bit layout). With -fpi87
// the compiler puts an FWAIT before every waiting coprocessor instruction,
// as the 8087 needs; the FWAIT at the end of each sequence lets the unit
// finish its store before the processor reads the result. Only the reset
// is FNINIT, which does not wait: it must not deliver a fault still flagged.
extern "C" void x87_store_control(uint16_t* control);
#pragma aux x87_store_control = "fstcw word ptr [bx]" "fwait" parm[bx] modify exact[]
extern "C" void x87_load_control(const uint16_t* control);
#pragma aux x87_load_control = "fldcw word ptr [bx]" parm[bx] modify exact[]
extern "C" void x87_initialize(const uint16_t* control);
#pragma aux x87_initialize = "fninit" "fldcw word ptr [bx]" parm[bx] modify exact[]
// integer (below 2^63) × first × second × third, stored as an extended
// value.
extern "C" void x87_scale(const uint64_t* integer, const void* first, const void* second, const void* third,
                          void* product);
#pragma aux x87_scale = \
    "fild qword ptr [si]" \
    "mov si,ax" "fld tbyte ptr [si]" "fmulp st(1),st" \
    "mov si,dx" "fld tbyte ptr [si]" "fmulp st(1),st" \
    "fld tbyte ptr [bx]" "fmulp st(1),st" \
    "fstp tbyte ptr [di]" "fwait" \
    parm[si][ax][dx][bx][di] modify exact[si]
extern "C" void x87_extended_to_double(const void* value, uint64_t* result);
#pragma aux x87_extended_to_double = "fld tbyte ptr [si]" "fstp qword ptr [di]" "fwait" \
    parm[si][di] modify exact[]
extern "C" void x87_round_to_integer(const uint64_t* value, uint64_t* result);
#pragma aux x87_round_to_integer = "fld qword ptr [si]" "frndint" "fstp qword ptr [di]" "fwait" \
    parm[si][di] modify exact[]
// The 16-bit store, then the status word. An unmasked fault of the store
// reaches the NMI handler at once on an 8087, or at the FWAIT after it
// where the fault comes through IRQ13; either way inside this sequence, so
// the report names the conversion's call. The flags are not cleared here:
// an FNCLEX racing the NMI would leave the handler a clear status word.
extern "C" void x87_store_integer16(const uint64_t* value, int16_t* result, uint16_t* status);
#pragma aux x87_store_integer16 = \
    "fld qword ptr [si]" "fist word ptr [di]" "fwait" "fstp st(0)" "fstsw word ptr [bx]" "fwait" \
    parm[si][di][bx] modify exact[]

#elif defined(__GNUC__)

typedef uint32_t ProcessorWord;
typedef uint64_t ProcessorProduct;
inline ProcessorProduct multiply_words(ProcessorWord left, ProcessorWord right) {
    return static_cast<ProcessorProduct>(left) * right;
}

// The processor's words, and the 32-bit halves, of a 64-bit value where it
// lies in memory, least significant first; GCC is told that they alias it.
typedef uint32_t __attribute__((__may_alias__)) AliasedWord;
typedef uint32_t __attribute__((__may_alias__)) AliasedHalf;

// A 64-bit value shifted in place, down or up by one bit, or down by a
// count below 64.
inline void shift_right_once(uint64_t* value) { *value >>= 1; }
inline void shift_right_by(uint64_t* value, uint8_t count) { *value >>= count; }
inline void shift_left_once(uint64_t* value) { *value <<= 1; }
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the words of a 64-bit value, least significant first");

#define LAPDOZER_NO_RETURN [[noreturn]]
#define LAPDOZER_NO_INLINE __attribute__((noinline))
// Every function of the host build keeps its frame (-fno-omit-frame-pointer).
#define LAPDOZER_FRAMED
#define LAPDOZER_CONSTINIT constinit
#define LAPDOZER_FRAME_ADDRESS() __builtin_frame_address(0)

#if defined(__i386__) || defined(__x86_64__)
// The x87 steps, each one assembly statement that leaves the register stack
// as it found it, with its memory operands given by address (Extended
// values as their 80-bit layout).
struct X87Extended {
    uint8_t bytes[10];
};

inline void x87_store_control(uint16_t* control) { asm volatile("fnstcw %0" : "=m"(*control)); }
inline void x87_load_control(const uint16_t* control) { asm volatile("fldcw %0" : : "m"(*control)); }
inline void x87_initialize(const uint16_t* control) { asm volatile("fninit\n\tfldcw %0" : : "m"(*control)); }

// integer (below 2^63) × first × second × third, stored as an extended
// value.
inline void x87_scale(const uint64_t* integer, const void* first, const void* second, const void* third,
                      void* product) {
    asm volatile("fildll %[integer]\n\t"
                 "fldt %[first]\n\tfmulp\n\t"
                 "fldt %[second]\n\tfmulp\n\t"
                 "fldt %[third]\n\tfmulp\n\t"
                 "fstpt %[product]"
                 : [product] "=m"(*static_cast<X87Extended*>(product))
                 : [integer] "m"(*integer), [first] "m"(*static_cast<const X87Extended*>(first)),
                   [second] "m"(*static_cast<const X87Extended*>(second)),
                   [third] "m"(*static_cast<const X87Extended*>(third))
                 : "st", "st(1)");
}

inline void x87_extended_to_double(const void* value, uint64_t* result) {
    asm volatile("fldt %1\n\tfstpl %0" : "=m"(*result) : "m"(*static_cast<const X87Extended*>(value)) : "st");
}

inline void x87_round_to_integer(const uint64_t* value, uint64_t* result) {
    asm volatile("fldl %1\n\tfrndint\n\tfstpl %0" : "=m"(*result) : "m"(*value) : "st");
}

// The 16-bit store, then the status word as the store left it. FIST rather
// than FISTP: with the invalid operation unmasked a failing store leaves the
// stack alone, so the pop comes after the flags are clear. When bit 7 tells
// of an unmasked fault, FNCLEX clears it before a waiting instruction could
// trap on it; the caller raises the fault's run-time error from the word.
inline void x87_store_integer16(const uint64_t* value, int16_t* result, uint16_t* status) {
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

#else
#error "The core is built by GCC (host) or Open Watcom (DOS)"
#endif

inline AliasedWord* words_of(uint64_t& value) { return reinterpret_cast<AliasedWord*>(&value); }
inline const AliasedWord* words_of(const uint64_t& value) { return reinterpret_cast<const AliasedWord*>(&value); }
inline AliasedHalf* halves_of(uint64_t& value) { return reinterpret_cast<AliasedHalf*>(&value); }
inline const AliasedHalf* halves_of(const uint64_t& value) { return reinterpret_cast<const AliasedHalf*>(&value); }
