// The bytes that console output and the screen treat as control codes, and
// the blank.
#pragma once

#include <cstdint>

inline constexpr uint8_t NUL = 0x00;
inline constexpr uint8_t BEL = 0x07;
inline constexpr uint8_t TAB = 0x09;
inline constexpr uint8_t LF = 0x0A;
inline constexpr uint8_t VT = 0x0B;
inline constexpr uint8_t FF = 0x0C;
inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t BLANK = 0x20;
