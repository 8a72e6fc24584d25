// The PC display on a POSIX host: the BIOS video services and the video
// memory of an R x W text screen, drawn on the terminal with terminfo.
//
// The display keeps its cells itself; every change is turned into terminal
// bytes at once and appended to the output buffer, so that the drawing and
// the system's direct console output keep one order and leave in few writes.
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
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/bios_video.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"
#include "platform/video_memory.h"

namespace {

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

constinit Display display{};
constinit Terminal terminal{};

// What a signal writes, made for what the terminal has been sent so far: to
// give the terminal back as it was found, and to take it again after a stop.
// Made in turns in two places, so that a signal never finds one half made.
struct SignalSequences {
    char restore[96];
    size_t restore_length;
    char resume[96 + sizeof Terminal::line];
    size_t resume_length;
};
constinit SignalSequences signal_sequences[2]{};
constinit volatile sig_atomic_t sequences_made = 0;

// What of the display's changes to the terminal a signal must undo.
struct TerminalChanges {
    bool region_set;
    bool cursor_hidden;
};
// As the terminal has been sent them.
constinit TerminalChanges changes_sent{};
// Every change that the bytes in the buffer make at some point, also one
// that a later byte of theirs undoes: a write cut short may stop anywhere
// between.
constinit TerminalChanges changes_buffered{};

// Stops and continues, held while the display works for the terminal.
constinit bool stops_held = false;

// Set by a signal that has put the terminal back while the program goes on:
// the shell may have written on it meanwhile.
constinit volatile sig_atomic_t terminal_taken_back = 0;
// Set when the program goes on after a stop.
constinit volatile sig_atomic_t continued = 0;

// A capability's bytes without its padding ($<...>), which is for terminals
// that need time; they are given none.
size_t without_padding(const char* sequence, char* bytes, size_t room) {
    size_t length = 0;
    for (const char* at = sequence; *at != 0 && length < room; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = strchr(at, '>');
            if (end != nullptr) {
                at = end;
                continue;
            }
        }
        bytes[length++] = *at;
    }
    return length;
}

void emit(const char* sequence) {
    if (sequence == nullptr) return;
    terminal.direct_output_running = false;
    terminal.control_buffered = true;
    char bytes[256];
    size_t length = without_padding(sequence, bytes, sizeof bytes);
    host::append_output(reinterpret_cast<const uint8_t*>(bytes), length);
}

void emit_format(const char* capability, int first, int second = 0) {
    if (capability != nullptr) emit(host::terminfo_format(capability, first, second));
}

int window_bottom_row() { return terminal.offset + display.rows - 2; }

// The row on which a line feed scrolls instead of moving down.
int scrolling_row() { return terminal.region_set ? window_bottom_row() : terminal.rows - 1; }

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

void emit_glyph(uint8_t character) {
    if (terminal.hide_owed) hide_cursor();
    terminal.direct_output_running = false;
    const host::Glyph& glyph = terminal.glyphs[character];
    host::append_output(glyph.bytes, glyph.length);
}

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

bool cell_shown(int row, int column) {
    if (column >= terminal.columns) return false;
    if (!terminal.addressed) return true;
    int on_terminal = row + terminal.offset;
    if (on_terminal < 0 || on_terminal >= terminal.rows) return false;
    // Without the glitch, the last cell of the terminal would scroll it.
    return !(terminal.capability.auto_right_margin && !terminal.capability.eat_newline_glitch &&
             on_terminal == terminal.rows - 1 && column == terminal.columns - 1);
}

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

void set_region(bool window) {
    const Capabilities& capability = terminal.capability;
    if (terminal.region_set == window || capability.change_scroll_region == nullptr) return;
    emit_format(capability.change_scroll_region, 0, window ? window_bottom_row() : terminal.rows - 1);
    terminal.region_set = window;
    changes_buffered.region_set = changes_buffered.region_set || window;
    terminal.cursor_known = false;  // the region's change homes the cursor
}

// Rows of cells drawn again from the display's cells.
void draw_rows(int top, int left, int bottom, int right) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) draw_cell(row, column);
}

void draw_blank_rows(int top, int left, int bottom, int right) {
    const Capabilities& capability = terminal.capability;
    bool to_terminal_edge = right + 1 >= terminal.columns;
    if (!terminal.addressed ||
        (!(to_terminal_edge && capability.clear_to_end_of_line) && !capability.erase_characters)) {
        draw_rows(top, left, bottom, right);
        return;
    }
    for (int row = top; row <= bottom; ++row) {
        if (!cell_shown(row, left)) continue;
        move_addressed(row + terminal.offset, left);
        if (to_terminal_edge && capability.clear_to_end_of_line)
            emit(capability.clear_to_end_of_line);
        else
            emit_format(capability.erase_characters, right - left + 1);
    }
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
    draw_rows(0, 0, display.rows - 2, display.columns - 1);
}

