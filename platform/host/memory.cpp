// The string area of the host build: a block of its own, as large as a
// 16-bit count can say.
#include "platform/memory.h"

namespace {

uint8_t string_memory[65535];

}  // namespace

namespace platform {

MemoryArea string_area_memory() { return {string_memory, sizeof string_memory}; }

}  // namespace platform
