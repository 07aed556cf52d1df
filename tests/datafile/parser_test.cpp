// The keyword data-file syntax: statements, tables, repeat counts, literals and their limits,
// record ends, and the error report of a parsed file.
#include <gtest/gtest.h>

#include "parse_helpers.hpp"

namespace orvan::datafile {
namespace {

using testing::parseText;
using testing::values;

// An index entry reads NAME:type:mark:count. The type is I, F, C, L or T, or - as long as no value
// has given one. The mark is s for a single value and a for an array; a repeat count or a table
// makes an array even of one value, so 1*5.0 gives a:1 where 5.0 gives s:1.
struct IndexCase {
    const char* text;
    const char* index;                  // expected index
    std::vector<std::string> messages;  // expected "line:message" list
};

class ParseIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(ParseIndex, GivesIndexAndMessages) {
    const IndexCase& c = GetParam();
    auto p = parseText(c.text);
    // Errors in the text are reported and parsed past; a Stop would leave the index empty and the
    // comparisons below without meaning.
    ASSERT_FALSE(p->stopped);
    EXPECT_EQ(p->index(), c.index) << c.text;
    EXPECT_EQ(p->messages(), c.messages) << c.text;
}

// A comma promises another value, also on the next record, so "1,;" is an error while "1,\n2" is a
// list of two. A record with the character 1a ends the input: b after it is not in the index.
// Names on successive lines form one table heading, as "a\nb\n1 2" shows. After an error the parse
// goes on, which is why "x 5" also reports the end of the file; a value that would take the count
// past 2147483647 is reported and not counted.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParseIndex,
    ::testing::Values(
        IndexCase{"x = 5.0", "X:F:s:1", {}}, IndexCase{"x = 5", "X:I:s:1", {}},
        IndexCase{"x = 1*5.0", "X:F:a:1", {}}, IndexCase{"x = 3*0.0 1.0", "X:F:a:4", {}},
        IndexCase{"x = 3 * 0.0, 1.0", "X:F:a:4", {}}, IndexCase{"x = 1 2\n  3 4", "X:I:a:4", {}},
        IndexCase{"x = 1,\n2", "X:I:a:2", {}},
        IndexCase{"x = 1 ; y = 'a' ; z = .FALSE.", "X:I:s:1 Y:C:s:1 Z:L:s:1", {}},
        IndexCase{"Pondmx = 1.0\npondMX2 = 2.", "PONDMX:F:s:1 PONDMX2:F:s:1", {}},
        IndexCase{"a = -", "A:-:s:1", {}}, IndexCase{"a = 1 - 3", "A:I:a:3", {}},
        IndexCase{"a = 2*-", "A:-:a:2", {}}, IndexCase{"x = 5 ! a comment\ty", "X:I:s:1", {}},
        IndexCase{"* comment\n! comment\n\n   \nx = 1", "X:I:s:1", {}}, IndexCase{"", "", {}},
        IndexCase{"* only\n! comments\n", "", {}}, IndexCase{"a = 1\n\x1a\nb = 2", "A:I:s:1", {}},
        IndexCase{"x = 1,;", "X:I:s:1", {"1:There must be another value"}},
        IndexCase{"a\nb\n1 2", "A:I:a:1 B:I:a:1", {}},
        IndexCase{"x = 0*1", "X:I:s:1", {"1:Repeat value should be positive"}},
        // A count beyond the 32-bit range would overflow the index.
        IndexCase{"x = 2147483647*1 1", "X:I:a:2147483647", {"1:Too many values for one variable"}},
        IndexCase{"x =", "X:-:s:0", {"1:Unexpected End_Of_File"}},
        IndexCase{"x 5", "X:-:s:0", {"1:Next variable name or = expected", "1:Unexpected End_Of_File"}},
        IndexCase{"= 5", "", {"1:Variable name expected", "1:Unexpected End_Of_File"}}));

INSTANTIATE_TEST_SUITE_P(
    Tables, ParseIndex,
    ::testing::Values(
        IndexCase{"a b\n1 2\n3 4", "A:I:a:2 B:I:a:2", {}}, IndexCase{"a b = 1 2 3 4", "A:I:a:2 B:I:a:2", {}},
        IndexCase{"a, b = 1 'x' 2 'y'", "A:I:a:2 B:C:a:2", {}}, IndexCase{"a b = 1 2", "A:I:a:1 B:I:a:1", {}},
        IndexCase{"a b\n1 2\nc = 5", "A:I:a:1 B:I:a:1 C:I:s:1", {}},
        IndexCase{"a b 1 2",
                  "A:-:s:0 B:-:s:0",
                  {"1:Next name, = or value on next line", "1:Unexpected End_Of_File"}},
        IndexCase{"a b\n1 2 3", "A:I:a:1 B:I:a:1", {"2:Previous table is incomplete"}},
        IndexCase{"a b\n1 2 3\nc = 1", "A:I:a:1 B:I:a:1 C:I:s:1", {"3:Previous table is incomplete"}},
        IndexCase{"a b = 2*0.0 1.0 2.0", "A:F:a:1 B:F:a:1", {"1:Repeat value not allowed in table"}},
        IndexCase{"a b = 1 2 3.0 4.0", "A:I:a:2 B:I:a:2", {"1:Column type inconsistent"}},
        IndexCase{"a b = 1 - - 4", "A:I:a:2 B:I:a:2", {}}));

// The first value fixes the type: "1.0 2" is real throughout, while in "1 2.0 3.0" the type stays
// integer and both reals are reported. A name may have 31 characters; with 32 it does not enter
// the index. A name used twice keeps its first entry, and the message carries the line of the
// second.
INSTANTIATE_TEST_SUITE_P(
    TypesAndNames, ParseIndex,
    ::testing::Values(
        // An integer among reals is a real; a real among integers is a type error.
        IndexCase{"a = 1.0 2", "A:F:a:2", {}}, IndexCase{"a = 2*1.0 3*2", "A:F:a:5", {}},
        IndexCase{"a = 1 2.0", "A:I:a:2", {"1:Inconsistent variable type"}},
        IndexCase{
            "a = 1 2.0 3.0", "A:I:a:3", {"1:Inconsistent variable type", "1:Inconsistent variable type"}},
        IndexCase{"a = 1\nb = 2\na = 3", "A:I:s:1 B:I:s:1", {"3:Variable A: name already used"}},
        IndexCase{"abcdefghijklmnopqrstuvwxyz01234 = 1", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234:I:s:1", {}},
        IndexCase{"abcdefghijklmnopqrstuvwxyz012345 = 1", "", {"1:Variable name too long"}},
        IndexCase{"a_1$x = 1", "A_1$X:I:s:1", {}}));

// Decimal exponents are accepted up to 38 either way. Sixteen digits draw the accuracy message;
// the zeros in front of 0.00012345678901234 do not count. Integers run from -2147483647 to
// 2147483647, so -2147483648 is refused though it fits in 32 bits, and eleven digits are refused
// even when they are zeros and a 1. In "1e 5" the e is taken as a new name, yet "1e+" is a number.
// An empty string is no value, and // may join strings across a record end.
INSTANTIATE_TEST_SUITE_P(
    Literals, ParseIndex,
    ::testing::Values(
        IndexCase{"x = 1e5", "X:F:s:1", {}}, IndexCase{"x = .5", "X:F:s:1", {}},
        IndexCase{"x = 1.", "X:F:s:1", {}}, IndexCase{"x = -2.5E-3", "X:F:s:1", {}},
        IndexCase{"x = 1d6", "X:F:s:1", {}}, IndexCase{"x = 1e+", "X:F:s:1", {}},
        IndexCase{"x = 1e 5",
                  "X:-:s:0 E:-:s:0",
                  {"1:Value expected", "1:Next variable name or = expected", "1:Unexpected End_Of_File"}},
        IndexCase{"x = 1.5.3", "X:F:s:1", {"1:No proper value separation"}},
        IndexCase{"x = 1e38", "X:F:s:1", {}}, IndexCase{"x = 1e-38", "X:F:s:1", {}},
        IndexCase{"x = 1e39", "X:F:s:1", {"1:Exponent outside limits"}},
        IndexCase{"x = 1e-39", "X:F:s:1", {"1:Exponent outside limits"}},
        IndexCase{"x = 1.234567890123456", "X:F:s:1", {"1:Many digits, possible loss of accuracy,"}},
        IndexCase{"x = 0.00012345678901234", "X:F:s:1", {}}, IndexCase{"i = 2147483647", "I:I:s:1", {}},
        IndexCase{"i = -2147483647", "I:I:s:1", {}},
        IndexCase{"i = 2147483648", "I:I:s:1", {"1:Integer value too large"}},
        IndexCase{"i = -2147483648", "I:I:s:1", {"1:Integer value too large"}},
        IndexCase{"i = 00000000001", "I:I:s:1", {"1:Integer value too large"}},
        IndexCase{"s = 'abc' // 'def'", "S:C:s:1", {}}, IndexCase{"s = ''", "S:-:s:0", {"1:Value expected"}},
        IndexCase{"s = 'abc' //\n 'def'", "S:C:s:1", {}},
        IndexCase{"s = 'abc' // 5", "S:C:s:1", {"1:After // next string expected"}},
        IndexCase{"l = .True.", "L:L:s:1", {}}, IndexCase{"l = .t.", "L:L:s:1", {"1:Not a logical value"}},
        IndexCase{"l = .FALSEX.", "L:L:s:1", {"1:Not a logical value"}},
        // A tab separates like a blank.
        IndexCase{"x =\t5", "X:I:s:1", {}},
        IndexCase{"x\t=\t5\t6.0", "X:I:a:2", {"1:Inconsistent variable type"}},
        IndexCase{"a\tb\n1\t2", "A:I:a:1 B:I:a:1", {}}));

// A day is checked against its month and year: 1900 is no leap year, 2000 is one. The parts may be
// separated by - or /, even mixed within one date, and the month may be a number, three letters or
// the full name, which rules out sept and ja. Minutes and seconds stop at 59, but 48:00 is
// accepted as an hour. A wrong date still enters the index as type T.
INSTANTIATE_TEST_SUITE_P(
    Dates, ParseIndex,
    ::testing::Values(IndexCase{"d = 29-feb-1900", "D:T:s:1", {"1:Day invalid"}},
                      IndexCase{"d = 29-feb-2000", "D:T:s:1", {}},
                      IndexCase{"d = 1990-02-03 3/feb/1990 3-February/1990", "D:T:a:3", {}},
                      IndexCase{"d = 3-sept-1990", "D:T:s:1", {"1:Illegal month name"}},
                      IndexCase{"d = 3-ja-1990", "D:T:s:1", {"1:Length of month not correct"}},
                      IndexCase{"d = 1990-13-01", "D:T:s:1", {"1:Month invalid"}},
                      IndexCase{"d = 0-01-01", "D:T:s:1", {"1:Year 0 or partial date not allowed"}},
                      IndexCase{"d = 10000-01-01", "D:T:s:1", {"1:Year above 9999"}},
                      IndexCase{"d = 1-jan-1990_12:60", "D:T:s:1", {"1:Minute invalid"}},
                      IndexCase{"d = 1-jan-1990_12:30:60", "D:T:s:1", {"1:Seconds invalid"}},
                      IndexCase{"d = 1-jan-1990_48:00", "D:T:s:1", {}},
                      IndexCase{"t = 12:30 12:30:15.5", "T:T:a:2", {}}));

TEST(ParseValues, RepeatCountsStringsAndDatesAreStored) {
    auto p = parseText(
        "x = 3*0.0 1.0\ns = 'abc' // 'def'  'weather.dat'\na b\n1 2\n3 4\nm = 1 - 2*-\n"
        "d = 1990-02-03 3/feb/1990 1-jan-1900 31-dec-1899\nt = 12:30 1-jan-1900_12:00:30.5\n"
        "l = .true. .False.\nbig = 123456789012345678.5e-10\n");
    // Only errors must be zero: the nineteen digits of big may still draw the warning on accuracy.
    ASSERT_EQ(p->result.errors, 0);
    EXPECT_EQ(values(*p, "X"), "3*0 1");
    EXPECT_EQ(values(*p, "S"), "abcdef weather.dat");
    EXPECT_EQ(values(*p, "A"), "1 3");
    EXPECT_EQ(values(*p, "B"), "2 4");
    // Missing values are stored like others: the single - and the repeated 2*- stay two items.
    EXPECT_EQ(values(*p, "M"), "1 - 2*-");
    // 1 January 1900 is day 1, so the day before it is 0; 1 January 1990 is 32873 and 3 February
    // comes 33 days later, 32906, in either notation.
    EXPECT_EQ(values(*p, "D"), "32906 32906 1 0");
    EXPECT_EQ(values(*p, "L"), "1 0");
    EXPECT_EQ(values(*p, "BIG"), "12345678.901234567");
    // 12:30 is 12.5 hours as a fraction of a day; the fraction of a second is kept in single precision.
    EXPECT_EQ(values(*p, "T"), "0.52083333333333337 1.5003530092592594");
}

TEST(ParseValues, LongStringsAndManyValuesSpanRecords) {
    // The string and the list are too long for one scratch record, so reading them back has to
    // follow the chain of records without losing or doubling anything at the joints.
    const std::string longText(300, 'q');
    std::string text = "s = '" + longText.substr(0, 150) + "' // '" + longText.substr(150) + "' 'z'\nv =";
    std::string expected;
    for (int i = 1; i <= 100; ++i) {
        text += ' ' + std::to_string(i) + ".5";
        // Built in step with the text; numbers ending in .5 are exact in binary and print without
        // stray digits.
        expected += (i > 1 ? " " : "") + std::to_string(i) + ".5";
    }
    auto p = parseText(text);
    ASSERT_EQ(p->result.errors, 0);
    EXPECT_EQ(values(*p, "S"), longText + " z");
    EXPECT_EQ(values(*p, "V"), expected);
}

TEST(ParseRecords, LineEndsGiveTheSameIndexAndLineNumbers) {
    const std::vector<std::string> lines = {"* weather", "a b", "1 2", "3 4 5", "x = 1 2.0", "", "y = 'abc'"};
    std::vector<std::unique_ptr<testing::Parsed>> parsed;
    for (const char* end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (const std::string& l : lines) text += l + end;
        parsed.push_back(parseText(text));
    }
    EXPECT_EQ(parsed[0]->index(), "A:I:a:2 B:I:a:2 X:I:a:2 Y:C:s:1");
    EXPECT_EQ(parsed[0]->messages(),
              (std::vector<std::string>{"5:Previous table is incomplete", "5:Inconsistent variable type"}));
    for (std::size_t i = 1; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i]->index(), parsed[0]->index());
        // The full report is compared too, excerpts and markers included, so no line end may show
        // up in an excerpt.
        EXPECT_EQ(parsed[i]->lines, parsed[0]->lines);
    }
}

