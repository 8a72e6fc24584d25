// The display's cells turned into terminal bytes, appended to the output
// buffer at once, so that the drawing and the system's direct console output
// keep one order and leave in few writes.
//
// Where the screen sits on the terminal: terminal row = display row + offset.
// On a terminal of R rows the two are the same. On a taller terminal the
// display's top row is the cursor's row, or the display is moved up just far
// enough that its last row is the terminal's last row; nothing above the
// cursor is overwritten, and a scroll of the text window takes the terminal
// rows above the display along, so the lines leave upwards as on any
// terminal. On a shorter terminal the text window's bottom row is the
// terminal's last row and the display's last row lies below the terminal.
// Columns past the terminal's width are not drawn.
//
// Without a cursor address capability, or without the terminal's answer to
// the cursor-position request, the display is drawn relative to the cursor
// as on a teletype: the cursor is taken to stand at column 1 of the text
// window's bottom row, and each scroll is a line feed. So it is drawn, too,
// after the program was stopped and went on: the shell has written on the
// terminal meanwhile, and the display goes on from the cursor's line.
#include "platform/bios_video.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace host::video {

void emit(const char* sequence) {
    if (sequence == nullptr) return;
    terminal.direct_output_running = false;
    terminal.control_buffered = true;
    char bytes[256];
    size_t length = without_padding(sequence, bytes, sizeof bytes);
    host::append_output(reinterpret_cast<const uint8_t*>(bytes), length);
}

void emit_format(const char* capability, int first, int second) {
    if (capability != nullptr) emit(host::terminfo_format(capability, first, second));
}

int window_bottom_row() { return terminal.offset + display.rows - 2; }

namespace {

// The row on which a line feed scrolls instead of moving down.
int scrolling_row() { return terminal.region_set ? window_bottom_row() : terminal.rows - 1; }

}  // namespace

// Moves the cursor with an absolute address unless a carriage return and a
// line feed do it in fewer bytes.
void move_addressed(int row, int column) {
    const Capabilities& capability = terminal.capability;
    if (terminal.cursor_known && row == terminal.row && column == terminal.column) return;
    if (terminal.cursor_known && column == 0 && row == terminal.row && capability.carriage_return) {
        emit(capability.carriage_return);
    } else if (terminal.cursor_known && column == 0 && row == terminal.row + 1 &&
               terminal.row != scrolling_row() && terminal.row < terminal.rows - 1 &&
               capability.carriage_return && capability.cursor_down) {
        emit(capability.carriage_return);
        emit(capability.cursor_down);
    } else {
        emit_format(capability.cursor_address, row, column);
    }
    terminal.cursor_known = true;
    terminal.row = row;
    terminal.column = column;
}

void hide_cursor() {
    terminal.hide_owed = false;
    if (terminal.cursor_hidden) return;
    emit(terminal.capability.cursor_invisible);
    terminal.cursor_hidden = true;
    changes_buffered.cursor_hidden = true;
}

namespace {

void emit_glyph(uint8_t character) {
    if (terminal.hide_owed) hide_cursor();
    terminal.direct_output_running = false;
    const host::Glyph& glyph = terminal.glyphs[character];
    host::append_output(glyph.bytes, glyph.length);
}

}  // namespace

// Relative drawing: rows are display rows, the terminal is moved only down
// and along the row. Down is a line feed, which scrolls on the bottom row of
// every terminal: where the cursor stands is not known, and a cursor-down
// stops at the bottom on many (pcansi, cons25, ansi).
void move_relative(int row, int column) {
    const Capabilities& capability = terminal.capability;
    const char* down = "\n";
    const char* back = capability.carriage_return != nullptr ? capability.carriage_return : "\r";
    if (row > terminal.row) {
        emit(back);
        for (; terminal.row < row; ++terminal.row) emit(down);
        terminal.column = 0;
    } else if (row < terminal.row) {
        if (capability.cursor_up != nullptr) {
            for (; terminal.row > row; --terminal.row) emit(capability.cursor_up);
        } else {
            // Nothing can go up: a fresh line stands for the row.
            emit(back);
            emit(down);
            terminal.row = row;
            terminal.column = 0;
        }
    }
    if (column < terminal.column) {
        emit(back);
        terminal.column = 0;
    }
    if (column > terminal.column && capability.parm_right_cursor != nullptr) {
        emit_format(capability.parm_right_cursor, column - terminal.column);
        terminal.column = column;
    }
    for (; terminal.column < column && terminal.column < terminal.columns; ++terminal.column)
        emit_glyph(display.characters[row * display.columns + terminal.column]);
}

