// The frame rule of doc/error-location.md, checked on the host: each
// function that the rule names carries LAPDOZER_FRAMED, and every run-time
// service that the command logic calls is named, with the mark or without
// it. The host build gives every function a frame, so a missing mark shows
// nowhere else here; the DOS build, which needs it, is checked whole by
// tests/code/check-frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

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

// The functions that the rule names, and why.
const FramedFunction FRAMED_FUNCTIONS[] = {
    // The run-time services that the command logic calls, in each of which
    // an error can arise: their return point is the location.
    framed("print_text", &print_text),
    framed("print_text_line", &print_text_line),
    framed("print_integer", &print_integer),
    framed("char_string", &char_string),
    framed("repeat_char_string", &repeat_char_string),
    framed("append_byte", &append_byte),
    framed("argument_number", &argument_number),
    framed("end_program", &end_program),
    // The functions that read their own frame, and those that call one of
    // them, whose frame the reader takes from its link.
    framed("error_location", &error_location),
    framed("service_in_progress", &service_in_progress),
    framed("raise_error", &raise_error),
    framed("overflow_trap_handler", &overflow_trap_handler),
};

// The run-time services that the command logic calls without the mark: no
// error can arise in them.
const std::set<std::string> UNMARKED_SERVICES = {"clear_bytes", "enter_procedure", "leave_procedure"};

TEST(FrameRule, EveryFunctionThatNeedsAFrameCarriesItsMark) {
    for (const FramedFunction& function : FRAMED_FUNCTIONS)
        EXPECT_TRUE(carries_mark(function.code)) << function.name << " has lost its LAPDOZER_FRAMED";
}

// The check itself tells a function without the mark.
TEST(FrameRule, AFunctionWithoutTheMarkIsTold) {
    EXPECT_FALSE(carries_mark(reinterpret_cast<const void*>(&enter_procedure)));
    EXPECT_FALSE(carries_mark(reinterpret_cast<const void*>(&console_start)));
}

// The name of a function as objdump shows it demangled, without its
// parameters.
std::string bare_name(const std::string& shown) { return shown.substr(0, shown.find('(')); }

// The run-time services that the command logic's object calls, from the
// symbol tables of the core's library: the functions of other objects of
// the core that it names without defining them. The BIOS data bytes that
// it reads and writes are the platform's, outside the core, and are held
// to the rule in the DOS build.
std::set<std::string> services_called_by_the_command_logic() {
    std::string command = std::string("'") + OBJDUMP_PROGRAM + "' -t -C '" + LAPDOZER_CORE_LIBRARY + "'";
    FILE* table = popen(command.c_str(), "r");
    if (table == nullptr) return {};
    std::set<std::string> named;
    std::set<std::string> defined;
    std::string object;
    char line[4096];
    while (fgets(line, sizeof line, table) != nullptr) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        size_t format = text.find(":     file format");
        if (format != std::string::npos) object = text.substr(0, format);
        // "VALUE FLAGS SECTION<tab>SIZE NAME", the name after the size.
        size_t tab = text.find('\t');
        if (tab == std::string::npos) continue;
        size_t name = text.find(' ', tab);
        if (name == std::string::npos) continue;
        std::string function = bare_name(text.substr(name + 1));
        if (object == "standby_delay.cpp.o" && text.find("*UND*") != std::string::npos) named.insert(function);
        else if (text.find(" F ") != std::string::npos) defined.insert(function);
    }
    pclose(table);
    std::set<std::string> services;
    for (const std::string& function : named)
        if (defined.count(function) != 0) services.insert(function);
    return services;
}

// A new service of the command logic must take its place in the lists
// above, with the mark or with the reason why it goes without.
TEST(FrameRule, EveryServiceThatTheCommandLogicCallsIsListed) {
    std::set<std::string> listed = UNMARKED_SERVICES;
    for (const FramedFunction& function : FRAMED_FUNCTIONS) listed.insert(function.name);
    std::set<std::string> services = services_called_by_the_command_logic();
    EXPECT_GE(services.size(), 8u) << OBJDUMP_PROGRAM " read too few services from " LAPDOZER_CORE_LIBRARY;
    for (const std::string& service : services)
        EXPECT_EQ(listed.count(service), 1u) << service << " is called by the command logic and listed nowhere";
}

}  // namespace
