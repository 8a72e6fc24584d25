// The bytes that console output and the screen treat as control codes, the
// blank, and the letter case that the command and the number scan ignore.
#pragma once

#include "platform/compiler.h"

const uint8_t NUL = 0x00;
const uint8_t BEL = 0x07;
const uint8_t TAB = 0x09;
const uint8_t LF = 0x0A;
const uint8_t VT = 0x0B;
const uint8_t FF = 0x0C;
const uint8_t CR = 0x0D;
const uint8_t BLANK = 0x20;

// a to z as A to Z, every other byte as it is.
inline uint8_t upper_case(uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte - ('a' - 'A')) : byte;
}
