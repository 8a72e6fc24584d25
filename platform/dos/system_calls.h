// The DOS and BIOS calls of the DOS build, one small wrapper each. Nothing
// else in the program executes an INT, IN or OUT instruction or reaches
// outside its own segment.
//
// The compiler's 16-bit code uses 32-bit registers and assumes that CS, DS,
// ES and SS all hold the program's segment, so every wrapper that loads a
// segment register puts it back before the compiler sees it again.
#pragma once

#include <cstdint>

namespace dos {

// The low 16 bits of a pointer into the program's own segment.
inline uint16_t near_offset(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The program's segment: that of its program segment prefix, since a .COM
// program lies in one segment with it.
inline uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovb %%es:(%%bx), %0\n\tpopw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset));
    return value;
}

inline uint16_t far_read_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("pushw %%es\n\tmovw %1, %%es\n\tmovw %%es:(%%bx), %0\n\tpopw %%es"
                 : "=r"(value)
                 : "r"(segment), "b"(offset));
    return value;
}

inline void far_write_word(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovw %2, %%es:(%%bx)\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "r"(value));
}

// The same, for a CGA: the write waits for the start of a horizontal
// retrace (port 3DAh bit 0), with interrupts off so that it lands inside it.
inline void far_write_word_in_retrace(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovw $0x3DA, %%dx\n\tpushfw\n\tcli\n"
                 "1:\tinb %%dx, %%al\n\ttestb $1, %%al\n\tjnz 1b\n"
                 "2:\tinb %%dx, %%al\n\ttestb $1, %%al\n\tjz 2b\n"
                 "\tmovw %2, %%es:(%%bx)\n\tpopfw\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "c"(value)
                 : "ax", "dx", "cc");
}

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("pushw %%es\n\tmovw %0, %%es\n\tmovb %2, %%es:(%%bx)\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "q"(value));
}

inline uint8_t read_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %%dx, %%al" : "=a"(value) : "d"(port));
    return value;
}

inline void write_port(uint16_t port, uint8_t value) {
    asm volatile("outb %%al, %%dx" : : "a"(value), "d"(port));
}

// The flags word; bit 9 is the interrupt flag.
inline uint16_t flags() {
    uint16_t value;
    asm volatile("pushfw\n\tpopw %0" : "=r"(value));
    return value;
}

inline void disable_interrupts() { asm volatile("cli" : : : "memory"); }
inline void enable_interrupts() { asm volatile("sti" : : : "memory"); }

// Interrupt 10h, the BIOS video services. BIOSes differ in what else they
// change (some lose BP, SI or DI, function 11h/30h returns ES:BP), so all of
// those are kept here. DI passes the offset of a buffer at ES:DI. The
// registers go in and come back through one block, which keeps the callers
// small; the result stays valid until the next call.
struct VideoRegisters {
    uint16_t ax, bx, cx, dx, di;
};
inline VideoRegisters video_registers;

[[gnu::noinline]] inline const VideoRegisters& video_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                                                         uint16_t dx = 0, uint16_t di = 0) {
    video_registers = {ax, bx, cx, dx, di};
    asm volatile("pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\tpushl %%esi\n\tpushl %%edi\n\t"
                 "movw %4, %%di\n\tint $0x10\n\t"
                 "popl %%edi\n\tpopl %%esi\n\tpopl %%ebp\n\tpopw %%es\n\tpopw %%ds"
                 : "+a"(video_registers.ax), "+b"(video_registers.bx), "+c"(video_registers.cx),
                   "+d"(video_registers.dx)
                 : "m"(video_registers.di)
                 : "memory", "cc");
    return video_registers;
}

// Interrupt 11h: AX the BIOS equipment word.
inline uint16_t equipment_word() {
    uint16_t ax;
    asm volatile("int $0x11" : "=a"(ax));
    return ax;
}

// Function 30h: AL the major version, AH the minor; BX and CX the OEM and
// serial numbers.
inline uint16_t get_version() {
    uint16_t version;
    asm volatile("int $0x21" : "=a"(version) : "a"(uint16_t{0x3000}) : "bx", "cx");
    return version;
}

// Function 44h subfunction 00h; the carry flag is set for a handle that is
// not open.
inline bool get_device_information(uint16_t handle, uint16_t& information) {
    bool failed;
    uint16_t ax = 0x4400;
    asm volatile("int $0x21" : "+a"(ax), "=d"(information), "=@ccc"(failed) : "b"(handle));
    return !failed;
}

// Function 40h.
inline void write_handle(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    uint16_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"(handle), "c"(count), "d"(near_offset(bytes))
                 : "memory", "cc");
}

// Function 06h with a byte in DL; DL = 0FFh would ask for input instead.
inline void direct_console_output(uint8_t byte) {
    uint16_t ax = 0x0600;
    asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{byte}) : "cc");
}

// Function 0Ch with 07h as the read: AL the key.
inline uint8_t flush_and_read_key() {
    uint16_t ax = 0x0C07;
    asm volatile("int $0x21" : "+a"(ax) : : "cc");
    return static_cast<uint8_t>(ax & 0xFF);
}

// Function 35h: ES:BX the handler.
inline void get_vector(uint8_t vector, uint16_t& segment, uint16_t& offset) {
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %1\n\tpopw %%es"
                 : "=b"(offset), "=r"(segment)
                 : "a"(static_cast<uint16_t>(0x3500 | vector)));
}

// Function 25h: DS:DX the handler.
inline void set_vector(uint8_t vector, uint16_t segment, uint16_t offset) {
    asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | vector)), "r"(segment), "d"(offset)
                 : "cc");
}

// Function 33h: subfunction 00h gives the setting in DL, 01h sets it from DL.
inline uint8_t get_break_checking() {
    uint16_t dx;
    asm volatile("int $0x21" : "=d"(dx) : "a"(uint16_t{0x3300}) : "cc");
    return static_cast<uint8_t>(dx & 0xFF);
}

inline void set_break_checking(uint8_t state) {
    asm volatile("int $0x21" : : "a"(uint16_t{0x3301}), "d"(uint16_t{state}) : "cc");
}

// Function 4Ah: ES the block, BX its new size in paragraphs. On failure AX
// and BX change.
inline void resize_memory_block(uint16_t segment, uint16_t paragraphs) {
    uint16_t ax = 0x4A00;
    asm volatile("pushw %%es\n\tmovw %2, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(ax), "+b"(paragraphs)
                 : "r"(segment)
                 : "cc");
}

// Function 0Dh.
inline void disk_reset() {
    uint16_t ax = 0x0D00;
    asm volatile("int $0x21" : "+a"(ax) : : "cc", "memory");
}

// Function 59h with BX = 0: AX the extended error. The call changes BX, CX,
// DX, SI, DI, BP, DS and ES.
inline uint16_t get_extended_error() {
    uint16_t ax = 0x5900;
    uint16_t bx = 0;
    asm volatile("pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\tint $0x21\n\tpopl %%ebp\n\tpopw %%es\n\tpopw %%ds"
                 : "+a"(ax), "+b"(bx)
                 :
                 : "ecx", "edx", "esi", "edi", "cc", "memory");
    return ax;
}

// Function 4Ch.
[[noreturn]] inline void terminate(uint8_t return_code) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | return_code)));
    __builtin_unreachable();
}

// Interrupt 20h, which needs CS to hold the program segment prefix; in a
// .COM program it always does.
[[noreturn]] inline void terminate_old() {
    asm volatile("int $0x20");
    __builtin_unreachable();
}

}  // namespace dos