namespace {

bool cell_shown(int row, int column) {
    if (column >= terminal.columns) return false;
    if (!terminal.addressed) return true;
    int on_terminal = row + terminal.offset;
    if (on_terminal < 0 || on_terminal >= terminal.rows) return false;
    // Without the glitch, the last cell of the terminal would scroll it.
    return !(terminal.capability.auto_right_margin && !terminal.capability.eat_newline_glitch &&
             on_terminal == terminal.rows - 1 && column == terminal.columns - 1);
}

bool display_cursor_hidden() { return (display.cursor_shape & platform::CURSOR_HIDDEN_BIT) != 0; }

void draw_cell(int row, int column) {
    if (!cell_shown(row, column)) return;
    if (terminal.addressed)
        move_addressed(row + terminal.offset, column);
    else
        move_relative(row, column);
    emit_glyph(display.characters[row * display.columns + column]);
    // After the last column the terminal's own margin handling decides
    // where its cursor is: an address puts it right again. Drawn relative,
    // the next row is reached with a line feed all the same, which at worst
    // leaves a blank line on a terminal that wrapped at once.
    if (++terminal.column >= terminal.columns) terminal.cursor_known = false;
}

// Blanks up to the right end of a run of changed cells: erased by the
// terminal where that takes fewer bytes than the blanks themselves.
void draw_blanks(int row, int left, int right) {
    const Capabilities& capability = terminal.capability;
    int count = right - left + 1;
    const char* erase = nullptr;
    if (right + 1 >= terminal.columns) erase = capability.clear_to_end_of_line;
    if (erase == nullptr && capability.erase_characters != nullptr)
        erase = host::terminfo_format(capability.erase_characters, count, 0);
    // Made before the move, whose address is formatted in the same place.
    char bytes[32] = {};
    size_t length = erase != nullptr ? without_padding(erase, bytes, sizeof bytes - 1) : 0;
    if (!terminal.addressed || length == 0 || static_cast<int>(length) >= count || !cell_shown(row, left)) {
        for (int column = left; column <= right; ++column) draw_cell(row, column);
        return;
    }
    move_addressed(row + terminal.offset, left);
    emit(bytes);
}

// The changed runs of a row, each as its characters and then the blanks
// that end it.
void draw_changed_row(int row) {
    int first = row * display.columns;
    int column = 0;
    while (column < display.columns) {
        if (!display.changed[first + column]) {
            ++column;
            continue;
        }
        int end = column;
        while (end < display.columns && display.changed[first + end]) display.changed[first + end++] = false;
        int blanks = end;
        while (blanks > column && display.characters[first + blanks - 1] == BLANK) --blanks;
        for (; column < blanks; ++column) draw_cell(row, column);
        if (blanks < end) draw_blanks(row, blanks, end - 1);
        column = end;
    }
}

}  // namespace

void set_region(bool window) {
    const Capabilities& capability = terminal.capability;
    if (terminal.region_set == window || capability.change_scroll_region == nullptr) return;
    emit_format(capability.change_scroll_region, 0, window ? window_bottom_row() : terminal.rows - 1);
    terminal.region_set = window;
    changes_buffered.region_set = changes_buffered.region_set || window;
    terminal.cursor_known = false;  // the region's change homes the cursor
}

void mark_changed(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) display.changed[row * display.columns + column] = true;
    display.changes_pending = true;
}

// The cursor is hidden before the first cell is drawn, as the PC hides it
// before the cells change; a cursor that is shown is placed at the drawing's
// end (draw_display).
void draw_changed_cells() {
    if (!display.drawn || !display.changes_pending) return;
    if (display_cursor_hidden()) hide_cursor();
    for (int row = 0; row < display.rows; ++row) draw_changed_row(row);
}

// The text window scrolled by the terminal itself, so that the lines keep
// moving up past its top as a user expects of a terminal.
void draw_window_scroll(int lines) {
    const Capabilities& capability = terminal.capability;
    if (!terminal.addressed) {
        terminal.row -= lines;
        return;
    }
    int bottom = window_bottom_row();
    if (bottom < 0) return;
    bool whole_terminal = bottom == terminal.rows - 1;
    const char* feed = capability.scroll_forward != nullptr ? capability.scroll_forward : "\n";
    if (whole_terminal || capability.change_scroll_region != nullptr) {
        set_region(!whole_terminal);
        move_addressed(bottom, 0);
        for (int line = 0; line < lines; ++line) emit(feed);
        return;
    }
    if (capability.delete_line != nullptr && capability.insert_line != nullptr) {
        for (int line = 0; line < lines; ++line) {
            move_addressed(0, 0);
            emit(capability.delete_line);
            move_addressed(bottom, 0);
            emit(capability.insert_line);
        }
        return;
    }
    mark_changed(0, 0, display.rows - 2, display.columns - 1);
}


void show_cursor() {
    if (!display.drawn) return;
    int column = display.cursor_column < display.columns ? display.cursor_column : display.columns - 1;
    if (terminal.addressed) {
        set_region(false);
        int row = display.cursor_row + terminal.offset;
        if (row >= terminal.rows) row = terminal.rows - 1;
        if (row < 0) row = 0;
        if (column >= terminal.columns) column = terminal.columns - 1;
        move_addressed(row, column);
    } else {
        move_relative(display.cursor_row, column < terminal.columns ? column : terminal.columns - 1);
    }
    if (terminal.cursor_hidden) emit(terminal.capability.cursor_normal);
    terminal.cursor_hidden = false;
    terminal.hide_owed = false;
}


}  // namespace host::video

namespace host {

using namespace video;

void draw_display() {
    if (!display.drawn || !display.changes_pending) return;
    follow_terminal_taken_back();
    draw_changed_cells();
    if (!display_cursor_hidden()) show_cursor();
    display.changes_pending = false;
}

}  // namespace host
