// HOLD kilobytes: stays resident with all of its memory block but the given
// kilobytes, which the system then hands to the next program it loads.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

extern "C" uint8_t __bss_end[];

void start_program() {
    uint16_t segment = dos::program_segment();
    auto block = static_cast<uint16_t>(dos::far_read_word(segment, 0x02) - segment);
    auto left = static_cast<uint16_t>(tool::number(tool::first_word()) * 64);
    auto own = static_cast<uint16_t>((reinterpret_cast<uintptr_t>(__bss_end) + 15) >> 4);
    if (block < own + left) dos::terminate(1);
    // Function 31h keeps the rest of the block resident.
    asm volatile("int $0x21" : : "a"(uint16_t{0x3100}), "d"(static_cast<uint16_t>(block - left)));
    __builtin_unreachable();
}
