#include "runtime/console/screen.h"

#include "platform/bios_video.h"
#include "platform/dos_services.h"
#include "platform/video_memory.h"
#include "runtime/clear_object.h"
#include "runtime/console/control_codes.h"

ScreenState screen;

namespace {

const uint8_t CURSOR_RIGHT = 0x1C;
const uint8_t CURSOR_LEFT = 0x1D;
const uint8_t CURSOR_UP = 0x1E;
const uint8_t CURSOR_DOWN = 0x1F;

const uint16_t HIDDEN_CURSOR_SHAPE = 0x2707;
const uint8_t MONOCHROME_MODE = 7;
const uint16_t COLOUR_SEGMENT = 0xB800;
const uint16_t MONOCHROME_SEGMENT = 0xB000;
static_assert((TAB_WIDTH & (TAB_WIDTH - 1)) == 0, "tab columns are found with a mask");

// The palette registers that a mode set loads on an EGA or a VGA.
const uint8_t COLOUR_PALETTE[17] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                        0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x00};
const uint8_t MONOCHROME_PALETTE[17] = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x10,
                                            0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x00};

inline uint8_t window_bottom() { return static_cast<uint8_t>(screen.screen_rows - 1); }

uint16_t cell_number() {
    return static_cast<uint16_t>((screen.cursor_row - 1) * screen.line_width + screen.cursor_column - 1);
}

// Moves rows 1 to R - 1 up by the count, or clears them for a count of 0.
void scroll_text_window(uint8_t lines) {
    platform::VideoWindow window;
    window.top = 0;
    window.left = 0;
    window.bottom = static_cast<uint8_t>(window_bottom() - 1);
    window.right = static_cast<uint8_t>(screen.line_width - 1);
    platform::scroll_window_up(lines, TEXT_ATTRIBUTE, window);
}

// The once-only steps of the first output that writes a cell or places the
// cursor.
void use_screen() {
    if (screen.screen_used) return;
    screen.screen_used = true;
    if (screen.mode_needed) {
        platform::set_video_mode(screen.text_mode);
        platform::select_display_page(0);
    }
    if (screen.scroll_pending) {
        screen.scroll_pending = false;
        scroll_text_window(1);
    }
    if (screen.palette_needed)
        platform::set_all_palette_registers(screen.text_mode == MONOCHROME_MODE ? MONOCHROME_PALETTE
                                                                                : COLOUR_PALETTE);
    platform::set_cursor_shape(HIDDEN_CURSOR_SHAPE);
}

// The BIOS cursor to the tracked position.
void move_screen_cursor() {
    platform::set_cursor_position(static_cast<uint8_t>(screen.cursor_row - 1),
                                  static_cast<uint8_t>(screen.cursor_column - 1));
}

inline void place_cursor() {
    use_screen();
    move_screen_cursor();
}

// The cursor to column 1 of the next row of the text window, or to that of
// its bottom row from row R; true when it stands on the bottom row already,
// from which a line end scrolls.
bool next_row() {
    screen.cursor_column = 1;
    if (screen.cursor_row == screen.screen_rows) screen.cursor_row = window_bottom();
    if (screen.cursor_row == window_bottom()) return true;
    ++screen.cursor_row;
    return false;
}

void line_end() {
    if (!next_row()) return;
    use_screen();
    scroll_text_window(1);
}

// The wrap is deferred: a full row keeps the cursor after its last column
// until a further character needs the next row.
void show_character(uint8_t byte) {
    if (screen.cursor_column > screen.line_width) line_end();
    use_screen();
    platform::write_video_cell(cell_number(), byte, TEXT_ATTRIBUTE);
    ++screen.cursor_column;
}

// The cursor's row is one of the text window with a row of it below, or above.
inline bool window_row_below() { return screen.cursor_row < window_bottom(); }
inline bool window_row_above() { return screen.cursor_row > 1 && screen.cursor_row <= window_bottom(); }

inline void cursor_right() {
    if (screen.cursor_column < screen.line_width) {
        ++screen.cursor_column;
    } else if (window_row_below()) {
        ++screen.cursor_row;
        screen.cursor_column = 1;
    }
}

inline void cursor_left() {
    if (screen.cursor_column > 1) {
        --screen.cursor_column;
    } else if (window_row_above()) {
        --screen.cursor_row;
        screen.cursor_column = screen.line_width;
    }
}

