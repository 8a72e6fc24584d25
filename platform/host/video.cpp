// Until the terminal renderer lands, the host display is a teletype: cells
// go out in the order written, and each scroll of the text window is a line
// end.
#include "platform/bios_video.h"
#include "platform/dos_services.h"
#include "platform/video_memory.h"

namespace platform {

VideoMode get_video_mode() { return {3, 80, 0}; }
void set_video_mode(uint8_t) {}
void select_display_page(uint8_t) {}
bool get_ega_information() { return true; }
bool get_functionality_information() { return true; }
uint8_t get_font_rows() { return 25; }
CursorInformation get_cursor_position() { return {23, 0, 0x0607}; }
void set_cursor_position(uint8_t, uint8_t) {}
void set_cursor_shape(uint16_t) {}

void scroll_window_up(uint8_t lines, uint8_t, VideoWindow) {
    static const uint8_t line_end[2] = {0x0D, 0x0A};
    if (lines != 0) write_standard_output(line_end, 2);
}

void set_all_palette_registers(const uint8_t (&)[17]) {}
HerculesInformation get_hercules_information() { return {false, 0}; }
void write_hercules_configuration(uint8_t) {}
void select_video_memory(uint16_t, bool) {}
void write_video_cell(uint16_t, uint8_t character, uint8_t) { write_standard_output(&character, 1); }

void write_video_cells(uint16_t, const uint8_t* characters, uint8_t count, uint8_t) {
    write_standard_output(characters, count);
}

}  // namespace platform
