// The frame rule of doc/error-location.md, checked on the host: each
// function that the rule names carries LAPDOZER_FRAMED. The host build gives
// every function a frame, so a missing mark shows nowhere else here; the
// DOS build, which needs it, is checked whole by tests/code/check-frames.
#include <gtest/gtest.h>

#include "runtime/console/console.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/program_entries.h"
#include "runtime/numbers/argument_number.h"
#include "runtime/run_time_error.h"
#include "runtime/string_area.h"

// The host's mark files a function in this section, which the linker
// bounds with these two symbols.
extern "C" const char __start_lapdozer_framed[];
extern "C" const char __stop_lapdozer_framed[];

namespace {

bool carries_mark(const void* function) {
    const char* code = static_cast<const char*>(function);
    return code >= __start_lapdozer_framed && code < __stop_lapdozer_framed;
}

struct FramedFunction {
    const char* name;
    const void* code;
};

template <typename Function>
FramedFunction framed(const char* name, Function* function) {
    return {name, reinterpret_cast<const void*>(function)};
}

TEST(FrameRule, EveryFunctionThatNeedsAFrameCarriesItsMark) {
    const FramedFunction functions[] = {
        // The run-time services that the command logic calls, in each of
        // which an error can arise: their return point is the location.
        framed("print_text", &print_text),
        framed("print_text_line", &print_text_line),
        framed("print_integer", &print_integer),
        framed("char_string", &char_string),
        framed("repeat_char_string", &repeat_char_string),
        framed("append_byte", &append_byte),
        framed("argument_number", &argument_number),
        framed("end_program", &end_program),
        // The functions that read their own frame, and those that call one
        // of them, whose frame the reader takes from its link.
        framed("error_location", &error_location),
        framed("service_in_progress", &service_in_progress),
        framed("raise_error", &raise_error),
        framed("overflow_trap_handler", &overflow_trap_handler),
    };
    for (const FramedFunction& function : functions)
        EXPECT_TRUE(carries_mark(function.code)) << function.name << " has lost its LAPDOZER_FRAMED";
}

// The check itself tells a function without the mark.
TEST(FrameRule, AFunctionWithoutTheMarkIsTold) {
    EXPECT_FALSE(carries_mark(reinterpret_cast<const void*>(&enter_procedure)));
    EXPECT_FALSE(carries_mark(reinterpret_cast<const void*>(&console_start)));
}

}  // namespace
