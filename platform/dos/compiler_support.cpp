// What the compiler calls on its own for block copies and fills; there is no
// C library in the DOS program. The direction flag is clear whenever the
// compiled code runs. A flat binary keeps every function linked into it,
// used or not, so only these two are here: nothing in the program calls
// memmove or memcmp.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
    void* start = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return start;
}

void* memset(void* destination, int byte, size_t count) {
    void* start = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(byte) : "memory");
    return start;
}

}
