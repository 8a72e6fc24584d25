// The standby delay command: shows or sets the delay time until standby of
// the Tandy 1400LT, held in two bytes of the BIOS data area.
#pragma once

#include "platform/compiler.h"

#include "runtime/string_area.h"

const int16_t MAX_ARGUMENTS = 2;
const uint16_t STANDBY_HOURS_OFFSET = 0x00C9;
const uint16_t STANDBY_MINUTES_OFFSET = 0x00C8;

// Splits the command tail (ended by CR) at commas into at most `most`
// arguments, each entry given empty and extended in place. The command's
// entries for start-up, run_command and clear_command_state, stand in
// runtime/frame/program_entries.h.
void split_arguments(const uint8_t* command_tail, int16_t& count, StringValue* arguments, int16_t most);