TEST(ParseRecords, LineEndSplitAcrossReadChunksIsOneRecordEnd) {
    // The file is read in chunks of 1024 bytes: the carriage return falls just before, on and
    // just after the last byte of the first chunk.
    for (std::size_t crAt : {1022u, 1023u, 1024u}) {
        // The two characters of "* " and crAt - 2 letters put the carriage return at offset crAt.
        // With 1023 it is the last byte of the first chunk and its line feed opens the second.
        const std::string text = "* " + std::string(crAt - 2, 'c') + "\r\nx = 1\r\ny = 2 3.0\r\n";
        ASSERT_EQ(text[crAt], '\r');
        auto p = parseText(text);
        EXPECT_EQ(p->index(), "X:I:s:1 Y:I:a:2");
        EXPECT_EQ(p->messages(), std::vector<std::string>{"3:Inconsistent variable type"});
    }
}

TEST(ParseRecords, LongRecordIsCutAndReported) {
    // 1024 characters: the last one is cut off, so the value read is the 1023-character prefix.
    std::string record = "s = '" + std::string(1017, 'a') + "'x";
    ASSERT_EQ(record.size(), 1024u);
    auto p = parseText(record + "\ny = 1");
    EXPECT_EQ(p->messages(), std::vector<std::string>{"1:Input record truncated"});
    EXPECT_EQ(p->index(), "S:C:s:1 Y:I:s:1");
    // Trailing blanks beyond the limit are no characters of the record.
    auto q = parseText("x = 1" + std::string(2000, ' ') + "\n");
    EXPECT_EQ(q->result.errors, 0);
}

