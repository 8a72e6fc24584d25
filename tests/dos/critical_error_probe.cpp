// CRITERR case >file: hands a made-up critical error to the program's
// interrupt 24h entry the way the system does, from inside a system call,
// with the segment registers and the direction flag as the system may leave
// them. The handler writes one line of what reached it:
//   error EE disk D attribute AAAA interrupts I depth NNNN
// depth being how far below the stack of the failing call it runs. Case
// "direct" calls the entry's C++ half straight from the same stack, for the
// depth that the entry must match.
#include <cstddef>
#include <cstdint>

#include "platform/dos_services.h"
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

extern "C" void* memset(void* destination, int byte, size_t count);
extern "C" [[noreturn]] void critical_error_entered(uint32_t error_code, uint32_t flags, uint32_t attribute);

// Where the failing call stood: ESP before the system's frame was pushed.
extern "C" uint32_t stack_at_call;
uint32_t stack_at_call;

namespace {

// A device header: next-device link, then the attribute word.
uint16_t device_header[3];

char* put_hex(char* at, uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *at++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
    return at;
}

char* put_text(char* at, const char* text) {
    while (*text != 0) *at++ = *text++;
    return at;
}

[[noreturn]] void record(const platform::CriticalError& error) {
    uint32_t stack;
    uint16_t flags;
    asm volatile("movl %%esp, %0\n\tpushfw\n\tpopw %1" : "=r"(stack), "=r"(flags));
    char line[64];
    // Filled through the compiler's block fill, which writes through ES with
    // the direction flag.
    memset(line, '.', sizeof line);
    char* at = put_text(line, "error ");
    at = put_hex(at, error.error_code, 2);
    at = put_text(at, " disk ");
    *at++ = error.disk ? '1' : '0';
    at = put_text(at, " attribute ");
    at = put_hex(at, error.device_attribute, 4);
    at = put_text(at, " interrupts ");
    *at++ = (flags & 0x0200) != 0 ? '1' : '0';
    at = put_text(at, " depth ");
    at = put_hex(at, stack_at_call - stack, 4);
    at = put_text(at, "\r\n");
    dos::write_handle(1, reinterpret_cast<const uint8_t*>(line), static_cast<uint16_t>(at - line));
    dos::terminate(0);
}

bool same(const char* left, const char* right) {
    while (*left != 0 && *left == *right) ++left, ++right;
    return *left == *right;
}

// The system's frame on the caller's stack at INT 24h: the caller's INT 21h
// frame, then its ES DS BP DI SI DX CX BX AX; AH bit 7 is clear for a disk,
// DI's low byte holds the error code and BP:SI the device header.
[[noreturn]] void raise_through_interrupt(uint16_t ax, uint16_t di, uint16_t attribute) {
    device_header[2] = attribute;
    asm volatile(
        "movl %%esp, stack_at_call\n\t"
        "pushfw\n\tpushw %%cs\n\tpushw $0\n\t"
        "pushw %%es\n\tpushw %%ds\n\tpushw %%bp\n\tpushw %%di\n\tpushw %%si\n\t"
        "pushw %%dx\n\tpushw %%cx\n\tpushw %%bx\n\tpushw %%ax\n\t"
        "movw %%cs, %%bp\n\t"
        "movw $0x1234, %%dx\n\tmovw %%dx, %%ds\n\tmovw %%dx, %%es\n\t"
        "std\n\t"
        "int $0x24"
        :
        : "a"(ax), "D"(di), "S"(dos::near_offset(device_header))
        : "memory");
    __builtin_unreachable();
}

[[noreturn]] void raise_directly(uint32_t error_code, uint32_t flags, uint32_t attribute) {
    asm volatile(
        "movl %%esp, stack_at_call\n\t"
        "pushl %2\n\tpushl %1\n\tpushl %0\n\t"
        "calll critical_error_entered"
        :
        : "r"(error_code), "r"(flags), "r"(attribute)
        : "memory");
    __builtin_unreachable();
}

}  // namespace

void start_program() {
    platform::set_critical_error_handler(record);
    const char* name = tool::first_word();
    if (same(name, "direct")) raise_directly(0x02, 0x0000, 0x8000);
    if (same(name, "disk")) raise_through_interrupt(0x1A00, 0x7F02, 0x8000);
    if (same(name, "device")) raise_through_interrupt(0x8000, 0x000A, 0x8004);
    dos::terminate(1);
}
