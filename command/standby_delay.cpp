/*
 * Takes the command tail of one run and either shows the standby delay, sets it, or prints the
 * help screen. run_command drives it: split_arguments fills the shared command object, the first
 * argument is tested for the help letter, then both arguments become numbers that are
 * range-checked before a byte is written. Every path leaves through end_program, so control never
 * falls from one outcome into the next.
 */
#include "command/standby_delay.h"

#include "platform/bios_data.h"
#include "runtime/clear_object.h"
#include "runtime/console/console.h"
#include "runtime/console/control_codes.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/program_entries.h"
#include "runtime/letter_case.h"
#include "runtime/numbers/argument_number.h"
#include "runtime/run_time_error.h"

namespace {

const uint8_t COMMA = 0x2C;

const uint16_t BOX_WIDTH = 68;
const int16_t DOUBLE_VERTICAL = 186;
const int16_t DOUBLE_TOP_RIGHT = 187;
const int16_t DOUBLE_BOTTOM_RIGHT = 188;
const int16_t DOUBLE_BOTTOM_LEFT = 200;
const int16_t DOUBLE_TOP_LEFT = 201;
const int16_t DOUBLE_HORIZONTAL = 205;

// Each exactly 68 characters wide; the blank line is made as a run of
// blanks.
const uint8_t HELP_LINE_COUNT = 6;
const char* const HELP_LINES[HELP_LINE_COUNT] = {
    "Tandy 1400LT utility to set delay time until standby. Version 1.0   ",
    "Free software by the LAPDOZER developers; it comes with no warranty.",
    nullptr,
    "Usage: LAPDOZER               ... returns current delay time.       ",
    "       LAPDOZER hours,minutes ... reset delay time.                 ",
    "       LAPDOZER h             ... this help screen.                 ",
};

// The command logic's variables.
struct CommandState {
    StringValue arguments[MAX_ARGUMENTS];
    int16_t argument_count;
    int16_t hours;
    int16_t minutes;
};
CommandState command;

// A line of the box between its side bytes: a text line, or without a text
// a run of one byte (the double line of a border, or blanks).
void print_box_line(int16_t left, const char* text, int16_t run, int16_t right) {
    void* caller = enter_procedure(LAPDOZER_FRAME_ADDRESS());
    print_text(char_string(left));
    // The length is given, not measured: a help line shorter than BOX_WIDTH would be read past its
    // end, a longer one cut.
    print_text(text != nullptr ? string_value(reinterpret_cast<const uint8_t*>(text), BOX_WIDTH)
                               : repeat_char_string(BOX_WIDTH, run));
    print_text_line(char_string(right));
    leave_procedure(caller);
}

LAPDOZER_NO_RETURN inline void print_help_screen() {
    // The returned caller is dropped, since a function that ends the program never reaches
    // leave_procedure.
    enter_procedure(LAPDOZER_FRAME_ADDRESS());
    print_text_line(empty_string());
    print_box_line(DOUBLE_TOP_LEFT, nullptr, DOUBLE_HORIZONTAL, DOUBLE_TOP_RIGHT);
    // The null entry makes print_box_line use the run of BLANK; for the other entries that
    // argument is ignored.
    for (uint8_t index = 0; index < HELP_LINE_COUNT; ++index)
        print_box_line(DOUBLE_VERTICAL, HELP_LINES[index], BLANK, DOUBLE_VERTICAL);
    print_box_line(DOUBLE_BOTTOM_LEFT, nullptr, DOUBLE_HORIZONTAL, DOUBLE_BOTTOM_RIGHT);
    end_program();
}

// Prints the delay that the BIOS bytes hold now.
LAPDOZER_NO_RETURN inline void print_delay(StringValue opening) {
    enter_procedure(LAPDOZER_FRAME_ADDRESS());
    print_text(opening);
    // Both bytes are read here, so after a set the line shows what was stored. The literals have
    // no blanks beside the numbers because print_integer supplies them.
    print_integer(platform::read_bios_data_byte(STANDBY_HOURS_OFFSET));
    print_text(literal("hour(s),"));
    print_integer(platform::read_bios_data_byte(STANDBY_MINUTES_OFFSET));
    print_text_line(literal("minute(s)."));
    end_program();
}

}  // namespace

// Must run before run_command, because split_arguments appends to the entries without emptying
// them first.
void clear_command_state() {
    // All bytes 0: every count 0 and every argument the empty string.
    clear_object(command);
}

// Only blanks before the first argument are skipped; later ones become part of an argument. An
// entry is taken at the first byte after a comma, so empty items take none: "1,,30" gives "1" and
// "30".
void split_arguments(const uint8_t* command_tail, int16_t& count, StringValue* list, int16_t most) {
    void* caller = enter_procedure(LAPDOZER_FRAME_ADDRESS());
    count = 0;
    StringValue* argument = nullptr;  // the one being extended, none after a comma
    const uint8_t* tail = command_tail;
    while (*tail == BLANK) ++tail;
    for (; *tail != CR && *tail != NUL; ++tail) {
        uint8_t byte = upper_case(*tail);
        if (byte == COMMA) {
            argument = nullptr;
            continue;
        }
        if (argument == nullptr) {
            // Stops at the first byte of an argument too many, so count never passes most:
            // "1,30,5" keeps "1" and "30".
            if (count == most) break;
            argument = &list[count++];
        }
        append_byte(*argument, byte);
    }
    leave_procedure(caller);
}

void run_command(const uint8_t* command_tail) {
    enter_procedure(LAPDOZER_FRAME_ADDRESS());
    split_arguments(command_tail, command.argument_count, command.arguments, MAX_ARGUMENTS);
    // split_arguments has turned a to z into A to Z.
    StringValue first = command.arguments[0];
    if (first.length == 1 && first[0] == 'H') print_help_screen();

    command.hours = argument_number(command.arguments[0]);
    command.minutes = argument_number(command.arguments[1]);
    // Both limits are tested before the writes, so a refused value leaves both stored bytes as
    // they were.
    if (command.hours > 24) {
        print_text_line(literal("Hours must be 24 or less!"));
        end_program();
    }
    if (command.minutes > 59) {
        print_text_line(literal("Minutes must be 59 or less!"));
        end_program();
    }
    // A typed "0,0" comes here just as a run without arguments does, and writes nothing.
    if (command.hours == 0 && command.minutes == 0) print_delay(literal("Delay time until standby, set at"));

    // Both bytes are written before print_delay reads them back, as the platform layer may hold a
    // write until the pair is whole. "1,30" puts 1 at 0xC9 and 30 at 0xC8.
    platform::write_bios_data_byte(STANDBY_HOURS_OFFSET, static_cast<uint8_t>(command.hours & 0xFF));
    platform::write_bios_data_byte(STANDBY_MINUTES_OFFSET, static_cast<uint8_t>(command.minutes & 0xFF));
    print_delay(literal("Delay time until standby, reset to"));
}
