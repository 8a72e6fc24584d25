// The letter case that the command and the number scan ignore.
#pragma once

#include "platform/compiler.h"

// a to z as A to Z, every other byte as it is.
inline uint8_t upper_case(uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - ('a' - 'A')) : byte;
}
