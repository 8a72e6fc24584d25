// The PC BIOS video services (interrupt 10h) that the screen relies on. Rows
// and columns are counted from 0 here, as the BIOS counts them.
#pragma once

#include "platform/compiler.h"

namespace platform {

// Function 0Fh: the current video mode, its column count and the active
// display page.
struct VideoMode {
    uint8_t mode;  // 0 to 3 colour text, 7 monochrome text, others graphics
    uint8_t columns;
    uint8_t page;
    uint8_t unused;  // four bytes in all, which come back in registers
};
VideoMode get_video_mode();

// Function 00h: sets a video mode, which clears the screen.
void set_video_mode(uint8_t mode);

// Function 05h.
void select_display_page(uint8_t page);

// The two tests below give a byte, nonzero for yes, which a caller tests as
// it stands; a bool would be made 0 or 1 again at each call.

// Function 12h with BL = 10h: nonzero when an EGA or a later adapter
// answers.
uint8_t get_ega_information();

// Function 1Bh: nonzero when a VGA answers.
uint8_t get_functionality_information();

// Function 11h subfunction 30h: the number of rows on the screen (DL + 1).
// Only an EGA or a VGA gives it.
uint8_t get_font_rows();

// Function 03h for page 0.
struct CursorInformation {
    uint8_t row;
    uint8_t column;
    uint16_t shape;  // start line in the high byte, end line in the low byte
};
CursorInformation get_cursor_position();

// Function 02h for page 0.
void set_cursor_position(uint8_t row, uint8_t column);

// Function 01h. Bit 13 set (start line 0x20 and above) hides the cursor.
const uint16_t CURSOR_HIDDEN_BIT = 0x2000;
void set_cursor_shape(uint16_t shape);

// Function 06h: moves the window's rows up by the given count, blanking the
// rows that come free with the attribute; a count of 0 clears the window.
struct VideoWindow {
    uint8_t top;
    uint8_t left;
    uint8_t bottom;
    uint8_t right;
};
void scroll_window_up(uint8_t lines, uint8_t attribute, VideoWindow window);

// Function 10h subfunction 02h: the 16 palette registers, then the overscan
// register.
void set_all_palette_registers(const uint8_t (&registers)[17]);

// Function EFh: the BIOS extension of a Hercules card.
struct HerculesInformation {
    bool present;
    uint8_t dh;
};
HerculesInformation get_hercules_information();

// The Hercules configuration port, 0x3BF.
void write_hercules_configuration(uint8_t value);

}  // namespace platform
