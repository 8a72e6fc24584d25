/*
 * Answers the platform's services from one global state instead of a machine, so that the run time
 * can be driven and inspected inside a test process. A test prepares the state and starts the
 * program or a single step through run_step; the services then read and change the state's fields,
 * and many add a line to a log whose order can be checked. A service that ends the program jumps
 * back into run_step, which notes the end in the state. The display is kept the same way, as
 * arrays of cells with a log of their own. Nothing is cleared between steps unless reset is
 * called.
 */
#include "platform/double/platform_double.h"

#include <csetjmp>
#include <cstdio>

#include "platform/bios_data.h"
#include "platform/bios_video.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/video_memory.h"
// The run time's entries, through which the double ends a run or enters a
// handler, as the host's platform does.
#include "runtime/frame/program_entries.h"

namespace platform_double {

State state;

namespace {
// Where end() jumps back to. It is valid only while the run_step that filled it is still running,
// and a run_step inside another would overwrite it. It lies outside the state, so replacing the
// state does not disturb it.
std::jmp_buf program_end;
}

// A screen that the program has not written yet: dots in an attribute that
// the program never uses, so that every written cell stands out.
Video::Video() {
    for (int cell = 0; cell < VIDEO_ROWS * VIDEO_COLUMNS; ++cell) {
        characters[cell] = '.';
        attributes[cell] = 0x1F;
    }
}

// Rows lie one after another at the mode's width, not at a fixed 80: row 2 starts at cell 80 in an
// 80-column mode and at cell 40 in a 40-column one.
std::string Video::row(int row) const {
    return std::string(reinterpret_cast<const char*>(characters) + (row - 1) * columns, columns);
}

// Replaces the whole state, so the vector ledger forgets what it knew, both logs are empty and the
// display is back to its unwritten dots.
void reset() { state = State{}; }

bool run_step(const std::function<void()>& step) {
    state.ended = false;
    // The first return of setjmp is 0 and runs the step. A step that ends the program comes back
    // here with 1 through longjmp and skips the rest of its own code; what it did up to then is
    // kept, because it stands in the global state.
    if (setjmp(program_end) == 0) step();
    else state.ended = true;
    return state.ended;
}

void run_program() { run_step(start_program); }

std::string hex(unsigned value, int digits) {
    char text[8];
    // The digit count is a minimum: 5 with two digits gives 05, while 3B8h with two digits is
    // still written in full. The buffer holds seven digits and the NUL.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string vector_text(platform::InterruptVector vector) {
    return hex(vector.segment, 4) + ":" + hex(vector.offset, 4);
}

void log(std::string line) { state.log.push_back(std::move(line)); }

// Stands for the system's call of the critical-error handler.
void fail_device() {
    // Cleared before the handler is entered, so that one setting fails one access: the handler's
    // own BIOS data accesses succeed, and the flag does not stay set if the handler ends the run.
    // Without the run time's handler on vector 24h the access simply goes on.
    state.bios_data_fails = false;
    if (state.vectors[0x24] == platform::handler_vector(platform::RunTimeHandler::critical_error))
        critical_error_handler(state.bios_data_failure);
}

[[noreturn]] void end(uint8_t return_code) {
    state.return_code = return_code;
    std::longjmp(program_end, 1);
}

// Stands for the assembly entry of a handler: a frame of its own whose link
// is the frame of the interrupted code.
void enter_handler(platform::RunTimeHandler::Kind handler) {
    // The handler may stand on whichever of the 256 vectors; one that was never installed, or was
    // already replaced everywhere, is not entered.
    bool installed = false;
    for (const platform::InterruptVector& vector : state.vectors)
        installed = installed || vector == platform::handler_vector(handler);
    if (!installed) return;
    switch (handler) {
    case platform::RunTimeHandler::divide_fault: divide_fault_handler();
    case platform::RunTimeHandler::overflow_trap: overflow_trap_handler();
    case platform::RunTimeHandler::critical_error: critical_error_handler(state.bios_data_failure);
    // These entries reach no handler of the run time: they return or pass
    // their interrupt on.
    case platform::RunTimeHandler::arithmetic_entry:
    case platform::RunTimeHandler::coprocessor_fault: return;
    }
}

std::vector<std::string> machine_log() {
    std::vector<std::string> kept;
    // Only the start of a line is compared, so "read 200" and "write 200 5" drop out while
    // "restore sti" stays.
    for (const std::string& line : state.log)
        if (line.rfind("read ", 0) != 0 && line.rfind("write ", 0) != 0) kept.push_back(line);
    return kept;
}

}  // namespace platform_double

