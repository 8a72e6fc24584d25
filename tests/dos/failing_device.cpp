// FAILDEV code flags attribute console | FAILDEV off
// Leaves a hook on interrupt 21h resident (see failing_device_hook.S): from
// then on writes to handle 1 fail with the critical-error code (hex), the
// flags byte that the system passes in AH (hex; bit 7 clear for a disk) and
// the device's attribute word (hex); with console 1, function 06h output
// fails too. FAILDEV off takes the hook out.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

extern "C" void failing_device_hook();
extern "C" uint16_t previous_handler[2];
extern "C" uint16_t critical_code;
extern "C" uint8_t critical_flags;
extern "C" uint8_t fail_console;
extern "C" uint16_t device_attribute;
extern "C" uint8_t __bss_end[];

namespace {

uint16_t hex_number(const char* text) {
    uint16_t value = 0;
    for (; text != nullptr && *text != 0; ++text) {
        char digit = *text;
        uint16_t nibble = digit <= '9' ? static_cast<uint16_t>(digit - '0') : static_cast<uint16_t>((digit | 0x20) - 'a' + 10);
        value = static_cast<uint16_t>(value << 4 | nibble);
    }
    return value;
}

}  // namespace

void start_program() {
    tool::Words words;
    const char* first = words.next();
    if (first != nullptr && tool::same(first, "off")) {
        uint16_t ax = 0xFA11;
        asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
        dos::terminate(0);
    }
    critical_code = hex_number(first);
    critical_flags = static_cast<uint8_t>(hex_number(words.next()));
    device_attribute = hex_number(words.next());
    fail_console = static_cast<uint8_t>(tool::number(words.next()));
    dos::get_vector(0x21, previous_handler[1], previous_handler[0]);
    dos::set_vector(0x21, dos::program_segment(), dos::near_offset(reinterpret_cast<const void*>(failing_device_hook)));
    // Function 31h: stays resident with its code and variables; the hook
    // runs on its callers' stacks.
    auto paragraphs = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__bss_end) + 15) >> 4);
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(paragraphs));
    __builtin_unreachable();
}
