// Clearing an object to zero bytes.
#pragma once

#include "platform/compiler.h"

// Open Watcom leaves the members of a value-initialised object, T(), as the
// stack held them, where C++ sets them to zero; so the core clears an object
// through this instead. One memset, out of line in clear_bytes, serves
// every object; the DOS build expands it there as one repeated store.
void clear_bytes(void* bytes, uint16_t count);

template <typename Object>
inline void clear_object(Object& object) {
    clear_bytes(&object, sizeof object);
}
