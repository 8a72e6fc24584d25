// The terminfo calls, kept apart: the library's header defines many short
// macros.
#include "platform/host/terminal.h"

#include <cstring>
#include <term.h>

namespace host {

bool terminfo_load(const char* terminal_type) {
    static char loaded[64];
    if (loaded[0] != 0 && strcmp(loaded, terminal_type) == 0) return true;
    int error = 0;
    if (setupterm(terminal_type, 1, &error) != 0) return false;
    size_t length = strlen(terminal_type);
    if (length < sizeof loaded) memcpy(loaded, terminal_type, length + 1);
    return true;
}

const char* terminfo_string(const char* name) {
    char* value = tigetstr(name);
    // The library's answer for a name that is no string capability.
    char* not_a_string = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
    return value == nullptr || value == not_a_string ? nullptr : value;
}

bool terminfo_flag(const char* name) { return tigetflag(name) > 0; }

int terminfo_number(const char* name) { return tigetnum(name); }

const char* terminfo_format(const char* capability, int first, int second) {
    return tiparm(capability, first, second);
}

}  // namespace host
