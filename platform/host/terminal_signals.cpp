// What the display writes when a signal comes: the sequences that give the
// terminal back as it was found, and take it again after a stop, made for
// what the terminal has been sent; the handlers that write them; the stops
// held while the display works; and the end, which undoes what the display
// changed.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include "platform/host/display.h"
#include "platform/host/host.h"
#include "platform/host/terminal.h"

namespace host::video {

// As the terminal has been sent them.
constinit TerminalChanges changes_sent{};
// Every change that the bytes in the buffer make at some point, also one
// that a later byte of theirs undoes: a write cut short may stop anywhere
// between.
constinit TerminalChanges changes_buffered{};

// Set by a signal that has put the terminal back while the program goes on:
// the shell may have written on it meanwhile.
constinit volatile sig_atomic_t terminal_taken_back = 0;

namespace {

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

// Stops and continues, held while the display works for the terminal.
constinit bool stops_held = false;

// Set when the program goes on after a stop.
constinit volatile sig_atomic_t continued = 0;
// Counts every continue, for a stop that the program asks for itself.
constinit volatile sig_atomic_t continues = 0;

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
    continues = continues + 1;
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

}  // namespace host::video

namespace host {

using namespace video;

void put_terminal_back() {
    const SignalSequences& made = signal_sequences[sequences_made];
    if (in_foreground(1)) {
        finish_sequence_in_flight();
        if (made.restore_length != 0) write_all(1, made.restore, made.restore_length);
    }
    restore_terminal_modes();
}

void handle_terminal_signals() {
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

// A signal in the middle of a write undoes both what the terminal had and
// what the bytes on their way change; undoing a change that was not made
// does no harm.
void output_sending() {
    if (!display.drawn) return;
    if (terminal.taken_back_anytime && terminal.cursor_hidden && terminal.capability.cursor_normal != nullptr) {
        char bytes[CLOSING_ROOM];
        size_t length = without_padding(terminal.capability.cursor_normal, bytes, sizeof bytes);
        append_closing(bytes, length);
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

int times_continued() { return continues; }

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
    draw_display();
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
