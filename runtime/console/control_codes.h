// The bytes that console output and the screen treat as control codes, and
// the blank.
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