using platform_double::hex;
using platform_double::log;
using platform_double::state;
using platform_double::vector_text;

namespace platform {

using platform::Vector;

SystemVersion get_system_version() {
    log("version");
    return state.version;
}

const uint8_t* command_tail() { return reinterpret_cast<const uint8_t*>(state.command_tail.data()); }

const uint8_t* environment_block() {
    return state.has_environment ? state.environment.data() : nullptr;
}

uint16_t equipment_word() { return state.equipment_word; }

// Taking the status word also clears it, so a second call gives 0 until the test sets new faults.
uint16_t take_coprocessor_faults() {
    uint16_t status = state.coprocessor_faults;
    state.coprocessor_faults = 0;
    return status;
}

uint16_t device_information(uint8_t handle) {
    return handle == 1 ? state.output_information : state.input_information;
}

void write_standard_output(const uint8_t* bytes, uint16_t count) {
    state.output.append(reinterpret_cast<const char*>(bytes), count);
}

void direct_console_output(uint8_t byte) { state.output.push_back(static_cast<char>(byte)); }

uint8_t flush_and_read_key() {
    log("key");
    // An empty queue gives 0 at once instead of waiting, so a test that supplies too few keys does
    // not hang. Queued keys are not flushed; they count as typed after the flush.
    if (state.keys.empty()) return 0;
    auto key = static_cast<uint8_t>(state.keys[0]);
    state.keys.erase(0, 1);
    return key;
}

// The ledger as the interface has it: a vector is read the first time it is
// asked for, a set to the value it holds is no call, and each vector changed
// keeps the value first found on it. The log holds the calls made.
InterruptVector get_interrupt_vector(Vector::Kind kind) {
    uint8_t number = platform::VECTOR_NUMBERS[kind];
    if (!state.vectors_known[kind] && state.vectors_logged) log("get " + hex(number, 2));
    // Marked even while logging is off, so a vector first asked for then gives no "get" line
    // later. The value itself comes from the state each time, so a vector that a test stores
    // directly is seen.
    state.vectors_known[kind] = true;
    return state.vectors[number];
}

void set_interrupt_vector(Vector::Kind kind, InterruptVector vector) {
    uint8_t number = platform::VECTOR_NUMBERS[kind];
    // Asking first puts the "get" line of an unknown vector before its "set" line, and gives the
    // value to record below.
    InterruptVector replaced = get_interrupt_vector(kind);
    if (replaced == vector) return;
    // Filled at the first change only and not emptied by a restore, so later changes keep the
    // original value and a kind is listed once.
    if (!state.vectors_found[kind]) {
        state.vectors_found[kind] = replaced;
        state.vectors_changed.push_back(kind);
    }
    if (state.vectors_logged) log("set " + hex(number, 2) + " " + vector_text(vector));
    state.vectors[number] = vector;
}

void restore_interrupt_vector(Vector::Kind kind) {
    if (state.vectors_found[kind]) set_interrupt_vector(kind, *state.vectors_found[kind]);
}

void restore_interrupt_vectors() {
    // The last vector first changed goes back first. The list does not grow during the walk, since
    // each kind in it already has its found value; growth would invalidate the iterators.
    for (auto kind = state.vectors_changed.rbegin(); kind != state.vectors_changed.rend(); ++kind)
        restore_interrupt_vector(*kind);
}

// A made-up address, different for each handler. It is compared and logged but not jumped to:
// enter_handler picks the function by kind.
InterruptVector handler_vector(RunTimeHandler::Kind handler) {
    return {static_cast<uint16_t>(0x100 + static_cast<uint16_t>(handler)), 0xC0DE};
}

uint8_t get_break_checking() {
    log("get break");
    return state.break_checking;
}

void set_break_checking(uint8_t setting) {
    log("set break " + std::to_string(setting));
    state.break_checking = setting;
}

void shrink_memory_block() { log("shrink memory"); }
void disk_reset() { log("disk reset"); }
uint16_t get_extended_error() {
    log("extended error");
    return state.extended_error;
}

CodeAddress code_address(const void* point, const void* module_start) {
    if (state.location) return *state.location;
    // The halves of a 32-bit distance, not a real-mode segment: a point 12345h bytes past the
    // start gives segment 0001h and offset 2345h.
    auto distance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(point) -
                                          reinterpret_cast<uintptr_t>(module_start));
    return {static_cast<uint16_t>(distance >> 16), static_cast<uint16_t>(distance & 0xFFFF)};
}

