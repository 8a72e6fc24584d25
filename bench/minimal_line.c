/* The yardstick: a static C program that writes one line and ends. */
#include <unistd.h>

int main(void) {
    static const char line[] = "Delay time until standby, reset to 1 hour(s), 30 minute(s).\r\n";
    return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
