// The memory that the run time keeps its strings in.
#pragma once

#include "platform/compiler.h"

namespace platform {

struct MemoryArea {
    uint8_t* start;
    uint16_t size;
};

// Where the string area lies: what the memory set-up leaves free for the run
// time. On DOS that is the memory above the stack, up to the end of the
// program's block, at most the end of its segment. The bytes hold whatever
// was there before.
MemoryArea string_area_memory();

}  // namespace platform