void terminate_program(uint8_t return_code) {
    log("terminate");
    platform_double::end(return_code);
}

void terminate_old() {
    log("terminate old");
    // Interrupt 20h carries no return code, so the run counts as ended with 0.
    platform_double::end(0);
}

uint8_t read_bios_data_byte(uint16_t offset) {
    // Logged in decimal and before the failure, so offset C8h shows as "read 200" even when the
    // access fails. The log has the offset as passed; the lookup uses its low byte.
    log("read " + std::to_string(offset));
    if (state.bios_data_fails) platform_double::fail_device();
    return state.bios_data[offset & 0xFF];
}

void write_bios_data_byte(uint16_t offset, uint8_t value) {
    log("write " + std::to_string(offset) + " " + std::to_string(value));
    if (state.bios_data_fails) platform_double::fail_device();
    state.bios_data[offset & 0xFF] = value;
}

uint16_t read_low_memory_word(uint16_t offset) {
    // Low byte first: bytes 34h, 12h read as 1234h. The offset must leave room for the second
    // byte, so 5FEh is the highest.
    return static_cast<uint16_t>(state.low_memory[offset] | state.low_memory[offset + 1] << 8);
}

// Logged as the two bytes it stores.
void write_low_memory_word(uint16_t offset, uint16_t value) {
    // The value shifts down as the address goes up: 1234h at 0100h logs "low 0100 34", then "low
    // 0101 12".
    for (uint16_t at = offset; at != offset + 2; ++at, value = static_cast<uint16_t>(value >> 8)) {
        log("low " + hex(at, 4) + " " + hex(value & 0xFF, 2));
        state.low_memory[at] = static_cast<uint8_t>(value & 0xFF);
    }
}

uint8_t read_port(uint16_t port) { return port == INTERRUPT_MASK_PORT ? state.mask_register : 0xFF; }

void write_port(uint16_t port, uint8_t value) {
    log("port " + hex(port, 2) + " " + hex(value, 2));
    if (port == INTERRUPT_MASK_PORT) state.mask_register = value;
}

uint16_t disable_interrupts() {
    log("cli");
    bool was = state.interrupts_enabled;
    state.interrupts_enabled = false;
    // Gives the flag as it was before, so that pairs can nest: an inner call gives 0, its restore
    // leaves interrupts off, and only the outer restore turns them on.
    return was ? INTERRUPT_FLAG : 0;
}

void restore_interrupts(uint16_t flags) {
    bool enabled = (flags & INTERRUPT_FLAG) != 0;
    log(enabled ? "restore sti" : "restore cli");
    state.interrupts_enabled = enabled;
}

void enable_interrupts() {
    log("sti");
    state.interrupts_enabled = true;
}

}  // namespace platform

namespace {

void log_video(const std::string& entry) { state.video.log.push_back(entry); }

void store_cell(int cell, uint8_t character, uint8_t attribute) {
    // Cells outside the 50 rows of 80 are dropped without a trace, so callers may pass an index
    // past the display.
    if (cell < 0 || cell >= platform_double::VIDEO_ROWS * platform_double::VIDEO_COLUMNS) return;
    state.video.characters[cell] = character;
    state.video.attributes[cell] = attribute;
}

}  // namespace

