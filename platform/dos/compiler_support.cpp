// What the compiler calls on its own for block copies and fills; there is no
// C library in the DOS program. The direction flag is clear whenever the
// compiled code runs.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* start = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return start;
}

void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || count == 0) return memcpy(destination, source, count);
    void* start = destination;
    auto* last_destination = static_cast<uint8_t*>(destination) + count - 1;
    auto* last_source = static_cast<const uint8_t*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld"
                 : "+D"(last_destination), "+S"(last_source), "+c"(count)
                 :
                 : "memory");
    return start;
}

void* memset(void* destination, int byte, size_t count) {
    void* start = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(byte) : "memory");
    return start;
}

int memcmp(const void* left, const void* right, size_t count) {
    auto* a = static_cast<const uint8_t*>(left);
    auto* b = static_cast<const uint8_t*>(right);
    for (size_t index = 0; index < count; ++index)
        if (a[index] != b[index]) return a[index] < b[index] ? -1 : 1;
    return 0;
}

}
