#include "runtime/clear_object.h"

#include <string.h>

void clear_bytes(void* bytes, uint16_t count) { memset(bytes, 0, count); }