// Bytes gathered for the terminal in a fixed place.
struct Sequence {
    char* bytes;
    size_t room;
    size_t length;
    void add(const char* capability) {
        if (capability != nullptr) length += without_padding(capability, bytes + length, room - length);
    }
};

// The scroll region made whole again, the cursor kept where it stands.
void add_whole_region(Sequence& sequence, bool region_set) {
    if (!region_set) return;
    sequence.add(terminal.capability.save_cursor);
    sequence.add(host::terminfo_format(terminal.capability.change_scroll_region, 0, terminal.rows - 1));
    sequence.add(terminal.capability.restore_cursor);
}

// What undoes the display's changes of the terminal.
void add_terminal_back(Sequence& sequence, const TerminalChanges& changes) {
    add_whole_region(sequence, changes.region_set);
    if (changes.cursor_hidden) sequence.add(terminal.capability.cursor_normal);
}

TerminalChanges tracked_changes() { return {terminal.region_set, terminal.cursor_hidden}; }

void change_stops(int how) {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTSTP);
    sigaddset(&stops, SIGCONT);
    sigprocmask(how, &stops, nullptr);
}

void build_signal_sequences(const TerminalChanges& changes) {
    SignalSequences& made = signal_sequences[1 - sequences_made];
    Sequence restore{made.restore, sizeof made.restore, 0};
    add_terminal_back(restore, changes);
    made.restore_length = restore.length;
    // Taken again, the terminal scrolls whole and the display goes on from
    // the cursor's line; the line that waits for a key is shown again.
    Sequence resume{made.resume, sizeof made.resume, 0};
    add_whole_region(resume, changes.region_set);
    if (changes.cursor_hidden) resume.add(terminal.capability.cursor_invisible);
    if (terminal.direct_output_running && terminal.line_known &&
        terminal.line_length + 1 <= resume.room - resume.length) {
        resume.bytes[resume.length++] = '\r';
        memcpy(resume.bytes + resume.length, terminal.line, terminal.line_length);
        resume.length += terminal.line_length;
    }
    made.resume_length = resume.length;
    sequences_made = 1 - sequences_made;
}

void install_handler(int number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

void restore_terminal(int number) {
    host::put_terminal_back();
    raise(number);
}

// Takes the terminal again after a stop, unless the program now runs in the
// background, where the shell keeps it.
void take_terminal_again() {
    continued = 1;
    host::reapply_terminal_modes();
    if (!host::in_foreground(1)) return;
    const SignalSequences& made = signal_sequences[sequences_made];
    host::write_all(1, made.resume, made.resume_length);
    terminal_taken_back = 1;
}

constexpr int STOP_FLAGS = SA_NODEFER | SA_RESTART;

// The terminal is given back before the program stops, as the shell that
// takes it over expects.
void stop_on_signal(int number) {
    int found_errno = errno;
    continued = 0;
    if (host::in_foreground(1)) terminal_taken_back = 1;
    host::put_terminal_back();
    signal(number, SIG_DFL);
    raise(number);
    // A process group without a shell that controls it is not stopped, and
    // no SIGCONT comes.
    if (!continued) take_terminal_again();
    install_handler(number, stop_on_signal, STOP_FLAGS);
    errno = found_errno;
}

void continue_on_signal(int) {
    int found_errno = errno;
    take_terminal_again();
    errno = found_errno;
}

}  // namespace

void host::put_terminal_back() {
    const SignalSequences& made = signal_sequences[sequences_made];
    if (made.restore_length != 0 && in_foreground(1)) write_all(1, made.restore, made.restore_length);
    restore_terminal_modes();
}

void host::handle_terminal_signals() {
    static bool installed;
    if (installed) return;
    installed = true;
    const int NUMBERS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
    for (int number : NUMBERS) {
        struct sigaction found {};
        sigaction(number, nullptr, &found);
        // A signal that the caller chose to ignore stays ignored.
        if (found.sa_handler != SIG_DFL) continue;
        if (number == SIGTSTP)
            install_handler(number, stop_on_signal, STOP_FLAGS);
        else if (number == SIGCONT)
            install_handler(number, continue_on_signal, SA_RESTART);
        else
            install_handler(number, restore_terminal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
    }
}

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

}  // namespace

