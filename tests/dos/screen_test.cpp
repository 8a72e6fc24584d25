// LAPDOZER.COM at the console of DOSBox's display adapters: the text video
// memory, the BIOS cursor and its shape after a run are those of the screen
// model, run on the platform double from the same display, cursor and BIOS
// bytes (the VIDEO tool prepares and dumps the display; see video_tool.cpp).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/double/platform_double.h"
#include "tests/dos/dosbox_session.h"

namespace {

struct Scene {
    const char* setup;  // VIDEO actions before the run
    int columns;        // the display they give
    int rows;
    const char* tail;
};

struct Machine {
    const char* name;
    bool ega;
    bool vga;
    std::vector<Scene> scenes;
};

// mode, columns, rows, cursor row and column, cursor shape, the BIOS bytes
// 0040:00C9 and 0040:00C8, the rows the BIOS tells, the palette registers,
// then the cells.
struct Display {
    uint8_t mode = 0, columns = 0, rows = 0, cursor_row = 0, cursor_column = 0;
    uint16_t cursor_shape = 0;
    uint8_t hours = 0, minutes = 0, font_rows = 0;
    std::string palette;  // 17 registers, read back on a VGA only
    std::string cells;    // character, attribute; rows times columns
};

Display parse(const std::string& dump) {
    Display display;
    if (dump.size() < 27) return display;
    auto byte = [&dump](size_t index) { return static_cast<uint8_t>(dump[index]); };
    display = {byte(0), byte(1), byte(2), byte(3), byte(4), static_cast<uint16_t>(byte(5) | byte(6) << 8),
               byte(7), byte(8), byte(9), dump.substr(10, 17), dump.substr(27)};
    return display;
}

// The same run on the platform double, from the display found before it.
Display modelled_run(const Machine& machine, Arithmetic arithmetic, const Display& before, const std::string& tail) {
    using platform_double::state;
    platform_double::reset();
    if (arithmetic == Arithmetic::software) state.environment = {'N', 'O', '8', '7', '=', 0, 0};
    state.command_tail = tail + "\r";
    state.output_information = platform_double::CONSOLE;
    state.input_information = platform_double::CONSOLE;
    state.bios_data[0xC9] = before.hours;
    state.bios_data[0xC8] = before.minutes;
    platform_double::Video& video = state.video;
    video.mode = before.mode;
    video.columns = before.columns;
    video.ega = machine.ega;
    video.vga = machine.vga;
    video.font_rows = before.font_rows;
    video.cursor_row = before.cursor_row;
    video.cursor_column = before.cursor_column;
    video.cursor_shape = before.cursor_shape;
    for (size_t cell = 0; cell * 2 + 1 < before.cells.size(); ++cell) {
        video.characters[cell] = static_cast<uint8_t>(before.cells[cell * 2]);
        video.attributes[cell] = static_cast<uint8_t>(before.cells[cell * 2 + 1]);
    }
    platform_double::run_program();

    Display after = before;
    // The palette that the run loaded, as the double's log has it.
    for (const std::string& entry : video.log) {
        if (entry.rfind("palette ", 0) != 0) continue;
        after.palette.clear();
        for (size_t at = 8; at + 2 <= entry.size(); at += 3)
            after.palette += static_cast<char>(std::stoi(entry.substr(at, 2), nullptr, 16));
    }
    after.mode = video.mode;
    after.columns = video.columns;
    after.cursor_row = video.cursor_row;
    after.cursor_column = video.cursor_column;
    after.cursor_shape = video.cursor_shape;
    after.cells.clear();
    for (int cell = 0; cell < after.rows * after.columns; ++cell) {
        after.cells += static_cast<char>(video.characters[cell]);
        after.cells += static_cast<char>(video.attributes[cell]);
    }
    return after;
}

// The rows that differ, as text, for the failure message.
std::string differing_rows(const Display& seen, const Display& modelled) {
    std::string rows;
    for (int row = 0; row < seen.rows; ++row) {
        size_t start = static_cast<size_t>(row * seen.columns * 2);
        size_t length = static_cast<size_t>(seen.columns * 2);
        if (seen.cells.compare(start, length, modelled.cells, start, length) == 0) continue;
        std::string dos, model;
        for (size_t at = start; at < start + length && at < seen.cells.size(); at += 2) dos += seen.cells[at];
        for (size_t at = start; at < start + length && at < modelled.cells.size(); at += 2) model += modelled.cells[at];
        rows += "row " + std::to_string(row) + "\n  DOS:   [" + dos + "]\n  model: [" + model + "]\n";
    }
    return rows;
}

class Screen : public testing::TestWithParam<std::tuple<Machine, Arithmetic>> {};

TEST_P(Screen, VideoMemoryAndCursorAreTheModels) {
    const auto& [machine, arithmetic] = GetParam();
    DosboxSession session(arithmetic, machine.name);
    session.add_program(LAPDOZER_COM);
    session.add_program(LAPDOZER_DOS_TOOLS "/VIDEO.COM");
    for (size_t index = 0; index < machine.scenes.size(); ++index) {
        std::string number = std::to_string(index);
        session.add_line(std::string("VIDEO ") + machine.scenes[index].setup + " dump BEFORE" + number + ".BIN");
        session.add_line(std::string("LAPDOZER ") + machine.scenes[index].tail);
        session.add_line("VIDEO dump AFTER" + number + ".BIN");
    }
    ASSERT_TRUE(session.run()) << session.log();

    for (size_t index = 0; index < machine.scenes.size(); ++index) {
        const Scene& scene = machine.scenes[index];
        std::string name = std::string(scene.setup) + " / " + scene.tail;
        Display before = parse(session.file("BEFORE" + std::to_string(index) + ".BIN"));
        Display seen = parse(session.file("AFTER" + std::to_string(index) + ".BIN"));
        EXPECT_EQ(before.columns, scene.columns) << name;
        EXPECT_EQ(before.rows, scene.rows) << name;
        ASSERT_EQ(seen.cells.size(), static_cast<size_t>(seen.rows * seen.columns * 2)) << name;
        Display modelled = modelled_run(machine, arithmetic, before, scene.tail);
        EXPECT_EQ(seen.mode, modelled.mode) << name;
        EXPECT_EQ(seen.columns, modelled.columns) << name;
        EXPECT_EQ(seen.cursor_row, modelled.cursor_row) << name;
        EXPECT_EQ(seen.cursor_column, modelled.cursor_column) << name;
        EXPECT_EQ(seen.cursor_shape, modelled.cursor_shape) << name;
        if (machine.vga) {
            EXPECT_EQ(seen.palette, modelled.palette) << name;
        }
        EXPECT_TRUE(seen.cells == modelled.cells) << name << "\n" << differing_rows(seen, modelled);
        EXPECT_NE(seen.cells, before.cells) << name;  // the run did show something
    }
}

const Machine MACHINES[] = {
    {"vgaonly", true, true,
     {{"mode 3 scramble fill cursor 3 0", 80, 25, "h"},
      {"mode 3 fill cursor 24 10", 80, 25, "1,30"},
      {"mode 3 font8 fill cursor 20 0", 80, 50, "h"},
      {"mode 3 font8 fill cursor 49 79", 80, 50, ""},
      {"lines350 mode 3 font8 fill cursor 42 0", 80, 43, "h"},
      {"mode 1 scramble fill cursor 2 5", 40, 25, "h"},
      {"mode 4", 40, 25, "2"}}},
    // DOSBox's EGA tells 25 rows through function 11h/30h whatever the font,
    // so its 43 rows are not taken up.
    {"ega", true, false,
     {{"mode 3 fill cursor 5 0", 80, 25, "h"},
      {"mode 3 font8 fill cursor 42 0", 80, 43, "h"},
      {"mode 1 fill cursor 24 0", 40, 25, "1,30"}}},
    {"cga", false, false,
     {{"mode 3 fill cursor 10 0", 80, 25, "h"}, {"mode 1 fill cursor 24 39", 40, 25, "h"}, {"mode 4", 40, 25, "1,30"}}},
    {"hercules", false, false,
     {{"mode 7 fill cursor 3 0", 80, 25, "h"}, {"mode 7 fill cursor 24 0", 80, 25, "2"}}},
};

INSTANTIATE_TEST_SUITE_P(Adapters, Screen, testing::Combine(testing::ValuesIn(MACHINES), testing::ValuesIn(BOTH_ARITHMETICS)),
                         [](const testing::TestParamInfo<std::tuple<Machine, Arithmetic>>& adapter) {
                             return std::string(std::get<0>(adapter.param).name) + "_" +
                                    arithmetic_name(std::get<1>(adapter.param));
                         });

}  // namespace
