// Clearing an object to zero bytes.
#pragma once

#include <string.h>

// Open Watcom leaves the members of a value-initialised object, T(), as the
// stack held them, where C++ sets them to zero; so the core clears an object
// through this instead. The DOS build expands the memset in place as one
// repeated store.
template <typename Object>
inline void clear_object(Object& object) {
    memset(&object, 0, sizeof object);
}
