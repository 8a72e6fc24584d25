// The text screen that console output uses when standard output is the
// console.
#pragma once

#include <cstdint>

// Sets the line width W of the console, the row count and the cursor.
void screen_start();
void screen_end();
void screen_write_byte(uint8_t byte);
// Keeps the tracked cursor in step after a line end written by the system.
void screen_follow_line_end();
// The column of the next cell, from 1 to W + 1.
uint8_t screen_cursor_column();
