// VIDEO action...: prepares the display and records it, the actions taken in
// order:
//   mode N      sets video mode N (interrupt 10h function 00h)
//   lines350    selects 350 scan lines on a VGA for the next mode set
//   font8       loads the 8x8 font: 43 rows on an EGA, 50 on a VGA (43 after
//               lines350)
//   fill        fills every cell with a pattern in attribute 1Eh
//   scramble    loads palette registers that no text mode uses
//   cursor R C  puts the cursor on row R, column C (from 0)
//   dump FILE   writes the display to FILE: mode, columns, rows, cursor row,
//               cursor column, cursor shape (2 bytes, low byte first), the
//               BIOS bytes 0040:00C9 and 0040:00C8, the rows that interrupt
//               10h function 11h/30h gives, the 17 palette registers as a
//               VGA reads them back (EEh each elsewhere), then the cells,
//               character and attribute, rows times columns
// The dump reads the BIOS data area and video memory directly, not through
// the program's video services; rows are those of the BIOS data area, which
// DOSBox's EGA keeps right while its function 11h/30h always says 25.
#include "runtime/frame/run_time_error.h"
#include "tests/dos/tool.h"

namespace {

constexpr uint16_t BIOS = 0x0040;

uint8_t bios_byte(uint16_t offset) { return dos::far_read_byte(BIOS, offset); }
uint8_t mode() { return bios_byte(0x49); }
uint8_t columns() { return bios_byte(0x4A); }
// Only an EGA or a VGA keeps the row count, less one, at 0040:0084.
uint8_t rows() { return bios_byte(0x84) == 0 ? 25 : static_cast<uint8_t>(bios_byte(0x84) + 1); }
uint16_t video_segment() { return mode() == 7 ? 0xB000 : 0xB800; }

void fill() {
    uint16_t cells = static_cast<uint16_t>(rows() * columns());
    for (uint16_t cell = 0; cell < cells; ++cell) {
        auto character = static_cast<uint8_t>('a' + (cell / columns()) % 26);
        dos::far_write_word(video_segment(), static_cast<uint16_t>(cell * 2),
                            static_cast<uint16_t>(0x1E00 | character));
    }
}

constexpr uint16_t HEADER = 10 + 17;
uint8_t dump_bytes[HEADER + 50 * 80 * 2];

void dump(const char* name) {
    uint16_t shape = dos::far_read_word(BIOS, 0x60);
    auto font_rows = static_cast<uint8_t>((dos::video_call(0x1130).dx & 0xFF) + 1);
    uint8_t header[10] = {mode(), columns(), rows(), bios_byte(0x51), bios_byte(0x50),
                              static_cast<uint8_t>(shape & 0xFF), static_cast<uint8_t>(shape >> 8),
                              bios_byte(0xC9), bios_byte(0xC8), font_rows};
    for (uint16_t index = 0; index < 10; ++index) dump_bytes[index] = header[index];
    uint8_t* palette = dump_bytes + 10;
    for (uint16_t index = 0; index < 17; ++index) palette[index] = 0xEE;
    dos::video_call(0x1009, 0, 0, dos::near_offset(palette));
    auto size = static_cast<uint16_t>(rows() * columns() * 2);
    for (uint16_t offset = 0; offset < size; ++offset)
        dump_bytes[HEADER + offset] = dos::far_read_byte(video_segment(), offset);
    tool::write_file(name, dump_bytes, static_cast<uint16_t>(HEADER + size));
}

}  // namespace

void start_program() {
    tool::Words words;
    while (const char* action = words.next()) {
        if (tool::same(action, "mode")) {
            dos::video_call(tool::number(words.next()));
        } else if (tool::same(action, "lines350")) {
            dos::video_call(0x1201, 0x0030);
        } else if (tool::same(action, "font8")) {
            dos::video_call(0x1112);
        } else if (tool::same(action, "fill")) {
            fill();
        } else if (tool::same(action, "scramble")) {
            static const uint8_t registers[17] = {0x3F, 0x3E, 0x3D, 0x3C, 0x3B, 0x3A, 0x39, 0x38, 0x07,
                                                  0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x10, 0x11};
            dos::video_call(0x1002, 0, 0, dos::near_offset(registers));
        } else if (tool::same(action, "cursor")) {
            uint16_t row = tool::number(words.next());
            uint16_t column = tool::number(words.next());
            dos::video_call(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | column));
        } else if (tool::same(action, "dump")) {
            dump(words.next());
        } else {
            dos::terminate(1);
        }
    }
    dos::terminate(0);
}
