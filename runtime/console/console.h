// Console output: items fitted into lines, sent to the screen or to the
// redirected standard output.
#pragma once

#include "platform/compiler.h"

#include "runtime/console/screen.h"
#include "runtime/string_area.h"

struct ConsoleState {
    bool output_redirected;
    bool input_redirected;
    uint8_t stream_column;  // next column on the redirected stream, from 1, modulo 256
};

extern ConsoleState console;

void LAPDOZER_FRAMED print_text(StringValue text);
void LAPDOZER_FRAMED print_text_line(StringValue text);
void LAPDOZER_FRAMED print_integer(int16_t value);
void end_line();

// Error 5 for a code outside 0 to 255.
StringValue LAPDOZER_FRAMED char_string(int16_t code);
// Error 5 for a negative count; each byte is the low 8 bits of the code.
StringValue LAPDOZER_FRAMED repeat_char_string(int16_t count, int16_t code);

void console_start();
inline void console_end() { screen_end(); }
