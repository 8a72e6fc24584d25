// NUMBERS.COM: the lines of every number engine case on standard output,
// from the DOS build of the decimal conversion, then those of the 64-bit
// value's operations. It replaces the program's
// start_program and takes nothing else of the run time.
#include "runtime/frame/program_entries.h"
#include "tests/dos/number_engine_cases.h"

extern "C" void probe_write(const uint8_t* bytes, uint16_t count);
#pragma aux probe_write = "mov bx,1" "mov ah,40h" "int 21h" parm[dx][cx] modify exact[ax bx]
// Function 4Ch with exit status 0.
extern "C" void probe_exit();
#pragma aux probe_exit = "mov ax,4C00h" "int 21h" aborts

void start_program() {
    uint8_t line[NUMBER_CASE_LINE_LENGTH];
    for (uint8_t index = 0; index < FIXED_NUMBER_CASE_COUNT; ++index) {
        number_case_line(FIXED_NUMBER_CASES[index], line);
        probe_write(line, NUMBER_CASE_LINE_LENGTH);
    }
    uint32_t seed = NUMBER_CASE_SEED;
    for (uint16_t index = 0; index < GENERATED_NUMBER_CASE_COUNT; ++index) {
        number_case_line(generated_number_case(seed), line);
        probe_write(line, NUMBER_CASE_LINE_LENGTH);
    }
    uint8_t value_line[UNSIGNED64_CASE_LINE_LENGTH];
    for (uint8_t left = 0; left < UNSIGNED64_CASE_COUNT; ++left) {
        for (uint8_t right = 0; right < UNSIGNED64_CASE_COUNT; ++right) {
            unsigned64_case_line(UNSIGNED64_CASES[left], UNSIGNED64_CASES[right], value_line);
            probe_write(value_line, UNSIGNED64_CASE_LINE_LENGTH);
        }
    }
    probe_exit();
}
