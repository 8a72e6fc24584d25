// The program at a terminal that the test plays: keys typed before it
// starts, keys of several bytes at its prompt, keys and signals while it
// waits for the terminal to tell the cursor's position. What the program
// does not take is left for the shell byte for byte, and no byte of an
// answer ever is.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tests/host/program_fixture.h"

namespace {

const std::string REQUEST = "\x1b[6n";
const std::string PROMPT = "Hit any key to return to system";

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class TerminalInput : public ProgramFixture {
protected:
    PseudoTerminal terminal;

    Outcome run_at_terminal(std::vector<std::string> arguments, const TerminalScript& script) {
        Invocation call = invocation(std::move(arguments));
        call.environment["TERM"] = "xterm-256color";
        return terminal.run(call, script);
    }
};

// Each key ends the prompt with all of its bytes, and nothing of it is left
// behind for the shell.
TEST_F(TerminalInput, KeyPressIsTakenWhole) {
    const std::pair<const char*, std::string> keys[] = {
        {"letter", "x"},           {"Up", "\x1b[A"},       {"F1", "\x1bOP"},        {"Home", "\x1b[1~"},
        {"F12", "\x1b[24~"},       {"Escape", "\x1b"},     {"e acute", "\xc3\xa9"}, {"euro sign", "\xe2\x82\xac"},
        {"Alt-x", "\x1bx"},        {"shifted Up", "\x1b[1;2A"},
    };
    for (const auto& [name, key] : keys) {
        TerminalScript script;
        script.key = key;
        Outcome outcome = run_at_terminal({"40000"}, script);
        EXPECT_EQ(outcome.status, 0) << name;
        EXPECT_EQ(count_of(outcome.output, PROMPT), 1u) << name;
        EXPECT_EQ(terminal.input_left(), "") << name;
        EXPECT_TRUE(terminal.modes_as_found()) << name;
    }
}

// Keys typed before the program started, as many as a user may type ahead:
// the program asks nothing and reads nothing, and the shell gets every byte.
// The screen is drawn all the same, from the cursor's line.
TEST_F(TerminalInput, KeysTypedAheadAreLeftForTheShell) {
    for (size_t count : {1u, 10u, 63u, 64u, 70u, 130u}) {
        for (const char* argument : {"h", "1,30"}) {
            std::string where = std::to_string(count) + " bytes, " + argument;
            TerminalScript script;
            script.typed_ahead = std::string(count - 1, 'y') + "\r";
            Outcome outcome = run_at_terminal({argument}, script);
            EXPECT_EQ(outcome.status, 0) << where;
            EXPECT_EQ(outcome.output.find(REQUEST), std::string::npos) << where;
            EXPECT_NE(outcome.output.find(argument[0] == 'h' ? "this help screen." : "1 hour(s), 30 minute(s)."),
                      std::string::npos)
                << where;
            // The terminal turns the typed carriage return into a line feed.
            EXPECT_EQ(terminal.input_left(), std::string(count - 1, 'y') + "\n") << where;
            EXPECT_TRUE(terminal.modes_as_found()) << where;
        }
    }
}

// A key typed while the answer is awaited comes before it, and a terminal
// gives no way to put it back: the program takes it, so that the answer is
// not left behind, and sounds the bell once to tell that it did.
TEST_F(TerminalInput, KeyTypedDuringTheWaitIsToldByTheBell) {
    for (const std::string& typed : {std::string("y"), std::string("\x1b[A"), std::string("yes\r")}) {
        TerminalScript script;
        script.typed_in_wait = typed;
        script.answer_after = std::chrono::milliseconds(2);
        Outcome outcome = run_at_terminal({"h"}, script);
        EXPECT_EQ(outcome.status, 0);
        size_t asked = outcome.output.find(REQUEST);
        ASSERT_NE(asked, std::string::npos);
        EXPECT_EQ(count_of(outcome.output.substr(asked), "\a"), 1u);
        EXPECT_EQ(terminal.input_left(), "");
        EXPECT_TRUE(terminal.modes_as_found());
    }
    // Without a key, no bell.
    Outcome outcome = run_at_terminal({"h"}, {});
    EXPECT_EQ(outcome.output.find('\a'), std::string::npos);
}

// Each signal that ends the program, sent at steps from its start up to the
// request, and at 10-microsecond steps from the request through the wait for
// the answer (which the terminal gives a millisecond after the request) into
// the drawing: the program ends by the signal, and neither the answer nor
// any byte of it waits for the shell.
TEST_F(TerminalInput, EndingSignalNeverLeavesTheAnswerToTheShell) {
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    run_at_terminal({"h"}, {});
    long asked = static_cast<long>(terminal.request_after.count());
    ASSERT_GT(asked, 0);
    struct Step {
        long delay;
        bool from_request;
    };
    std::vector<Step> steps;
    // The start in some sixty steps, the wait in steps of 10 microseconds.
    for (long delay = 0; delay < asked; delay += std::max(10L, asked / 60)) steps.push_back({delay, false});
    for (long delay = 0; delay <= 1500; delay += 10) steps.push_back({delay, true});
    for (int number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        int runs = 0;
        int in_wait = 0;
        for (const Step& step : steps) {
            ++runs;
            std::string where = std::string(strsignal(number)) + " at " + std::to_string(step.delay) +
                                " microseconds" + (step.from_request ? " after the request" : "");
            TerminalScript script;
            script.answer_after = std::chrono::milliseconds(1);
            script.signal = number;
            script.signal_after = std::chrono::microseconds(step.delay);
            script.signal_from_request = step.from_request;
            Outcome outcome = run_at_terminal({"h"}, script);
            if (terminal.signal_in_wait) ++in_wait;
            ASSERT_EQ(terminal.input_left(), "") << where;
            ASSERT_TRUE(terminal.modes_as_found()) << where;
            // A signal after the end finds no program.
            if (outcome.status != 0) {
                EXPECT_EQ(terminal.signal, number) << where;
            }
        }
        std::cout << strsignal(number) << ": " << runs << " runs, " << in_wait << " in the wait for the answer\n";
        EXPECT_GT(in_wait, 0) << strsignal(number);
    }
}

}  // namespace