TEST(ParseReport, HeadingMessageAndMarkerLines) {
    auto p = parseText("* first\nx = 1.5.3\ni = 1234567890123456789012345678901234567890\nx = 2.0\n");
    // An excerpt shows 30 characters at most here: of the 40 digits 30 are printed, and the marker
    // begins with < instead of ^. The repeated name has a line of its own kind, without an excerpt
    // or marker.
    const std::vector<std::string> expected = {
        "",
        " Error(s) or Warning(s) while reading from test.dat",
        "",
        " Line Error text                               Somewhere here",
        " ==== ==========                               ==============",
        "    2 No proper value separation               [x = 1.5.3]",
        "                                                       ^^",
        "    3 Integer value too large                  [123456789012345678901234567890]",
        "                                                <----------------------------^",
        "     4  Variable X: name already used",
        "",
    };
    EXPECT_EQ(p->lines, expected);
    EXPECT_EQ(p->result.errors, 3);
}

TEST(ParseReport, EndOfInputHasNoExcerptAndWarningsDoNotCount) {
    auto p = parseText("x = 1.234567890123456\ny =");
    EXPECT_EQ(p->result.errors, 1);
    EXPECT_EQ(p->result.warnings, 1);
    // Five heading lines, the warning and its marker line, and the message on the end of the file,
    // which has no marker line after it.
    ASSERT_EQ(p->lines.size(), 8u);
    EXPECT_EQ(p->lines[7], "    2 Unexpected End_Of_File");
}

