// The BIOS video services of the PC, all through interrupt 10h.
#include "platform/bios_video.h"

#include "platform/dos/system_calls.h"
#include "platform/ports.h"

namespace {

DosVideoRegisters video_registers;

// Open Watcom expands in place only the functions marked inline.
inline uint8_t low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
inline uint8_t high(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
inline uint16_t word(uint8_t high_byte, uint8_t low_byte) { return static_cast<uint16_t>(high_byte << 8 | low_byte); }

// The registers come back through one block, which keeps the callers small;
// the result stays valid until the next call. The arguments stand in the
// order of the registers in which Open Watcom passes them (AX, DX, BX, CX),
// so they arrive where the interrupt takes them.
const DosVideoRegisters& video_call(uint16_t ax, uint16_t dx, uint16_t bx, uint16_t cx, uint16_t di) {
    dos_video_interrupt(ax, bx, cx, dx, di, &video_registers);
    return video_registers;
}

// Most services take nothing beyond AH, AL, CX and DX. Their one shared call
// passes those in registers, so that each caller stays a few bytes long.
const DosVideoRegisters& video(uint16_t ax, uint16_t dx = 0, uint16_t cx = 0) {
    return video_call(ax, dx, 0, cx, 0);
}

}  // namespace

namespace platform {

// An EGA or later changes BL from 10h to its memory size. A VGA answers
// function 1Bh with AL = 1Bh and fills 64 bytes at ES:DI. Without the
// Hercules extension function EFh changes nothing, and DL keeps FFh, the
// value the extension itself gives for a card that is no Hercules.
void probe_video(VideoProbe& probe) {
    const DosVideoRegisters& mode = video(0x0F00);
    probe.mode = static_cast<uint8_t>(low(mode.ax) & 0x7F);
    probe.columns = high(mode.ax);
    probe.page = high(mode.bx);
    probe.ega = low(video_call(0x1200, 0, 0x0010, 0, 0).bx) != 0x10;
    probe.vga = false;
    probe.rows = 25;
    if (probe.ega) {
        uint8_t state[64];
        probe.vga = low(video_call(0x1B00, 0, 0, 0, dos::near_offset(state)).ax) == 0x1B;
        probe.rows = static_cast<uint8_t>(low(video(0x1130).dx) + 1);
    }
    const DosVideoRegisters& hercules = video(0xEF00, 0xFFFF);
    probe.hercules = low(hercules.dx) != 0xFF;
    probe.hercules_dh = high(hercules.dx);
    const DosVideoRegisters& cursor = video(0x0300);
    probe.cursor.row = high(cursor.dx);
    probe.cursor.column = low(cursor.dx);
    probe.cursor.shape = cursor.cx;
}

void set_video_mode(uint8_t mode) { video(word(0x00, mode)); }

void select_display_page(uint8_t page) { video(word(0x05, page)); }

void set_cursor_position(uint8_t row, uint8_t column) { video(0x0200, word(row, column)); }

void set_cursor_shape(uint16_t shape) { video(0x0100, 0, shape); }

void scroll_window_up(uint8_t lines, uint8_t attribute, VideoWindow window) {
    video_call(word(0x06, lines), word(window.bottom, window.right), word(attribute, 0),
               word(window.top, window.left), 0);
}

// ES:DX the 17 registers.
void set_all_palette_registers(const uint8_t (&registers)[17]) { video(0x1002, dos::near_offset(registers)); }

void write_hercules_configuration(uint8_t value) { dos_write_port(HERCULES_CONFIGURATION_PORT, value); }

}  // namespace platform
