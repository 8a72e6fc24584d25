// Short names for parameterised cases, so that the test list shows what each
// case is without the whole of its parameter: the case's number, then what
// PrintTo shows of it, at most 24 letters and digits with '_' for each run of
// anything else.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
    template <typename Parameter>
    std::string operator()(const testing::TestParamInfo<Parameter>& info) const {
        constexpr size_t MOST_SHOWN = 24;
        std::string shown;
        for (char byte : testing::PrintToString(info.param)) {
            if (shown.size() == MOST_SHOWN) break;
            if (std::isalnum(static_cast<unsigned char>(byte)))
                shown += byte;
            else if (!shown.empty() && shown.back() != '_')
                shown += '_';
        }
        while (!shown.empty() && shown.back() == '_') shown.pop_back();
        return std::to_string(info.index) + (shown.empty() ? "" : "_" + shown);
    }
};
