// Text video memory: two bytes a cell, character then attribute, row after
// row, at segment 0xB800 in the colour text modes and 0xB000 in the
// monochrome mode. A cell is given by its number, row times the columns of
// the mode plus column, both from 0.
#pragma once

#include "platform/compiler.h"

namespace platform {

// Chooses the segment, and whether each write waits for the horizontal
// retrace (a colour graphics adapter needs it to keep the screen calm).
void select_video_memory(uint16_t segment, bool wait_for_retrace);

void write_video_cell(uint16_t cell, uint8_t character, uint8_t attribute);

// The cells from the given one on, one for each character, all with the
// same attribute.
void write_video_cells(uint16_t cell, const uint8_t* characters, uint8_t count, uint8_t attribute);

}  // namespace platform