namespace platform {

// As the BIOS answers: the VGA and the rows asked only of an EGA.
void probe_video(VideoProbe& probe) {
    const platform_double::Video& video = state.video;
    probe = {.mode = video.mode,
             .columns = video.columns,
             .page = video.page,
             .ega = video.ega,
             .vga = video.ega && video.vga,
             .rows = video.ega ? video.font_rows : uint8_t{25},
             .hercules = video.hercules,
             .hercules_dh = video.hercules_dh,
             .cursor = {video.cursor_row, video.cursor_column, video.cursor_shape}};
}

void set_video_mode(uint8_t mode) {
    log_video("mode " + std::to_string(mode));
    state.video.mode = mode;
    state.video.columns = mode <= 1 ? 40 : 80;
    state.video.page = 0;
    state.video.font_rows = 25;
    state.video.cursor_row = 0;
    state.video.cursor_column = 0;
    // Blanks the whole array, not just the cells the new mode shows, so no dots of the unwritten
    // screen remain.
    for (int cell = 0; cell < platform_double::VIDEO_ROWS * platform_double::VIDEO_COLUMNS; ++cell)
        store_cell(cell, ' ', 0x07);
}

void select_display_page(uint8_t page) {
    log_video("page " + std::to_string(page));
    state.video.page = page;
}

// Not logged, unlike the shape; a test reads the position from the state.
void set_cursor_position(uint8_t row, uint8_t column) {
    state.video.cursor_row = row;
    state.video.cursor_column = column;
}

void set_cursor_shape(uint16_t shape) {
    log_video("shape " + platform_double::hex(shape, 4));
    state.video.cursor_shape = shape;
}

void scroll_window_up(uint8_t lines, uint8_t attribute, VideoWindow window) {
    std::string entry = lines == 0 ? "clear" : "scroll " + std::to_string(lines);
    for (uint8_t edge : {window.top, window.left, window.bottom, window.right}) {
        entry += ' ';
        entry += std::to_string(edge);
    }
    log_video(entry);
    int height = window.bottom - window.top + 1;
    // Rows that keep text. A window from row 5 to 14 scrolled by 3 has height 10 and moves 7: rows
    // 5 to 11 take rows 8 to 14, and rows 12 to 14 become blank. Zero lines, or as many as the
    // height, clear it all.
    int moved = lines == 0 || lines >= height ? 0 : height - lines;
    int columns = state.video.columns;
    // Top to bottom, because each row is copied from one further down that must not have been
    // overwritten yet.
    for (int row = window.top; row <= window.bottom; ++row) {
        int offset = row - window.top;
        for (int column = window.left; column <= window.right; ++column) {
            int cell = row * columns + column;
            if (offset < moved) {
                int from = cell + lines * columns;
                store_cell(cell, state.video.characters[from], state.video.attributes[from]);
            } else {
                store_cell(cell, ' ', attribute);
            }
        }
    }
}

void set_all_palette_registers(const uint8_t (&registers)[17]) {
    std::string entry = "palette";
    for (uint8_t value : registers) {
        entry += ' ';
        entry += platform_double::hex(value, 2);
    }
    log_video(entry);
}

void write_hercules_configuration(uint8_t value) { log_video("hercules " + std::to_string(value)); }

void select_video_memory(uint16_t segment, bool wait_for_retrace) {
    // Only recorded: cell writes go to the same arrays whatever the segment.
    state.video.segment = segment;
    state.video.wait_for_retrace = wait_for_retrace;
}

void write_video_cell(uint16_t cell, uint8_t character, uint8_t attribute) {
    store_cell(cell, character, attribute);
}

void write_video_cells(uint16_t cell, const uint8_t* characters, uint8_t count, uint8_t attribute) {
    // Counts calls, not cells, so a test can tell a run written in one go from single cells.
    ++state.video.block_writes;
    for (uint8_t index = 0; index < count; ++index) store_cell(cell + index, characters[index], attribute);
}

// The string area, as large as the host build's.
MemoryArea string_area_memory() {
    // One area for the whole process, outside the state: each call gives the same bytes, and reset
    // does not clear them.
    static uint8_t memory[65535];
    return {memory, sizeof memory};
}

}  // namespace platform
