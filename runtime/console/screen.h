// The text screen that console output uses when standard output is the
// console: a grid of cells with a tracked cursor, a text window of rows 1 to
// R - 1 that scrolls, and a fixed set of control codes.
#pragma once

#include "platform/compiler.h"

const uint8_t TEXT_ATTRIBUTE = 0x07;
const uint8_t TAB_WIDTH = 8;

struct ScreenState {
    uint8_t line_width;     // W: 80, or 40 on a 40-column display
    uint8_t screen_rows;    // R: 25, 43 or 50
    uint8_t cursor_row;     // from 1 to R
    uint8_t cursor_column;  // from 1 to W + 1; W + 1 after the last cell of a row
    bool scroll_pending;    // one scroll of the text window owed to the first output
    bool screen_used;       // the first screen output has taken place
    uint16_t saved_cursor_shape;
    bool mode_needed;       // the first output sets the text mode
    uint8_t text_mode;
    bool palette_needed;    // an EGA or a VGA: the first output loads the palette
};

extern ScreenState screen;

// Finds the line width W, the row count and the cursor.
void screen_start();
// Shows the cursor again at the tracked position, when the screen was used.
void screen_end();
void screen_write_byte(uint8_t byte);
// A text item: written as one block of cells when it holds no control code
// and ends on the current row, else byte by byte.
void screen_write_text(const uint8_t* bytes, uint16_t count);
// Keeps the tracked cursor in step after a line end written by the system.
void screen_follow_line_end();
// W, into which console output fits its items, on the screen and on the
// redirected stream alike.
inline uint8_t screen_line_width() { return screen.line_width; }
// The column of the next cell, from 1 to W + 1.
inline uint8_t screen_cursor_column() { return screen.cursor_column; }
