#include "runtime/numbers/unsigned64.h"

// A carry runs on while a word wraps to 0.
void increment(Unsigned64& value) {
    for (uint8_t index = 0; index < UNSIGNED64_WORDS; ++index)
        if (++value.words[index] != 0) return;
}