inline void cursor_up() {
    if (window_row_above()) --screen.cursor_row;
}

inline void cursor_down() {
    if (window_row_below()) ++screen.cursor_row;
}

// The BIOS text mode with the given columns, keeping the display's colour
// setting: modes 0 and 2 have the colour burst off.
inline uint8_t text_mode_for(uint8_t mode, uint8_t columns) {
    if (mode == MONOCHROME_MODE) return MONOCHROME_MODE;
    uint8_t text_mode = columns == 40 ? 0 : 2;
    if (mode != 0 && mode != 2) ++text_mode;
    return text_mode;
}

// A text item that holds no control code and ends on the current row. The
// cursor's column is at most W + 1, so the room is never negative.
inline bool writes_as_block(const uint8_t* bytes, uint16_t count) {
    if (count == 0 || count > static_cast<uint8_t>(screen.line_width + 1 - screen.cursor_column)) return false;
    for (const uint8_t* end = bytes + count; bytes != end; ++bytes)
        if (*bytes < BLANK) return false;
    return true;
}

}  // namespace

void screen_start() {
    platform::VideoProbe found;
    platform::probe_video(found);
    bool monochrome = found.mode == MONOCHROME_MODE;
    uint8_t columns = found.columns == 40 ? 40 : 80;
    clear_object(screen);
    screen.line_width = columns;

    // Of the rows that the BIOS gives, 25, 43 on an EGA or a VGA and 50 on a
    // VGA are accepted.
    uint8_t rows = 25;
    if (found.rows == 43 || (found.rows == 50 && found.vga)) rows = found.rows;
    screen.screen_rows = rows;
    screen.palette_needed = found.ega;
    screen.text_mode = text_mode_for(found.mode, columns);
    platform::select_video_memory(monochrome ? MONOCHROME_SEGMENT : COLOUR_SEGMENT, !found.ega && !monochrome);
    if (found.hercules && !(monochrome && found.hercules_dh != 0)) platform::write_hercules_configuration(1);

    screen.saved_cursor_shape = found.cursor.shape;
    screen.cursor_row = 1;
    screen.cursor_column = 1;
    if (found.mode == screen.text_mode && found.columns == columns && found.page == 0 && found.rows == rows) {
        screen.cursor_row = found.cursor.row < rows ? static_cast<uint8_t>(found.cursor.row + 1) : rows;
        screen.cursor_column =
            found.cursor.column < columns ? static_cast<uint8_t>(found.cursor.column + 1) : columns;
    } else {
        screen.mode_needed = true;
    }
    if (screen.cursor_row == rows) {
        screen.cursor_row = window_bottom();
        screen.scroll_pending = true;
    }
}

void screen_end() {
    if (!screen.screen_used) return;
    move_screen_cursor();
    platform::set_cursor_shape(screen.saved_cursor_shape);
}

void screen_write_byte(uint8_t byte) {
    switch (byte) {
    case BEL:
        platform::direct_console_output(BEL);
        return;
    case TAB:
        do show_character(BLANK);
        while (((screen.cursor_column - 1) & (TAB_WIDTH - 1)) != 0);
        break;
    case LF:
    case CR:
        line_end();
        break;
    case VT:
        screen.cursor_row = 1;
        screen.cursor_column = 1;
        break;
    case FF:
        use_screen();
        scroll_text_window(0);
        screen.cursor_row = 1;
        screen.cursor_column = 1;
        break;
    case CURSOR_RIGHT:
        cursor_right();
        break;
    case CURSOR_LEFT:
        cursor_left();
        break;
    case CURSOR_UP:
        cursor_up();
        break;
    case CURSOR_DOWN:
        cursor_down();
        break;
    default:
        show_character(byte);
        return;
    }
    place_cursor();
}

void screen_write_text(const uint8_t* bytes, uint16_t count) {
    if (!writes_as_block(bytes, count)) {
        for (const uint8_t* end = bytes + count; bytes != end; ++bytes) screen_write_byte(*bytes);
        return;
    }
    use_screen();
    platform::write_video_cells(cell_number(), bytes, static_cast<uint8_t>(count), TEXT_ATTRIBUTE);
    screen.cursor_column = static_cast<uint8_t>(screen.cursor_column + count);
}

void screen_follow_line_end() { next_row(); }
