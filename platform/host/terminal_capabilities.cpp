// The terminal's capabilities, from terminfo: the sequences that the
// display draws with, without the padding that is meant for slow terminals.
#include <cstring>

#include "platform/host/display.h"
#include "platform/host/terminal.h"

namespace host::video {

// A capability's bytes without its padding ($<...>), which is for terminals
// that need time; they are given none.
size_t without_padding(const char* sequence, char* bytes, size_t room) {
    size_t length = 0;
    for (const char* at = sequence; *at != 0 && length < room; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = strchr(at, '>');
            if (end != nullptr) {
                at = end;
                continue;
            }
        }
        bytes[length++] = *at;
    }
    return length;
}

// A terminal that prints on paper, or one that has no cursor at all, is
// drawn as a dumb one: line by line, a carriage return and a line feed.
Capabilities capabilities_of(const char* terminal_type) {
    Capabilities capability{};
    if (terminal_type != nullptr && terminfo_load(terminal_type) && !terminfo_flag("hc") && !terminfo_flag("gn")) {
        capability = {terminfo_string("cup"),   terminfo_string("civis"), terminfo_string("cnorm"),
                      terminfo_string("csr"),   terminfo_string("sc"),    terminfo_string("rc"),
                      terminfo_string("el"),    terminfo_string("ech"),   terminfo_string("cr"),
                      terminfo_string("cud1"),  terminfo_string("cuu1"),  terminfo_string("ind"),
                      terminfo_string("cuf"),   terminfo_string("dl1"),   terminfo_string("il1"),
                      terminfo_flag("am"),      terminfo_flag("xenl")};
        if (capability.cursor_invisible == nullptr || capability.cursor_normal == nullptr)
            capability.cursor_invisible = capability.cursor_normal = nullptr;
        return capability;
    }
    capability.carriage_return = "\r";
    capability.cursor_down = "\n";
    capability.auto_right_margin = true;
    return capability;
}

}  // namespace host::video
