// The vector numbers of the ledger's places, for every platform that keeps
// the ledger by number. A table of its own file: a constant table in the
// header would stand in every file that includes it.
#include "platform/interrupt_vectors.h"

namespace platform {

const uint8_t VECTOR_NUMBERS[] = {
    0x23, 0x02, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
    0x3C, 0x3D, 0x00, 0x04, 0x24, 0xEF, 0xF0, 0x09, 0x1C, 0x08,
};
static_assert(sizeof VECTOR_NUMBERS == Vector::count, "a number for every place of the ledger");

}  // namespace platform
