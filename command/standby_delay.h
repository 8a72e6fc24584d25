// The standby delay command: shows or sets the delay time until standby of
// the Tandy 1400LT, held in two bytes of the BIOS data area.
#pragma once

#include "platform/compiler.h"

#include "runtime/frame/string_area.h"

const int16_t MAX_ARGUMENTS = 2;
const uint16_t STANDBY_HOURS_OFFSET = 0x00C9;
const uint16_t STANDBY_MINUTES_OFFSET = 0x00C8;

// The command tail's location, recorded by start-up: the bytes typed after
// the program name, ended by CR.
extern const uint8_t* command_tail_location;

// Splits the command tail at commas into at most `most` arguments, each
// entry given empty and extended in place.
void split_arguments(int16_t& count, StringValue* arguments, int16_t most);

// The program's main routine; every path ends the program.
LAPDOZER_NO_RETURN void run_command();

// Gives the command logic's variables their start values.
void clear_command_state();
