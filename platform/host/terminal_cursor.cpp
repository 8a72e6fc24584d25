// The terminal's cursor kept in step with what was written without the
// display: the system's own output (the error report), and what the shell
// wrote while the program was stopped.
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace host::video {

// After the terminal was given back and taken again, what the shell wrote
// meanwhile stands where the display was, and the cursor is on a line of its
// own or after the line written again: the display goes on from there,
// drawn relative to the cursor.
//
// Every service of the display passes here first, so it is here that the
// display starts holding stops: from now on a stop waits until the work's
// bytes are written.
void follow_terminal_taken_back() {
    if (!display.drawn) return;
    host::hold_stops();
    if (!terminal_taken_back) return;
    terminal_taken_back = 0;
    terminal.addressed = false;
    terminal.region_set = false;
    terminal.cursor_known = true;
    terminal.row = terminal.direct_output_running ? terminal.line_row : display.cursor_row;
    bool line_written = terminal.direct_output_running && terminal.line_known;
    terminal.column = line_written ? static_cast<int>(terminal.line_length) : terminal.columns;
}


}  // namespace host::video

namespace host {

using namespace video;

void before_direct_output(uint8_t byte) {
    if (!display.drawn) return;
    follow_terminal_taken_back();
    draw_changed_cells();
    if (byte == 0x07) return;
    // The system's output goes on from where its last byte left the
    // terminal's cursor, unless the display has drawn since.
    if (!terminal.direct_output_running) {
        if (terminal.addressed) {
            // Line feeds of the system scroll the text window, as the tracked
            // cursor expects; from the last row they scroll the whole terminal.
            int row = display.cursor_row + terminal.offset;
            set_region(display.cursor_row < display.rows - 1 && window_bottom_row() < terminal.rows - 1);
            int column = display.cursor_column < terminal.columns ? display.cursor_column : terminal.columns - 1;
            if (row >= 0 && row < terminal.rows) move_addressed(row, column);
        } else {
            move_relative(display.cursor_row, display.cursor_column);
        }
        terminal.direct_output_running = true;
        terminal.line_known = false;
        terminal.line_row = display.cursor_row;
    }
    // A line end moves the output as it moves the screen's tracked cursor:
    // on the text window's bottom row it scrolls.
    if (byte == 0x0A && terminal.line_row == display.rows - 1)
        terminal.line_row = display.rows - 2;
    else if (byte == 0x0A && terminal.line_row != display.rows - 2)
        ++terminal.line_row;
    if (byte == 0x0D || byte == 0x0A) {
        terminal.line_known = true;
        terminal.line_length = 0;
    } else if (terminal.line_known) {
        if (byte >= BLANK && terminal.line_length < sizeof terminal.line)
            terminal.line[terminal.line_length++] = static_cast<char>(byte);
        else
            terminal.line_known = false;
    }
    if (terminal.addressed) {
        terminal.cursor_known = false;
        return;
    }
    terminal.row = terminal.line_row;
    if (byte == 0x0D) terminal.column = 0;
    if (byte >= BLANK) ++terminal.column;
}

}  // namespace host
