// What the files of the host display share: the cells of the PC screen,
// what is known of the terminal that shows them, and the changes that the
// display has made to the terminal. Each part owns its own state besides:
//
//   video.cpp                  the cell model and the BIOS video services
//   terminal_capabilities.cpp  the terminal's capabilities from terminfo
//   terminal_drawing.cpp       the changed cells and the cursor drawn as
//                              terminal bytes
//   terminal_cursor.cpp        the cursor kept in step with the system's own
//                              output and with a terminal taken back
//   terminal_signals.cpp       the sequences that signals write, the stops
//                              and continues, the end
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "platform/host/terminal.h"

namespace host::video {

constexpr int MOST_ROWS = 50;
constexpr int MOST_COLUMNS = 80;
constexpr uint8_t BLANK = 0x20;
constexpr uint8_t NORMAL_ATTRIBUTE = 0x07;

struct Capabilities {
    const char* cursor_address;
    const char* cursor_invisible;
    const char* cursor_normal;
    const char* change_scroll_region;
    const char* save_cursor;
    const char* restore_cursor;
    const char* clear_to_end_of_line;
    const char* erase_characters;
    const char* carriage_return;
    const char* cursor_down;
    const char* cursor_up;
    const char* scroll_forward;
    const char* parm_right_cursor;
    const char* delete_line;
    const char* insert_line;
    bool auto_right_margin;
    bool eat_newline_glitch;
};

struct Display {
    bool ready;
    bool drawn;  // a terminal is attached
    uint8_t rows;
    uint8_t columns;
    uint8_t cursor_row;
    uint8_t cursor_column;
    uint16_t cursor_shape;
    bool cells_ready;  // cleared to blanks
    uint8_t characters[MOST_ROWS * MOST_COLUMNS];
    uint8_t attributes[MOST_ROWS * MOST_COLUMNS];
    // What the services have changed and the terminal does not show yet:
    // the cells, and whether anything, the cursor too, waits to be drawn.
    bool changed[MOST_ROWS * MOST_COLUMNS];
    bool changes_pending;
};

struct Terminal {
    Capabilities capability;
    host::Glyph glyphs[256];
    int rows;
    int columns;
    int offset;      // terminal row of display row 0
    bool addressed;  // cup and a known start position
    // The terminal's cursor, in terminal rows and columns; in relative
    // drawing, in display rows.
    bool cursor_known;
    int row;
    int column;
    bool region_set;  // the scroll region is rows 0 to region_bottom
    bool cursor_hidden;
    // The shell may take the terminal back at any moment (a wrapper in the
    // program's job): stops are never held, and the terminal is left whole
    // after every write, the cursor shown. The display hides it again when
    // it next draws.
    bool taken_back_anytime;
    bool hide_owed;
    bool control_buffered;  // the buffer holds more than text
    bool direct_output_running;  // nothing drawn since the system's last byte
    // The display row of the system's output, and its bytes since its last
    // line end while they are known to stand alone on their row: after a
    // stop they are written again.
    int line_row;
    bool line_known;
    size_t line_length;
    char line[2 * MOST_COLUMNS];
};

extern Display display;
extern Terminal terminal;

// What of the display's changes to the terminal a signal must undo.
struct TerminalChanges {
    bool region_set;
    bool cursor_hidden;
};
// As the terminal has been sent them.
extern TerminalChanges changes_sent;
// Every change that the bytes in the buffer make at some point, also one
// that a later byte of theirs undoes: a write cut short may stop anywhere
// between.
extern TerminalChanges changes_buffered;

// Set by a signal that has put the terminal back while the program goes on:
// the shell may have written on it meanwhile.
extern volatile sig_atomic_t terminal_taken_back;

// Terminal capabilities (terminal_capabilities.cpp).
// The capabilities of a terminal type; a dumb terminal's without one.
Capabilities capabilities_of(const char* terminal_type);
// A capability's bytes without its padding ($<...>).
size_t without_padding(const char* sequence, char* bytes, size_t room);

// Drawing (terminal_drawing.cpp).
void emit(const char* sequence);
void emit_format(const char* capability, int first, int second = 0);
int window_bottom_row();
void move_addressed(int row, int column);
void move_relative(int row, int column);
void set_region(bool window);
// Marks cells for the next drawing.
void mark_changed(int top, int left, int bottom, int right);
// Draws the changed cells, row by row: before anything else reaches the
// terminal that must come after them.
void draw_changed_cells();
// Scrolls the text window on the terminal; its cells have moved already.
void draw_window_scroll(int lines);
void show_cursor();
void hide_cursor();

// The cursor (terminal_cursor.cpp): every service of the display passes
// here first.
void follow_terminal_taken_back();

}  // namespace host::video
