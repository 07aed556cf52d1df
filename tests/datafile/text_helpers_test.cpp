/*
 * Exercises the text helpers on a fixture that supplies the io object and captures console output.
 * The search test runs a table of cases through both search functions, then checks the refusals.
 * The append test carries one position through successive calls, so its steps depend on their
 * order.
 */
#include "datafile/text_helpers.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "io_fixture.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {
namespace {

using testing::IoFixture;

class TextHelpers : public IoFixture {
  protected:
    void SetUp() override { makeIo(std::string(20, '\n')); }
    // Clears the captured output first, so the line returned belongs to this call and not to an
    // earlier stop. A call that prints nothing gives an empty string.
    std::string stopLine(const std::function<void()>& call) {
        out.str("");
        EXPECT_THROW(call(), Stop);
        const auto lines = consoleLines();
        return lines.empty() ? "" : lines.front();
    }
};

TEST_F(TextHelpers, CaseAndLength) {
    EXPECT_EQ(toUpper("Out.txt_9$"), "OUT.TXT_9$");
    EXPECT_EQ(toLower("RD$00001.TMP"), "rd$00001.tmp");
    EXPECT_EQ(trimmedLength("ab  "), 2);
    EXPECT_EQ(trimmedLength("   "), 0);
}

TEST_F(TextHelpers, SearchingNames) {
    const std::vector<std::string> names = {"alpha ", "beta", "alphabet", "gamma", "beta"};
    struct Case {
        int first, last, mode;
        std::string name;
        int found;
    };
    // Positions count from 1 and both bounds are included. Bounds of 5 and 1 search backwards, so
    // "beta" gives 5 where the forward search gives 2. Trailing blanks do not count, and 0 means
    // not found.
    const std::vector<Case> cases = {
        {1, 5, kMatchWhole, "beta  ", 2}, {5, 1, kMatchWhole, "beta", 5},  {3, 5, kMatchWhole, "alpha", 0},
        {2, 5, kMatchStart, "alph", 3},   {1, 5, kMatchEnd, "bet", 3},     {1, 5, kMatchEnd, "ma", 4},
        {4, 4, kMatchWhole, "gamma", 4},  {1, 5, kMatchStart, "delta", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " mode " + std::to_string(c.mode));
        EXPECT_EQ(SFINDG(*io, names, 8, c.first, c.last, c.name, c.mode), c.found);
        // IFINDC has no mode argument and is compared only for whole matches, where both functions
        // must agree.
        if (c.mode == kMatchWhole) {
            EXPECT_EQ(IFINDC(*io, names, 8, c.first, c.last, c.name, 8), c.found);
        }
    }
    EXPECT_EQ(stopLine([&] { IFINDC(*io, names, 8, 1, 5, "beta", 4); }),
              " ERROR in IFINDC: string size mismatch");
    EXPECT_EQ(stopLine([&] { IFINDC(*io, names, 8, 0, 5, "beta", 8); }),
              " ERROR in IFINDC: search outside array bounds");
    EXPECT_EQ(stopLine([&] { SFINDG(*io, names, 8, 1, 6, "beta", kMatchWhole); }),
              " ERROR in SFINDG: search outside array bounds");
    // "alphabets" has 9 characters against an element length of 8.
    EXPECT_EQ(stopLine([&] { SFINDG(*io, names, 8, 1, 5, "alphabets", kMatchStart); }),
              " ERROR in SFINDG: search string too long");
}

TEST_F(TextHelpers, AppendingAtAMovingPosition) {
    std::string name;
    int pos = 1;
    ADDSTR(*io, name, 12, pos, "RD$");
    ADDREF(*io, name, 12, pos, 42, 5, 5);
    ADDSTR(*io, name, 12, pos, ".TMP");
    EXPECT_EQ(name, "RD$00042.TMP");
    // 3 + 5 + 4 characters fill the 12 exactly, leaving the position one past the end, so even one
    // more character must stop.
    EXPECT_EQ(pos, 13);
    EXPECT_EQ(stopLine([&] { ADDSTR(*io, name, 12, pos, "x"); }), " ERROR in ADDSTR: internal error");
    // Five digits from position 10 would end at 14, beyond 12.
    pos = 10;
    EXPECT_EQ(stopLine([&] { ADDREF(*io, name, 12, pos, 7, 5, 5); }), " ERROR in ADDREF: internal error");
}

}  // namespace
}  // namespace orvan::datafile
