// The PC BIOS video services (interrupt 10h) that the screen relies on. Rows
// and columns are counted from 0 here, as the BIOS counts them.
#pragma once

#include "platform/compiler.h"

namespace platform {

// Function 03h for page 0.
struct CursorInformation {
    uint8_t row;
    uint8_t column;
    uint16_t shape;  // start line in the high byte, end line in the low byte
};

// What the screen's start-up asks of the BIOS, in one probe, in this order.
struct VideoProbe {
    // Function 0Fh: the current video mode, its column count and the active
    // display page.
    uint8_t mode;  // 0 to 3 colour text, 7 monochrome text, others graphics
    uint8_t columns;
    uint8_t page;
    // Function 12h with BL = 10h: an EGA or a later adapter answers.
    bool ega;
    // Asked only of an EGA, else false and 25: function 1Bh, a VGA answers;
    // function 11h subfunction 30h, the number of rows on the screen (DL + 1).
    bool vga;
    uint8_t rows;
    // Function EFh: the BIOS extension of a Hercules card answers, and the
    // DH it gives.
    bool hercules;
    uint8_t hercules_dh;
    CursorInformation cursor;
};
void probe_video(VideoProbe& probe);

// Function 00h: sets a video mode, which clears the screen.
void set_video_mode(uint8_t mode);

// Function 05h.
void select_display_page(uint8_t page);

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

// The Hercules configuration port, 0x3BF.
void write_hercules_configuration(uint8_t value);

}  // namespace platform