TEST(ParseLimits, TooManyColumnsAndNamesStop) {
    std::string names;
    // One name more than the 40 columns a table may have.
    for (int i = 1; i <= 41; ++i) names += " c" + std::to_string(i);
    auto p = parseText(names + " = 1");
    EXPECT_TRUE(p->stopped);
    // Guards the subtractions below, which would wrap around on a shorter list.
    ASSERT_GE(p->lines.size(), 4u);
    EXPECT_EQ(p->lines[p->lines.size() - 3], " Table has more than 40 columns. Increase the value");
    EXPECT_EQ(p->lines[p->lines.size() - 2], " of NCOLMX in the subroutines RDSCTB and RDTMP1 (both!!).");
    EXPECT_EQ(p->lines.back(), "FATAL RDSCTB: too many columns");

    std::string many;
    // Exactly 400 names are still accepted; the next one stops the parse.
    for (int i = 1; i <= 400; ++i) many += "v" + std::to_string(i) + " = 1\n";
    EXPECT_FALSE(parseText(many)->stopped);
    auto q = parseText(many + "v401 = 1\n");
    EXPECT_TRUE(q->stopped);
    ASSERT_GE(q->lines.size(), 4u);
    EXPECT_EQ(q->lines[q->lines.size() - 6], "   401  Variable V401: exceeded maximum number of names");
    EXPECT_EQ(q->lines[q->lines.size() - 3], " Too many names occur in the data file test.dat");
    EXPECT_EQ(q->lines[q->lines.size() - 2], " Increase the value of ILNDAT in RDMACHIN.");
}

TEST(ParseLimits, TooManyTokensOnOneRecordStops) {
    // x, "=", then value and blank tokens, and the record end: 2 + (2n - 1) + 1 tokens.
    auto tokens = [](int n) {
        std::string text = "x =";
        for (int i = 0; i < n; ++i) text += " 1";
        return parseText(text);
    };
    // 249 values give 2 + 497 + 1 = 500 tokens, which still fit; 250 values give 502.
    EXPECT_FALSE(tokens(249)->stopped);
    auto p = tokens(250);
    EXPECT_TRUE(p->stopped);
    EXPECT_EQ(p->lines.back(), "FATAL LEXPARSE: Internal error, too many stack elements");
}

}  // namespace
}  // namespace orvan::datafile
