// The PC display on a POSIX host: the BIOS video services and the video
// memory of an R x W text screen, kept as cells. A service changes the cells
// and the cursor and marks what it changed; the terminal is drawn from them
// at the next flush (terminal_drawing.cpp), as the PC shows its video memory.
// What must reach the terminal in its own order is drawn first: a scroll of
// the text window is the terminal's own scroll, so the rows are drawn before
// it, and the system's own output comes after what the screen wrote.
#include <cstring>

#include "platform/bios_video.h"
#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"
#include "platform/video_memory.h"

namespace host::video {

constinit Display display{};
constinit Terminal terminal{};

namespace {

void clear_cells(int first, int count) {
    for (int cell = first; cell < first + count; ++cell) {
        display.characters[cell] = BLANK;
        display.attributes[cell] = NORMAL_ATTRIBUTE;
    }
}

void prepare_display(uint16_t rows, uint16_t columns) {
    // A display prepared before starts afresh (the tests attach one terminal
    // after another); the first starts as the program does.
    if (display.ready) {
        display = Display{};
        terminal = Terminal{};
        changes_sent = {};
        changes_buffered = {};
    }
    display.ready = true;
    display.columns = columns == 40 ? 40 : 80;
    display.rows = rows == 43 || rows == 50 ? static_cast<uint8_t>(rows) : 25;
    display.cursor_shape = 0x0607;
}

// The display before the first service: without a terminal, an 80 x 25
// screen that keeps its cells.
Display& ready_display() {
    if (!display.ready) host::discover_terminal();
    if (!display.ready) prepare_display(25, 80);
    follow_terminal_taken_back();
    return display;
}

// The cells are cleared when first needed: a run whose output is redirected
// asks for the geometry only.
Display& ready_cells() {
    Display& shown = ready_display();
    if (!shown.cells_ready) clear_cells(0, shown.rows * shown.columns);
    shown.cells_ready = true;
    return shown;
}

}  // namespace

}  // namespace host::video

namespace host {

using namespace video;

void attach_terminal(const TerminalSetup& setup) {
    prepare_display(setup.rows, setup.columns);
    ready_cells();
    display.drawn = true;
    make_glyphs(terminal.glyphs, setup.codeset);
    terminal.taken_back_anytime = setup.wrapper_in_job;
    terminal.rows = setup.rows != 0 ? setup.rows : 25;
    terminal.columns = setup.columns != 0 ? setup.columns : 80;
    terminal.capability = capabilities_of(setup.terminal_type);
    terminal.addressed = terminal.capability.cursor_address != nullptr && setup.cursor_row >= 0;
    int row = display.rows - 2;
    int column = 0;
    if (terminal.addressed) {
        int below = terminal.rows - display.rows;
        terminal.offset = below >= 0 ? (setup.cursor_row < below ? setup.cursor_row : below) : below + 1;
        row = setup.cursor_row - terminal.offset;
        column = setup.cursor_column;
    }
    terminal.cursor_known = true;
    terminal.row = terminal.addressed ? setup.cursor_row : row;
    terminal.column = terminal.addressed ? setup.cursor_column : 0;
    display.cursor_row = static_cast<uint8_t>(row);
    display.cursor_column = static_cast<uint8_t>(column < display.columns ? column : display.columns - 1);
    handle_terminal_signals();
}

uint16_t display_cell(int row, int column) {
    ready_cells();
    int cell = row * display.columns + column;
    return static_cast<uint16_t>(display.characters[cell] | display.attributes[cell] << 8);
}

}  // namespace host

namespace platform {

using namespace host::video;


// The terminal answers as a VGA in colour text mode.
void probe_video(VideoProbe& probe) {
    Display& found = ready_display();
    probe = {.mode = static_cast<uint8_t>(found.columns == 40 ? 1 : 3),
             .columns = found.columns,
             .page = 0,
             .ega = true,
             .vga = true,
             .rows = found.rows,
             .hercules = false,
             .hercules_dh = 0,
             .cursor = {found.cursor_row, found.cursor_column, found.cursor_shape}};
}

void set_video_mode(uint8_t mode) {
    Display& shown = ready_cells();
    shown.columns = mode <= 1 ? 40 : 80;
    clear_cells(0, shown.rows * shown.columns);
    shown.cursor_row = 0;
    shown.cursor_column = 0;
    if (shown.drawn) mark_changed(0, 0, shown.rows - 1, shown.columns - 1);
}

void select_display_page(uint8_t) {}

void set_cursor_position(uint8_t row, uint8_t column) {
    Display& shown = ready_display();
    terminal.direct_output_running = false;
    shown.cursor_row = row;
    shown.cursor_column = column;
    shown.changes_pending = shown.drawn;
}

void set_cursor_shape(uint16_t shape) {
    Display& shown = ready_display();
    shown.cursor_shape = shape;
    shown.changes_pending = shown.drawn;
}

void scroll_window_up(uint8_t lines, uint8_t attribute, VideoWindow window) {
    Display& shown = ready_cells();
    if (window.bottom >= shown.rows) window.bottom = static_cast<uint8_t>(shown.rows - 1);
    if (window.right >= shown.columns) window.right = static_cast<uint8_t>(shown.columns - 1);
    if (window.top > window.bottom || window.left > window.right) return;
    bool text_window = window.top == 0 && window.left == 0 && window.bottom == shown.rows - 2 &&
                       window.right == shown.columns - 1;
    int height = window.bottom - window.top + 1;
    int moved = lines == 0 || lines >= height ? 0 : height - lines;
    int width = window.right - window.left + 1;
    bool scrolled_by_terminal = shown.drawn && text_window && moved != 0;
    if (scrolled_by_terminal) draw_changed_cells();
    for (int row = window.top; row <= window.bottom; ++row) {
        int cell = row * shown.columns + window.left;
        int offset = row - window.top;
        if (offset < moved) {
            int from = cell + lines * shown.columns;
            memmove(shown.characters + cell, shown.characters + from, static_cast<size_t>(width));
            memmove(shown.attributes + cell, shown.attributes + from, static_cast<size_t>(width));
        } else {
            memset(shown.characters + cell, BLANK, static_cast<size_t>(width));
            memset(shown.attributes + cell, attribute, static_cast<size_t>(width));
        }
    }
    if (scrolled_by_terminal)
        draw_window_scroll(lines);
    else if (shown.drawn)
        mark_changed(window.top, window.left, window.bottom, window.right);
}

void set_all_palette_registers(const uint8_t (&)[17]) {}
void write_hercules_configuration(uint8_t) {}
void select_video_memory(uint16_t, bool) {}

void write_video_cells(uint16_t cell, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    Display& shown = ready_cells();
    for (uint8_t index = 0; index < count; ++index) {
        int at = cell + index;
        if (at >= shown.rows * shown.columns) return;
        shown.characters[at] = characters[index];
        shown.attributes[at] = attribute;
        if (shown.drawn) mark_changed(at / shown.columns, at % shown.columns, at / shown.columns, at % shown.columns);
    }
}

void write_video_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    write_video_cells(cell, &character, 1, attribute);
}

}  // namespace platform