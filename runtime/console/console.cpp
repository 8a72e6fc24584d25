#include "runtime/console/console.h"

#include "platform/dos_services.h"
#include "runtime/console/control_codes.h"
#include "runtime/console/screen.h"
#include "runtime/frame/run_time_error.h"

constinit ConsoleState console{};

namespace {


void write_stream(uint8_t byte) {
    platform::write_standard_output(&byte, 1);
}

void stream_write_byte(uint8_t byte) {
    switch (byte) {
    case NUL:
        return;
    case CR:
    case LF:
        write_stream(CR);
        write_stream(LF);
        console.stream_column = 1;
        return;
    case VT:
    case FF:
        write_stream(byte);
        console.stream_column = 1;
        return;
    case TAB:
        write_stream(byte);
        console.stream_column = static_cast<uint8_t>(((console.stream_column + 8) & ~7) + 1);
        return;
    default:
        write_stream(byte);
        ++console.stream_column;
    }
}

void write_byte(uint8_t byte) {
    if (console.output_redirected)
        stream_write_byte(byte);
    else
        screen_write_byte(byte);
}

// N: the characters already on the current line of the way in use.
uint8_t column_count() {
    uint8_t column = console.output_redirected ? console.stream_column : screen_cursor_column();
    return static_cast<uint8_t>(column - 1);
}

void fit_item(uint16_t length) {
    uint8_t used = column_count();
    if (used == 0) return;
    uint8_t width = console.line_width;
    if (length >= 256 || used > width || length > width - used) end_line();
}

void print_item(StringValue text) {
    fit_item(text.length);
    if (!console.output_redirected) {
        screen_write_text(text.bytes, text.length);
        return;
    }
    for (uint16_t index = 0; index < text.length; ++index) write_byte(text[index]);
}

bool is_console(uint16_t information) {
    return (information & platform::DEVICE_CHARACTER) != 0 &&
           (information & (platform::DEVICE_CONSOLE_INPUT | platform::DEVICE_CONSOLE_OUTPUT)) != 0;
}

}  // namespace

void print_text(StringValue text) { print_item(text); }

void print_text_line(StringValue text) {
    print_item(text);
    end_line();
}

void print_integer(int16_t value) {
    // Sign position, at most five digits, the trailing blank.
    uint8_t form[7];
    uint16_t magnitude = value < 0 ? static_cast<uint16_t>(-static_cast<int32_t>(value))
                                   : static_cast<uint16_t>(value);
    uint8_t digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
        magnitude = static_cast<uint16_t>(magnitude / 10);
    } while (magnitude != 0);
    uint8_t length = 0;
    form[length++] = value < 0 ? '-' : ' ';
    while (count != 0) form[length++] = digits[--count];
    form[length++] = ' ';
    print_item({form, length});
}

void end_line() { write_byte(CR); }

StringValue char_string(int16_t code) {
    if (code < 0 || code > 255) raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    return make_string(1, static_cast<uint8_t>(code));
}

StringValue repeat_char_string(int16_t count, int16_t code) {
    if (count < 0) raise_error(ERROR_ILLEGAL_FUNCTION_CALL);
    return make_string(static_cast<uint16_t>(count), static_cast<uint8_t>(code & 0xFF));
}

void console_start() {
    console.line_width = 80;
    screen_start();
    console.stream_column = 1;
    console.output_redirected = !is_console(platform::device_information(1));
    console.input_redirected = !is_console(platform::device_information(0));
}

void console_end() { screen_end(); }
