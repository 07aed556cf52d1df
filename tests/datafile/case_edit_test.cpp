// A keyword's value written into the text of its file, comments and layout kept, and the
// values of a data file read without a run.
#include "datafile/case_edit.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvan::datafile {
namespace {

// The whole text is compared, so a lost line end or a shifted comment shows up as well as a wrong
// value. In the list over lines, 7 characters of values on the first line become 5, and two blanks
// are added so that the exclamation mark stays in its column. Continuation lines lose their
// values, but their comments stay.
TEST(SetKeywordInText, ReplacesTheValueKeepingTheRest) {
    struct Case {
        const char* name;
        const char* text;
        const char* keyword;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"comment keeps its column", "a = 1\ncofgen3 = 15.0      ! ks (cm/d)\nb = 2\n", "COFGEN3", "20.0",
         "a = 1\ncofgen3 = 20.0      ! ks (cm/d)\nb = 2\n"},
        {"longer value pushes the comment", "k = 1.0 ! c\n", "k", "123.456", "k = 123.456 ! c\n"},
        {"no comment", "k = 1.0\r\nm = 2\r\n", "k", "10*1.0 90*2.0", "k = 10*1.0 90*2.0\r\nm = 2\r\n"},
        {"list over lines, comments kept",
         "* head\ndz = 1.0 1.0 ! top\n  2.0 2.0\n  ! note\n  3.0  ! deep\nx = 1\n", "dz", "4*1.0",
         "* head\ndz = 4*1.0   ! top\n  ! note\n! deep\nx = 1\n"},
        {"name in a comment and in another name", "* cofgen3 = 1\ncofgen33 = 2\ncofgen3 = 3\n", "cofgen3",
         "4.0", "* cofgen3 = 1\ncofgen33 = 2\ncofgen3 = 4.0\n"},
        {"statements on one line", "a = 1 ; b = 2\n", "b", "3", "a = 1 ; b = 3\n"},
        {"absent keyword is added", "a = 1\n", "swsolver", "1", "a = 1\nswsolver = 1\n"},
        {"added after a last line without its end", "a = 1\r\nb = 2", "c", "'x'",
         "a = 1\r\nb = 2\r\nc = 'x'\r\n"},
        {"values on the line after =", "outdat =\n 1-jan-2016\nx = 1\n", "outdat", "31-dec-2019",
         "outdat = 31-dec-2019\nx = 1\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(setKeywordInText(c.text, c.keyword, c.value), c.expected) << c.name;
    // Here b heads a column of a table, so its value has no text of its own to replace and the
    // call refuses.
    EXPECT_THROW(setKeywordInText("a b\n1 2\n", "b", "3"), std::invalid_argument);
    EXPECT_THROW(setKeywordInText("a b = 1 2\n", "a", "3"), std::invalid_argument);
}

// A table gives one entry for each column, so the six entries are x, n, d, s, A and B.
TEST(ParseDataText, GivesEveryKeywordWithItsTypedValues) {
    const auto all = parseDataText("x = 1.5\nn = 3*2 -\nd = 31-dec-2019\ns = 'real'\na b\n1 2\n", "t");
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].type, 'F');
    EXPECT_FALSE(all[0].array);
    EXPECT_EQ(all[0].values[0].real, 1.5);
    EXPECT_EQ(all[1].type, 'I');
    ASSERT_EQ(all[1].values.size(), 4u);
    // 3*2 expands to three values of 2, and the lone minus sign adds a fourth that is marked
    // missing.
    EXPECT_EQ(all[1].values[2].integer, 2);
    EXPECT_TRUE(all[1].values[3].missing);
    // Dates become day numbers: 1 January 2000 is 36525, and 7304 days later is 43829.
    EXPECT_EQ(all[2].values[0].real, 43829.0);
    EXPECT_EQ(all[3].values[0].text, "real");
    EXPECT_EQ(all[5].name, "B");
    // The line is that of the table heading, not of the values below it.
    EXPECT_EQ(all[5].line, 5);
    EXPECT_THROW(parseDataText("x = 1 'a'\n", "bad"), std::invalid_argument);
}

}  // namespace
}  // namespace orvan::datafile
