// The terminal behind the host display: what the display needs to know of
// it, the glyphs of code page 437 in its character set, and the terminfo
// calls. Shared by the host files only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// One screen cell's character in the terminal's character set: at most four
// bytes that the terminal shows in one column.
struct Glyph {
    uint8_t length;
    uint8_t bytes[4];
};

// Code page 437 as Unicode: the glyph of every byte, the control bytes
// included; byte 0 shows as a blank.
extern const uint16_t CP437_UNICODE[256];

// The glyph table for a codeset (as nl_langinfo names it): UTF-8 directly,
// any other through iconv with transliteration; where nothing fits, the box's
// lines and corners in ASCII and '?' for anything else.
void make_glyphs(Glyph (&table)[256], const char* codeset);

// What is known of the terminal at start.
struct TerminalSetup {
    const char* terminal_type;  // terminfo name; nullptr or unknown: a dumb terminal
    uint16_t rows;              // the terminal's size
    uint16_t columns;
    int16_t cursor_row;         // from 0; -1 when the terminal told no position
    int16_t cursor_column;
    const char* codeset;
    // A wrapper in the program's job (a script, "sh -c") lets the shell take
    // the terminal back at any moment: a Ctrl-Z stops the wrapper at once.
    bool wrapper_in_job;
};

// Lets the display draw on a terminal; without it the display only keeps
// its cells. Called once, before the first video service.
void attach_terminal(const TerminalSetup& setup);

// Finds out whether standard output is a terminal and, only then, its type,
// size, cursor and codeset, and attaches it.
void discover_terminal();

// SIGINT, SIGTERM, SIGHUP and SIGQUIT show the cursor again and leave the
// terminal as it was found before the program ends by them. SIGTSTP does the
// same before the program stops, and SIGCONT gives the program its terminal
// modes back and writes the line that waits for a key again.
void handle_terminal_signals();

// Turns the terminal's echo and line editing off while the program reads it;
// a read waits for at least the given number of bytes. False when the modes
// could not be changed.
bool change_terminal_modes(int descriptor, unsigned char minimum);
// Puts back the modes found by change_terminal_modes.
void put_terminal_modes_back();

// For signal handlers: the terminal modes as found, or the program's own
// again, while the program has them changed.
void restore_terminal_modes();
void reapply_terminal_modes();

// Whether the terminal at the descriptor may be written and its modes set
// without the program being stopped for it: it is not a terminal under job
// control, or the program is in its foreground. Safe in a signal handler.
bool in_foreground(int descriptor);

// What the display's services have changed since its last drawing, drawn
// from its cells and its cursor into the output buffer: every flush starts
// here.
void draw_display();

// A cell of the display as the screen last wrote it: character, attribute.
uint16_t display_cell(int row, int column);

// Direct console output is about to send a byte: the display puts the
// terminal's cursor where the BIOS cursor is, as the system's own output
// would find it.
void before_direct_output(uint8_t byte);

// The buffer's bytes are about to be written: until they are, a signal
// must put right what the terminal showed before and what it may show after.
void output_sending();
// Standard output has been written up to here: what the terminal now shows
// is what a signal must put right.
void output_flushed();

// Holds the program's stop, and the continue after a stop, from the moment
// the display starts work for the terminal until its bytes are written and
// the output flushed, so that a stop finds the terminal in the state that
// was sent to it. Nothing is held while the terminal is not drawn on.
void hold_stops();
void release_stops();

// The program ends: what the display changed on the terminal and did not put
// back itself (the scroll region, a hidden cursor) is undone with the last
// bytes of output.
void end_display();

// Appends bytes for standard output; a sequence is never split between two
// writes.
void append_output(const uint8_t* bytes, size_t count);
// For a signal that ends the program while a write waits for the terminal
// in the middle of a sequence: sends the rest of it. Safe in a signal
// handler.
void finish_sequence_in_flight();
// Adds the bytes that close the buffer, when it is about to be sent; there
// is room kept for them.
void append_closing(const char* bytes, size_t count);
constexpr size_t CLOSING_ROOM = 32;

// The terminal's own description for standard output's writes, opened not
// to block: a write never waits with a stop held.
void set_terminal_writer(int descriptor);

// Whether the bytes in the buffer hold more than text: screen control is
// written only while the program is in the terminal's foreground.
bool output_holds_screen_control();
// How often the program has been continued after a stop.
int times_continued();

// Terminfo, loaded once. A missing capability is nullptr, false or -1.
bool terminfo_load(const char* terminal_type);
const char* terminfo_string(const char* name);
bool terminfo_flag(const char* name);
int terminfo_number(const char* name);
// A capability with its parameters filled in.
const char* terminfo_format(const char* capability, int first, int second);

}  // namespace host
