// Text video memory, written a cell (character and attribute as one word) at
// a time.
#include "platform/video_memory.h"

#include "platform/dos/system_calls.h"

namespace {

// Until select_video_memory is called, cells go to segment B800h without a retrace wait.
uint16_t video_segment = 0xB800;
bool retrace_wait;

}  // namespace

namespace platform {

void select_video_memory(uint16_t segment, bool wait_for_retrace) {
    video_segment = segment;
    retrace_wait = wait_for_retrace;
}

void write_video_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    // Each cell is two bytes: cell 81, the second column of the second 80-column row, lies at
    // offset 162.
    uint16_t offset = static_cast<uint16_t>(cell * 2);
    // Stored low byte first, the character precedes its attribute: 'A' in 07h makes 0741h.
    uint16_t value = static_cast<uint16_t>(attribute << 8 | character);
    if (retrace_wait)
        dos_write_word_in_retrace(video_segment, offset, value);
    else
        dos::far_write_word(video_segment, offset, value);
}

void write_video_cells(uint16_t cell, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    for (const uint8_t* end = characters + count; characters != end; ++characters, ++cell)
        write_video_cell(cell, *characters, attribute);
}

}  // namespace platform
