#include "runtime/console/console.h"

#include "platform/dos_services.h"
#include "runtime/console/control_codes.h"
#include "runtime/console/screen.h"
#include "runtime/run_time_error.h"

ConsoleState console;

namespace {

// The bytes go out from where they stand, with no copy: a run of bytes of
// text in one write of the system, each other byte in one of its own. The
// stream gets the same bytes as with a write for each, and a failing write
// fails inside the same output call.
inline void write_stream(const uint8_t* bytes, uint16_t count) { platform::write_standard_output(bytes, count); }

// A byte that the stream treats apart: the codes at CR or below.
inline void stream_write_code(const uint8_t& byte) {
    static const uint8_t LINE_END[] = {CR, LF};
    switch (byte) {
    case NUL:
        return;
    case CR:
    case LF:
        write_stream(LINE_END, sizeof LINE_END);
        console.stream_column = 1;
        return;
    case VT:
    case FF:
        console.stream_column = 1;
        break;
    case TAB:
        console.stream_column = static_cast<uint8_t>(((console.stream_column + 8) & ~7) + 1);
        break;
    default:
        ++console.stream_column;
    }
    write_stream(&byte, 1);
}

// The byte output: to the stream when it is redirected, else to the screen.
void write_bytes(const uint8_t* bytes, uint16_t count) {
    if (!console.output_redirected) {
        screen_write_text(bytes, count);
        return;
    }
    const uint8_t* end = bytes + count;
    while (bytes != end) {
        const uint8_t* text_end = bytes;
        while (text_end != end && *text_end > CR) ++text_end;
        if (text_end == bytes) {
            stream_write_code(*bytes++);
            continue;
        }
        uint16_t length = static_cast<uint16_t>(text_end - bytes);
        console.stream_column = static_cast<uint8_t>(console.stream_column + length);
        write_stream(bytes, length);
        bytes = text_end;
    }
}

// N: the characters already on the current line of the way in use.
inline uint8_t column_count() {
    uint8_t column = console.output_redirected ? console.stream_column : screen_cursor_column();
    return static_cast<uint8_t>(column - 1);
}

// A handle is redirected unless it is a character device flagged as console
// input or output.
inline bool redirected(uint8_t handle) {
    uint16_t information = platform::device_information(handle);
    return (information & platform::DEVICE_CHARACTER) == 0 ||
           (information & (platform::DEVICE_CONSOLE_INPUT | platform::DEVICE_CONSOLE_OUTPUT)) == 0;
}

}  // namespace

// The line ends first unless the item fits: unless it ends on or before
// column W. With N past W (only on the stream) not even an empty item fits;
// else the room left is at most 80, so an item of 256 bytes or more never
// fits either.
void print_text(StringValue text) {
    uint8_t used = column_count();
    uint8_t width = screen_line_width();
    if (used != 0 && (used > width || text.length > static_cast<uint8_t>(width - used))) end_line();
    write_bytes(text.bytes, text.length);
}

void print_text_line(StringValue text) {
    print_text(text);
    end_line();
}

void print_integer(int16_t value) {
    // Sign position, at most five digits, the trailing blank; built from the end.
    uint8_t form[7];
    uint8_t* start = form + 6;
    *start = ' ';
    uint16_t magnitude = static_cast<uint16_t>(value);
    if (value < 0) magnitude = static_cast<uint16_t>(0 - magnitude);
    do {
        *--start = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude = static_cast<uint16_t>(magnitude / 10);
    } while (magnitude != 0);
    *--start = value < 0 ? '-' : ' ';
    print_text(string_value(start, static_cast<uint16_t>(form + 7 - start)));
}

void end_line() {
    static const uint8_t line_end = CR;
    write_bytes(&line_end, 1);
}

StringValue char_string(int16_t code) {
    if (code < 0 || code > 255) raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    return make_string(1, static_cast<uint8_t>(code));
}

StringValue repeat_char_string(int16_t count, int16_t code) {
    if (count < 0) raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    return make_string(static_cast<uint16_t>(count), static_cast<uint8_t>(code & 0xFF));
}

void console_start() {
    screen_start();
    console.stream_column = 1;
    console.output_redirected = redirected(1);
    console.input_redirected = redirected(0);
}