namespace host {

void attach_terminal(const TerminalSetup& setup) {
    prepare_display(setup.rows, setup.columns);
    ready_cells();
    display.drawn = true;
    make_glyphs(terminal.glyphs, setup.codeset);
    terminal.taken_back_anytime = setup.wrapper_in_job;
    terminal.rows = setup.rows != 0 ? setup.rows : 25;
    terminal.columns = setup.columns != 0 ? setup.columns : 80;
    Capabilities& capability = terminal.capability;
    if (setup.terminal_type != nullptr && terminfo_load(setup.terminal_type) &&
        !terminfo_flag("hc") && !terminfo_flag("gn")) {
        capability = {terminfo_string("cup"),   terminfo_string("civis"), terminfo_string("cnorm"),
                      terminfo_string("csr"),   terminfo_string("sc"),    terminfo_string("rc"),
                      terminfo_string("el"),    terminfo_string("ech"),   terminfo_string("cr"),
                      terminfo_string("cud1"),  terminfo_string("cuu1"),  terminfo_string("ind"),
                      terminfo_string("cuf"),   terminfo_string("dl1"),   terminfo_string("il1"),
                      terminfo_flag("am"),      terminfo_flag("xenl")};
        if (capability.cursor_invisible == nullptr || capability.cursor_normal == nullptr)
            capability.cursor_invisible = capability.cursor_normal = nullptr;
    } else {
        capability = {};
        capability.carriage_return = "\r";
        capability.cursor_down = "\n";
        capability.auto_right_margin = true;
    }

    terminal.addressed = capability.cursor_address != nullptr && setup.cursor_row >= 0;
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

void before_direct_output(uint8_t byte) {
    if (!display.drawn || byte == 0x07) return;
    follow_terminal_taken_back();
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

uint16_t display_cell(int row, int column) {
    ready_cells();
    int cell = row * display.columns + column;
    return static_cast<uint16_t>(display.characters[cell] | display.attributes[cell] << 8);
}

// A signal in the middle of a write undoes both what the terminal had and
// what the bytes on their way change; undoing a change that was not made
// does no harm.
void output_sending() {
    if (!display.drawn) return;
    if (terminal.taken_back_anytime && terminal.cursor_hidden && terminal.capability.cursor_normal != nullptr) {
        char bytes[CLOSING_ROOM];
        append_closing(bytes, without_padding(terminal.capability.cursor_normal, bytes, sizeof bytes));
        terminal.cursor_hidden = false;
        terminal.hide_owed = true;
    }
    build_signal_sequences({changes_sent.region_set || changes_buffered.region_set,
                            changes_sent.cursor_hidden || changes_buffered.cursor_hidden});
}

void output_flushed() {
    terminal.control_buffered = false;
    if (!display.drawn) return;
    changes_sent = tracked_changes();
    changes_buffered = changes_sent;
    build_signal_sequences(changes_sent);
}

bool output_holds_screen_control() { return terminal.control_buffered; }

void hold_stops() {
    if (stops_held || terminal.taken_back_anytime) return;
    change_stops(SIG_BLOCK);
    stops_held = true;
}

// A stop that came meanwhile takes effect here, between two writes.
void release_stops() {
    if (!stops_held) return;
    stops_held = false;
    change_stops(SIG_UNBLOCK);
}

void end_display() {
    // Most runs have put everything back already.
    if (!display.drawn || (!terminal.region_set && !terminal.cursor_hidden)) return;
    follow_terminal_taken_back();
    char bytes[sizeof SignalSequences::restore] = {};
    Sequence undo{bytes, sizeof bytes, 0};
    add_terminal_back(undo, tracked_changes());
    append_output(reinterpret_cast<const uint8_t*>(bytes), undo.length);
    terminal.region_set = false;
    terminal.cursor_hidden = false;
}

}  // namespace host

namespace platform {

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
    if (shown.drawn) draw_blank_rows(0, 0, shown.rows - 1, shown.columns - 1);
}

void select_display_page(uint8_t) {}

void set_cursor_position(uint8_t row, uint8_t column) {
    Display& shown = ready_display();
    terminal.direct_output_running = false;
    shown.cursor_row = row;
    shown.cursor_column = column;
    if (shown.drawn && !terminal.cursor_hidden) show_cursor();
}

void set_cursor_shape(uint16_t shape) {
    Display& shown = ready_display();
    shown.cursor_shape = shape;
    if (!shown.drawn) return;
    if ((shape & CURSOR_HIDDEN_BIT) == 0)
        show_cursor();
    else
        hide_cursor();
}

void scroll_window_up(uint8_t lines, uint8_t attribute, VideoWindow window) {
    Display& shown = ready_cells();
    if (window.bottom >= shown.rows) window.bottom = static_cast<uint8_t>(shown.rows - 1);
    if (window.right >= shown.columns) window.right = static_cast<uint8_t>(shown.columns - 1);
    if (window.top > window.bottom || window.left > window.right) return;
    int height = window.bottom - window.top + 1;
    int moved = lines == 0 || lines >= height ? 0 : height - lines;
    int width = window.right - window.left + 1;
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
    if (!shown.drawn) return;
    bool text_window = window.top == 0 && window.left == 0 && window.bottom == shown.rows - 2 &&
                       window.right == shown.columns - 1;
    if (moved == 0)
        draw_blank_rows(window.top, window.left, window.bottom, window.right);
    else if (text_window)
        draw_window_scroll(lines);
    else
        draw_rows(window.top, window.left, window.bottom, window.right);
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
        if (shown.drawn) draw_cell(at / shown.columns, at % shown.columns);
    }
}

void write_video_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    write_video_cells(cell, &character, 1, attribute);
}

}  // namespace platform
