// A real terminal emulator (libvterm) in the test's process, for the bytes
// that the program writes to a terminal.
#pragma once

#include <vterm.h>

#include <string>
#include <vector>

inline std::string utf8(char32_t code) {
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    if (code < 0x800)
        return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

// A terminal emulator of the given size that the program's bytes are fed
// into; it keeps the rows that leave its top as a terminal's history.
class Emulator {
public:
    Emulator(int rows, int width) : emulator(vterm_new(rows, width)), columns(width) {
        vterm_set_utf8(emulator, 1);
        shown = vterm_obtain_screen(emulator);
        callbacks.settermprop = set_property;
        callbacks.sb_pushline = push_line;
        vterm_screen_set_callbacks(shown, &callbacks, this);
        vterm_screen_reset(shown, 1);
    }
    ~Emulator() { vterm_free(emulator); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(emulator, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell found{};
        vterm_screen_get_cell(shown, {row, column}, &found);
        return found;
    }
    // The row's first columns as UTF-8, an empty cell as a blank.
    std::string row_text(int row, int width) const {
        std::string text;
        for (int column = 0; column < width; ++column) {
            auto code = static_cast<char32_t>(cell(row, column).chars[0]);
            text += utf8(code == 0 ? U' ' : code);
        }
        return text;
    }
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(emulator), &position);
        return position;
    }
    bool cursor_visible = true;
    std::vector<std::string> history;  // the rows that left the top, first first

private:
    static int set_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursor_visible = value->boolean != 0;
        return 1;
    }
    static int push_line(int count, const VTermScreenCell* cells, void* user) {
        Emulator& self = *static_cast<Emulator*>(user);
        std::string text;
        for (int column = 0; column < count && column < self.columns; ++column)
            text += utf8(cells[column].chars[0] == 0 ? U' ' : static_cast<char32_t>(cells[column].chars[0]));
        self.history.push_back(text);
        return 1;
    }
    VTerm* emulator;
    VTermScreen* shown = nullptr;
    VTermScreenCallbacks callbacks{};
    int columns;
};
