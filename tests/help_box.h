// The help screen as the command prints it, the one copy of its text for
// the tests: an empty line, then a box of code page 437 double lines around
// six lines of 68 characters each. Each test shows it in its own form: the
// bytes of a redirected run, the items that the command prints, or the
// glyphs of a terminal.
#pragma once

#include <string>
#include <vector>

namespace help_box {

inline constexpr size_t WIDTH = 68;

// Code page 437's double lines.
inline constexpr char TOP_LEFT = '\xC9';
inline constexpr char TOP_RIGHT = '\xBB';
inline constexpr char BOTTOM_LEFT = '\xC8';
inline constexpr char BOTTOM_RIGHT = '\xBC';
inline constexpr char HORIZONTAL = '\xCD';
inline constexpr char VERTICAL = '\xBA';

inline const char* const TEXTS[] = {
    "Tandy 1400LT utility to set delay time until standby. Version 1.0   ",
    "Free software by the LAPDOZER developers; it comes with no warranty.",
    "                                                                    ",
    "Usage: LAPDOZER               ... returns current delay time.       ",
    "       LAPDOZER hours,minutes ... reset delay time.                 ",
    "       LAPDOZER h             ... this help screen.                 ",
};

// One line of the box: its side bytes and the 68 between them.
struct Line {
    char left;
    std::string middle;
    char right;
};

// The box's eight lines, top to bottom.
inline std::vector<Line> lines() {
    std::vector<Line> box{{TOP_LEFT, std::string(WIDTH, HORIZONTAL), TOP_RIGHT}};
    for (const char* text : TEXTS) box.push_back({VERTICAL, text, VERTICAL});
    box.push_back({BOTTOM_LEFT, std::string(WIDTH, HORIZONTAL), BOTTOM_RIGHT});
    return box;
}

// The bytes of the help screen on a redirected standard output.
inline std::string redirected_bytes() {
    std::string bytes = "\r\n";
    for (const Line& line : lines()) bytes += line.left + line.middle + line.right + "\r\n";
    return bytes;
}

}  // namespace help_box
