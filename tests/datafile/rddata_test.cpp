// The reading calls: initialisation and recovery from the scratch file, typed reads with
// missing values, the input-error block of every code, range checks and the file list.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "datafile/parser.hpp"
#include "datafile/reader_state.hpp"
#include "datafile/record_reader.hpp"
#include "datafile/scratch_file.hpp"
#include "rddata_fixture.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {
namespace {

using testing::ReaderTest;

// Holds 13 variables of all types: the two columns x and y count as one each, and the lines with a
// semicolon define two. A lone - marks a missing value in a list, in a table or as the only value
// of a variable; minus and dminus hold the substitutes as ordinary numbers.
const char* const kData =
    "* soil data\n"
    "pondmx = 1.5 ! cm\n"
    "nlay = 3\n"
    "metfil = 'weather.dat'\n"
    "heads = 3*-100.0 -50.0\n"
    "counts = 1 - 3\n"
    "names = 'a' 'bb' -\n"
    "start = 1-jan-1990 ; moments = 1990-02-03 12:30\n"
    "x y\n"
    "1.0 10.0\n"
    "2.0 -\n"
    "gone = -\n"
    "minus = -99 ; dminus = -99.99\n";

using ReadingCalls = ReaderTest;

TEST_F(ReadingCalls, DeliverEveryTypeWithMissingValues) {
    init("soil.dat", kData);
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{" Data file   SOIL.DAT with  13 variables parsed by RDINDX"});
    double pondmx = 0;
    // The name matches whatever its case, and blanks around it, as in the next read, do not
    // matter.
    RDSDOR(sim(), "PondMx", 0.0, 10.0, pondmx);
    EXPECT_EQ(pondmx, 1.5);
    int nlay = 0;
    RDSINR(sim(), "  nlay", 1, 40, nlay);
    EXPECT_EQ(nlay, 3);
    std::string metfil;
    RDSCHA(sim(), "metfil", metfil);
    EXPECT_EQ(metfil, "weather.dat");

    std::array<double, 6> heads{};
    int n = 0;
    RDADOR(sim(), "heads", -1000.0, 0.0, heads, n);
    EXPECT_EQ(n, 4);
    // 3*-100.0 -50.0 gives n = 4; the elements of the array beyond the values read are set to the
    // missing value -99.99, not left as they were.
    EXPECT_EQ(heads, (std::array<double, 6>{-100.0, -100.0, -100.0, -50.0, -99.99, -99.99}));
    std::array<int, 3> counts{};
    RDFINR(sim(), "counts", 0, 5, counts, 3);
    // The - arrives as -99, which is outside 0 to 5 but is not checked against the range.
    EXPECT_EQ(counts, (std::array<int, 3>{1, -99, 3}));
    RDAINR(sim(), "counts", 0, 5, counts, n);
    EXPECT_EQ(n, 3);
    std::array<std::string, 3> names;
    RDFCHA(sim(), "names", names, 3, 5);
    // The last argument, 5, is the length of the receiving strings: the substitute is cut to it,
    // whereas the read below without a length delivers it whole.
    EXPECT_EQ(names, (std::array<std::string, 3>{"a", "bb", "- MIS"}));
    RDACHA(sim(), "names", names, n);
    EXPECT_EQ(names[2], "- MISSING -");

    double start = 0;
    RDSTIM(sim(), "start", start);
    // Day 1 is 1 January 1900; the 90 years before 1990 have 90 * 365 + 22 leap days = 32872, so
    // the next day is 32873.
    EXPECT_EQ(start, 32873.0);
    std::array<double, 2> moments{};
    RDATIM(sim(), "moments", moments, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(moments[0], 32906.0);
    // A time without a date is a fraction of a day: 12:30 is 12.5 hours out of 24.
    EXPECT_DOUBLE_EQ(moments[1], 12.5 / 24.0);

    std::array<double, 2> x{}, y{};
    RDFDOR(sim(), "x", 0.0, 5.0, x, 2);
    RDFDOR(sim(), "y", 0.0, 20.0, y, 2);
    EXPECT_EQ(x, (std::array<double, 2>{1.0, 2.0}));
    // The missing value in the second row of the table keeps its place in the column; it does not
    // shift or shorten it.
    EXPECT_EQ(y, (std::array<double, 2>{10.0, -99.99}));

    // A variable with only missing values is read as any type, without a range check.
    double gone = 0;
    RDSDOR(sim(), "gone", 1.0, 2.0, gone);
    EXPECT_EQ(gone, -99.99);
    int igone = 0;
    RDSINR(sim(), "gone", 1, 2, igone);
    EXPECT_EQ(igone, -99);
    std::string sgone;
    RDSCHA(sim(), "gone", sgone);
    EXPECT_EQ(sgone, "- MISSING -");
    // Values written as the substitutes are not range checked either.
    int minus = 0;
    RDSINR(sim(), "minus", 0, 10, minus);
    EXPECT_EQ(minus, -99);
    double dminus = 0;
    RDSDOR(sim(), "dminus", 0.0, 10.0, dminus);
    EXPECT_EQ(dminus, -99.99);
}

TEST_F(ReadingCalls, SecondInitialisationRecoversTheIndexFromTheScratchFile) {
    init("soil.dat", kData);
    init("other.dat", "a = 1");
    EXPECT_TRUE(scratchExists("RD$00001.TMP"));
    EXPECT_TRUE(scratchExists("RD$00002.TMP"));
    // Takes the two parse lines off the log, so that the next check sees the recovery alone.
    newLogLines();
    // The file changes on disk: the data seen are those of the first parse.
    init("soil.dat", "pondmx = 9.0 ; oops = ");
    // The new text ends with a name without a value and would stop the run if it were parsed. That
    // it does not, and that pondmx is still 1.5 below, shows that RDINIT did not read the data
    // file again.
    EXPECT_EQ(newLogLines(), std::vector<std::string>{" Contents of SOIL.DAT recovered from TMP file"});
    double pondmx = 0;
    RDSDOR(sim(), "pondmx", 0.0, 10.0, pondmx);
    EXPECT_EQ(pondmx, 1.5);
    std::array<double, 4> heads{};
    RDFDOR(sim(), "heads", -1000.0, 0.0, heads, 4);
    EXPECT_EQ(heads[3], -50.0);

    // Without its scratch file the file is parsed again.
    closeUnit(sim().io, 10);
    // OTHER.DAT is still in the list of files, but an entry without its scratch file cannot be
    // recovered, so the new text is parsed and a is 2.
    std::filesystem::remove(resolveName(sim().io, "RD$00002.TMP"));
    init("other.dat", "a = 2");
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{" Data file   OTHER.DAT with   1 variables parsed by RDINDX"});
    int a = 0;
    RDSINR(sim(), "a", 0, 5, a);
    EXPECT_EQ(a, 2);

    RDDTMP(sim(), 11);
    // One line for each scratch file, in the order of the list. The second name shows that the
    // file parsed again got its old number back.
    EXPECT_EQ(newLogLines(), (std::vector<std::string>{" Temporary file RD$00001.TMP deleted by RDDTMP",
                                                       " Temporary file RD$00002.TMP deleted by RDDTMP"}));
    EXPECT_FALSE(scratchExists("RD$00001.TMP"));
    // RDDTMP also ends the access to the current data file: a read after it stops until RDINIT is
    // called again.
    EXPECT_TRUE(stops([](Simulation& s) {
        double v = 0;
        RDSDOR(s, "pondmx", 0.0, 10.0, v);
    }));
    EXPECT_EQ(newLogLines(), std::vector<std::string>{" ERROR in RDDATA: no data file active"});
}

// The scratch file is written in one transfer after the index: byte for byte the file that the
// records give written one by one to a stream, index included, whatever the number of records
// (here a table of 3 columns that fill several chained records each).
TEST_F(ReadingCalls, ScratchFileWrittenInOnePieceHasTheRecordLayout) {
    std::string data = "pondmx = 1.5\nname = 'clay'\nt1 t2 t3\n";
    // Gives 60 rows with an integer, a real and a column of missing values only, so the three
    // kinds of column are all stored next to each other.
    for (int i = 0; i < 60; ++i) data += std::to_string(i) + " " + std::to_string(i * 0.5) + " -\n";
    init("table.dat", data);
    std::stringstream expected(std::ios::in | std::ios::out | std::ios::binary);
    {
        std::istringstream in(data);
        RecordReader reader(in);
        StreamScratchRecords records(expected);
        // The data have no errors, so nothing needs to be shown; fatal may not return and
        // therefore still throws.
        struct Quiet : ParseMessages {
            void write(std::string_view) override {}
            void prepare() override {}
            [[noreturn]] void fatal(std::string_view, std::string_view) override { throw Stop("parse"); }
        } messages;
        ParseResult result = RDINDX(reader, records, "table.dat", messages);
        // The index goes behind the data: the parse returns the first free record, and the writer
        // continues there. Starting elsewhere would overwrite values or leave a gap, and the bytes
        // would differ.
        ScratchWriter appender(records, result.nextFreeRecord);
        appender.writeIndex("TABLE.DAT", result.index);
    }
    std::ifstream written(resolveName(sim().io, "RD$00001.TMP"), std::ios::binary);
    std::ostringstream bytes;
    bytes << written.rdbuf();
    // Makes sure that the comparison covers many records and their chaining, not just one block.
    EXPECT_GT(bytes.str().size(), 10u * kScratchRecordBytes);
    EXPECT_EQ(bytes.str(), expected.str());
    std::array<int, 60> t1{};
    int found = 0;
    // Equal bytes alone do not show that the file can be used, so a column is read back through
    // the reading call, up to its last row.
    RDAINR(sim(), "t1", 0, 100, t1, found);
    EXPECT_EQ(found, 60);
    EXPECT_EQ(t1[59], 59);
}

TEST_F(ReadingCalls, ADataFileWithErrorsStopsAndLeavesNoScratchFile) {
    writeFile("bad.dat", "a = 1\nb = 1 2.0\na = 3\n");
    // The file on disk is bad.dat: the name is found whatever its case. The report repeats it as
    // the caller wrote it, the line with the number of errors gives it in capitals.
    EXPECT_TRUE(stops([](Simulation& s) { RDINIT(s, 10, kLogUnit, "Bad.dat"); }));
    // Both errors are reported in one run, since the parse goes on after the first; RDINIT stops
    // only when the whole file has been parsed and the errors are counted.
    EXPECT_EQ(newLogLines(), (std::vector<std::string>{
                                 "",
                                 " Error(s) or Warning(s) while reading from Bad.dat",
                                 "",
                                 " Line Error text                               Somewhere here",
                                 " ==== ==========                               ==============",
                                 "    2 Inconsistent variable type               [b = 1 2.0]",
                                 "                                                      ^-^",
                                 "     3  Variable A: name already used",
                                 "",
                                 "",
                                 "",
                                 " Number of errors in data file BAD.DAT:   2",
                                 " Fatal execution error",
                             }));
    // A scratch file left here could later be taken for the contents of a good data file.
    EXPECT_FALSE(scratchExists("RD$00001.TMP"));
}

TEST_F(ReadingCalls, AMissingDataFileIsReportedByTheOpenCall) {
    EXPECT_TRUE(stops([](Simulation& s) { RDINIT(s, 10, kLogUnit, "absent.dat"); }));
    const auto log = newLogLines();
    // front() on an empty list is undefined, so the test must end here if nothing was logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), " ERROR in FOPENG: File does not exist");
}

TEST(ReadingCallsWithoutLog, ParseMessagesCreateRdindxLogOnTheLogUnit) {
    orvan::testing::TempDir dir;
    std::istringstream console(std::string(8, '\n'));
    std::ostringstream screen;
    Simulation sim(dir.path(), console, screen);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // RDINIT opens it. The 4 directly after the closing quote is the one error.
    std::ofstream(dir.path() / "key.dat") << "a = 1 2 3\nb = 'x'4\n";
    // Unit 15 has no file open and no message settings were made: the parse messages then open
    // rdindx.log themselves on the unit passed as log unit.
    EXPECT_THROW(RDINIT(sim, 10, 15, "key.dat"), Stop);
    std::ifstream log(dir.path() / "rdindx.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("    2 Illegal after CHARACTER string"), std::string::npos) << text.str();
    // The screen is on by default and shows the same report.
    EXPECT_NE(screen.str().find(" Number of errors in data file KEY.DAT:   1"), std::string::npos);
}

// ---- input errors: the four-line block ----

struct InputErrorCase {
    // Becomes the last part of the test name, so it may hold letters and digits only and must
    // differ from case to case.
    const char* name;
    // Makes the one call that has to stop; it runs after RDINIT of input.dat.
    std::function<void(Simulation&)> read;
    std::vector<std::string> block;  // the log lines after " INPUT ERROR" and its underline
};

class InputErrors : public ReaderTest, public ::testing::WithParamInterface<InputErrorCase> {};

TEST_P(InputErrors, WriteTheBlockAndStop) {
    // One variable of each type, a list of four and a list of three, so that a case can pick the
    // mismatch it needs.
    init("input.dat",
         "x = 5.0\ni = 5\ns = 'weather.dat'\nl = .true.\nt = 1-jan-2000\narr = 1.0 2.0 3.0 4.0\n"
         "three = 1.0 2.0 3.0\n");
    // Drops the line on the parsed file; what follows comes from the failing read alone.
    newLogLines();
    EXPECT_TRUE(stops(GetParam().read));
    std::vector<std::string> expected = {"", " INPUT ERROR", " ==========="};
    expected.insert(expected.end(), GetParam().block.begin(), GetParam().block.end());
    // The closing line names RDDATA here, unlike that of a range error, which has no routine name.
    expected.push_back(" Fatal execution error in RDDATA");
    EXPECT_EQ(newLogLines(), expected);
}

// The block, the message and, for a mismatch of type or count, what to write instead.
std::vector<std::string> single(const std::string& routine, const std::string& kind, const std::string& name,
                                const std::string& message, const std::string& hint = "") {
    // The leading blank line belongs to the block of a single value and brings it to the same four
    // lines as that of an array. The name is given in capitals, as the log shows it.
    std::vector<std::string> lines = {"", " Routine RDDATA, called by " + routine + ", attempts to read",
                                      " a single value from file INPUT.DAT",
                                      " into " + kind + " variable " + name, " ERROR in RDDATA: " + message};
    // Cases without advice leave the hint empty, and then no line at all is expected, not a blank
    // one.
    if (!hint.empty()) lines.push_back(" " + hint);
    return lines;
}

std::vector<std::string> array(const std::string& routine, const std::string& quantity,
                               const std::string& kind, const std::string& name, int declared,
                               const std::string& message, const std::string& hint = "") {
    // No blank line in front here: the declared length takes the fourth line of the block. It is
    // printed in a field of width 5, so the number of blanks before it depends on its digits.
    std::vector<std::string> lines = {
        " Routine RDDATA, called by " + routine + ", attempts to read",
        " " + quantity + " from file INPUT.DAT", " into " + kind + " array " + name,
        " (with declared length" + textfmt::I(declared, 5) + ") :", " ERROR in RDDATA: " + message};
    if (!hint.empty()) lines.push_back(" " + hint);
    return lines;
}

// Receiving variables of the reads in the tables.
struct Targets {
    double d = 0;
    int k = 0;
    std::string str;
    // Shorter than the four values of arr, so that a read can ask for more than the array holds;
    // d5 below has room to spare.
    std::array<double, 3> d3{};
    std::array<double, 5> d5{};
    std::array<int, 5> i5{};
};

INSTANTIATE_TEST_SUITE_P(
    Codes, InputErrors,
    ::testing::Values(
        InputErrorCase{"NameTooLong",
                       [](Simulation& s) {
                           Targets t;
                           // The name has 33 characters, two more than allowed; the block shows
                           // the first 31.
                           RDSDOR(s, "abcdefghijklmnopqrstuvwxyz0123456", 0, 1, t.d);
                       },
                       single("RDSDOR", "DOUBLE PRECISION", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
                              "Variable name too long")},
        InputErrorCase{"CountNotPositive",
                       [](Simulation& s) {
                           Targets t;
                           // A count of 0 is refused although arr exists and the array has room
                           // for five values.
                           RDFDOR(s, "arr", 0, 9, t.d5, 0);
                       },
                       array("RDFDOR", "precisely     0 values", "DOUBLE PRECISION", "ARR", 5,
                             "Requested number of values not positive")},
        InputErrorCase{"NotInFile",
                       [](Simulation& s) {
                           Targets t;
                           RDSDOR(s, "pondmx", 0, 1, t.d);
                       },
                       single("RDSDOR", "DOUBLE PRECISION", "PONDMX", "Variable name not in data file")},
        InputErrorCase{"Character",
                       [](Simulation& s) {
                           Targets t;
                           // The hint repeats the name as the caller wrote it, s, while the block
                           // prints S.
                           RDSDOR(s, "s", 0, 1, t.d);
                       },
                       single("RDSDOR", "DOUBLE PRECISION", "S", "On data file this is a CHARACTER string",
                              "Write a number, for instance s = 1.5")},
        InputErrorCase{"Integer",
                       [](Simulation& s) {
                           Targets t;
                           RDSCHA(s, "i", t.str);
                       },
                       single("RDSCHA", "CHARACTER", "I", "On data file this variable is INTEGER",
                              "Write a text between single quotes, for instance i = 'text'")},
        InputErrorCase{"Real",
                       [](Simulation& s) {
                           Targets t;
                           // The relaxed reading works one way only: an integer may be read as a
                           // real, but 5.0 is not taken as an integer even though nothing would be
                           // lost.
                           RDSINR(s, "x", 0, 10, t.k);
                       },
                       single("RDSINR", "INTEGER", "X", "On data file this variable is REAL",
                              "Write a whole number without a decimal point, for instance x = 1")},
        InputErrorCase{"Logical",
                       [](Simulation& s) {
                           Targets t;
                           RDSCHA(s, "l", t.str);
                       },
                       single("RDSCHA", "CHARACTER", "L", "On data file this variable is LOGICAL",
                              "Write a text between single quotes, for instance l = 'text'")},
        InputErrorCase{"DateTime",
                       [](Simulation& s) {
                           Targets t;
                           // A date is stored as a number of days, yet a read of a plain number
                           // refuses it instead of delivering that count.
                           RDSDOR(s, "t", 0, 1, t.d);
                       },
                       single("RDSDOR", "DOUBLE PRECISION", "T", "On data file this is a DATE_TIME",
                              "Write a number, for instance t = 1.5")},
        InputErrorCase{"Array",
                       [](Simulation& s) {
                           Targets t;
                           // A list is not cut to its first value when a single one is asked for.
                           RDSDOR(s, "arr", 0, 9, t.d);
                       },
                       single("RDSDOR", "DOUBLE PRECISION", "ARR", "On data file this variable is an array",
                              "Write a single value, without a repeat count, for instance arr = 1.5")},
        InputErrorCase{"NotOfRequestedSize",
                       [](Simulation& s) {
                           Targets t;
                           // Three values are asked for and fit in the array, but the file has
                           // four: the count must match exactly, and surplus values are not
                           // dropped silently.
                           RDFDOR(s, "arr", 0, 9, t.d3, 3);
                       },
                       array("RDFDOR", "precisely     3 values", "DOUBLE PRECISION", "ARR", 3,
                             "Array on data file not of requested size", "Write exactly 3 values")},
        InputErrorCase{"NotOfRequestedSizeBeforeTooLarge",
                       [](Simulation& s) {
                           Targets t;
                           // Both checks would fail, as the file has three values and the array
                           // room for three while four are asked for. The count on the file is
                           // compared first, so that message wins.
                           RDFDOR(s, "three", 0, 9, t.d3, 4);
                       },
                       array("RDFDOR", "precisely     4 values", "DOUBLE PRECISION", "THREE", 3,
                             "Array on data file not of requested size", "Write exactly 4 values")},
        InputErrorCase{"TooLarge",
                       [](Simulation& s) {
                           Targets t;
                           // The count now agrees with the file, four and four, and only the room
                           // for three is too small; this is what gets past the check of the case
                           // before.
                           RDFDOR(s, "arr", 0, 9, t.d3, 4);
                       },
                       array("RDFDOR", "precisely     4 values", "DOUBLE PRECISION", "ARR", 3,
                             "Array on data file too large", "Write at most 3 values")},
        InputErrorCase{"TooLargeAnyCount",
                       [](Simulation& s) {
                           Targets t;
                           int n = 0;
                           // The span has length 0, so even the single value of i is too much. A
                           // read with an open count has no request to compare, which leaves the
                           // size of the array as the limit.
                           RDAINR(s, "i", 0, 9, std::span<int>(t.i5.data(), 0), n);
                       },
                       array("RDAINR", "an unspecified number of values", "INTEGER", "I", 0,
                             "Array on data file too large", "Write at most 0 values")},
        InputErrorCase{"StringTooLong",
                       [](Simulation& s) {
                           Targets t;
                           // The 11 characters of weather.dat do not fit in 8, and the run stops
                           // instead of reading a shortened file name. Only the substitute for a
                           // missing string is cut to length.
                           RDSCHA(s, "s", t.str, 8);
                       },
                       single("RDSCHA", "CHARACTER", "S", "String(s) on data file too long")}),
    [](const ::testing::TestParamInfo<InputErrorCase>& info) { return std::string(info.param.name); });

// ---- range checks ----

struct RangeCase {
    const char* name;
    const char* text;
    // Reads one variable of range.dat, which holds the text of the case.
    std::function<void(Simulation&)> read;
    std::vector<std::string> lines;  // log lines before the fatal stop; empty: no stop
};

class RangeChecks : public ReaderTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeChecks, StopOnTheFirstValueOutside) {
    init("range.dat", GetParam().text);
    newLogLines();
    const bool stopped = stops(GetParam().read);
    // An empty list of lines stands for a read that must succeed, so the list decides both whether
    // a stop is expected and what is logged.
    EXPECT_EQ(stopped, !GetParam().lines.empty());
    std::vector<std::string> expected = GetParam().lines;
    // Added here because the closing line is the same for all cases that stop.
    if (stopped) expected.push_back(" Fatal execution error");
    EXPECT_EQ(newLogLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeChecks,
    ::testing::Values(
        RangeCase{"DoubleScalar",
                  "pondmx = 1500.0",
                  [](Simulation& s) {
                      Targets t;
                      // The blank after the name is gone in the message, but its case is kept,
                      // unlike in the input-error block. The value and both limits are printed
                      // with five significant digits.
                      RDSDOR(s, "pondmx ", 1.0, 1000.0, t.d);
                  },
                  {" ERROR in RDSDOR: Range error of identifier 'pondmx',",
                   "                  value =  1500.0    , range = [  1.0000    ,  1000.0    ]"}},
        RangeCase{"BoundsIncluded",
                  "pondmx = 1000.0",
                  [](Simulation& s) {
                      Targets t;
                      // The value equals the upper limit and passes: the limits belong to the
                      // range.
                      RDSDOR(s, "pondmx", 1.0, 1000.0, t.d);
                  },
                  {}},
        RangeCase{"ExponentForm",
                  "v = 1.5e-3",
                  [](Simulation& s) {
                      Targets t;
                      // 0.0015 is below 0.01. Numbers too small or too large for five digits in
                      // fixed form change to an exponent: 0.0015 becomes 0.15000E-02 and a million
                      // 0.10000E+07.
                      RDSDOR(s, "v", 0.01, 1.0e6, t.d);
                  },
                  {" ERROR in RDSDOR: Range error of identifier 'v',",
                   "                  value = 0.15000E-02, range = [ 0.10000E-01, 0.10000E+07]"}},
        RangeCase{"Reversed",
                  "pondmx = 3.0",
                  [](Simulation& s) {
                      Targets t;
                      // 3 lies between the two numbers, but the lower limit is above the upper
                      // one. The range itself is reported and no value is printed.
                      RDSDOR(s, "pondmx", 5.0, 1.0, t.d);
                  },
                  {" ERROR in RDSDOR: Range not valid of identifier 'pondmx'"}},
        RangeCase{"IntegerScalar",
                  "n = 11",
                  [](Simulation& s) {
                      Targets t;
                      RDSINR(s, "n", 0, 10, t.k);
                  },
                  {" ERROR in RDSINR: Range error of identifier 'n',",
                   "                  value =      11, range = [       0,      10]"}},
        RangeCase{"IntegerSubstitute",
                  "n = -99",
                  [](Simulation& s) {
                      Targets t;
                      // -99 is the substitute for a missing integer and is accepted though it is
                      // below 0; compare 11 in the case before.
                      RDSINR(s, "n", 0, 10, t.k);
                  },
                  {}},
        RangeCase{"ArrayElement",
                  "h = 1.0 2*- 50.0 99.0",
                  [](Simulation& s) {
                      Targets t;
                      int n = 0;
                      // The text expands to 1, two missing values, 50 and 99. The missing ones are
                      // passed over but keep their places, so the first value outside is element
                      // 4; 99 is not reported, because the run has stopped.
                      RDADOR(s, "h", 0.0, 10.0, t.d5, n);
                  },
                  {" ERROR in RDADOR: Range error of identifier 'h(  4)',",
                   "                  value =  50.000    , range = [  0.0000    ,  10.000    ]"}},
        RangeCase{"IntegerArrayReversed",
                  "c = 1 2",
                  [](Simulation& s) {
                      Targets t;
                      // Limits in the wrong order concern the whole array, so the message has the
                      // plain name without an element number.
                      RDFINR(s, "c", 3, 2, t.i5, 2);
                  },
                  {" ERROR in RDFINR: Range not valid of identifier 'c'"}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// ---- the list of parsed files ----

TEST_F(ReadingCalls, ListOfParsedFilesHoldsOneHundredFiles) {
    // Two files more than the list holds: the first of them must cause the notice, the second must
    // not repeat it.
    for (int i = 1; i <= 102; ++i) {
        init("f" + std::to_string(i) + ".dat", "v = " + std::to_string(i));
        closeUnit(sim().io, 10);
    }
    auto log = newLogLines();
    const std::vector<std::string> notice = {
        "",
        " MESSAGE from RDDATA: After reading with RDINIT the data",
        " file F101.DAT",
        " the list of file names appears to be full. Hence, the name",
        " of the analyzed file cannot be included in the list, which",
        " implies that RDINIT will not recover the file contents from",
        " temporary file when you initialize the same file once again.",
        " When you, in a rerun loop for instance, repeatedly use this",
        " file, the data will be parsed again and again. To avoid that,",
        " use RDPARS for files you initialize only once and/or increase",
        " PARAMETER INFDEC in RDDATA.",
        " This message will not be repeated for other files.",
    };
    // 100 parse lines, then the notice, then the parse lines of files 101 and 102.
    ASSERT_EQ(log.size(), 100u + notice.size() + 2u);
    EXPECT_EQ(
        std::vector<std::string>(log.begin() + 100, log.begin() + 100 + static_cast<long>(notice.size())),
        notice);
    // Files 101 and 102 were parsed and could be read, but the list did not grow for them.
    EXPECT_EQ(sim().reader.files.size(), 100u);
    EXPECT_EQ(sim().reader.files.back().scratchName, "RD$00100.TMP");

    // Files outside the list share RD$00000.TMP and are parsed at every initialisation.
    init("f101.dat", "v = 1001");
    EXPECT_EQ(newLogLines(),
              std::vector<std::string>{" Data file   F101.DAT with   1 variables parsed by RDINDX"});
    int v = 0;
    RDSINR(sim(), "v", 0, 2000, v);
    // The new text is seen at once, 1001 instead of 101, because there is no entry from which the
    // old one could be recovered.
    EXPECT_EQ(v, 1001);
    init("f50.dat", "v = 0");
    EXPECT_EQ(newLogLines(), std::vector<std::string>{" Contents of F50.DAT recovered from TMP file"});
    RDSINR(sim(), "v", 0, 2000, v);
    // F50.DAT is in the list, so its new text v = 0 is ignored and the value of the first parse
    // returns.
    EXPECT_EQ(v, 50);

    RDDTMP(sim(), 11);
    // One line for each file of the list; the shared scratch file is not in it, so it is neither
    // reported nor deleted, as the last check shows.
    EXPECT_EQ(newLogLines().size(), 100u);
    EXPECT_FALSE(scratchExists("RD$00001.TMP"));
    EXPECT_FALSE(scratchExists("RD$00100.TMP"));
    EXPECT_TRUE(scratchExists("RD$00000.TMP"));
}

}  // namespace
}  // namespace orvan::datafile

namespace orvan::datafile {
namespace {

// The De Bilt weather file of 2016 (366 rows, 11 columns), read with both line ends.
TEST_F(ReadingCalls, RealWeatherFileReadsBackEveryColumn) {
    // Opened in binary mode, so that the carriage returns of the file reach the test unchanged.
    std::ifstream in(std::filesystem::path(ORVAN_SOURCE_DIR) / "tests/datafile/data/real.016",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string unix = text.str();
    // Takes the carriage return out of each \r\n pair and leaves the line feed, which makes the
    // second copy differ in its record ends alone.
    for (std::size_t p; (p = unix.find("\r\n")) != std::string::npos;) unix.erase(p, 1);
    for (const std::string& name : {std::string("real.016"), std::string("unix.016")}) {
        // The two copies have different names; under one name the second round would be recovered
        // from the scratch file and its line ends not parsed.
        init(name, name == "real.016" ? text.str() : unix);
        std::array<std::string, 366> station;
        std::array<int, 366> dd{}, mm{}, yyyy{};
        std::array<double, 366> rad{}, tmin{}, tmax{}, hum{}, wind{}, rain{}, etref{};
        RDFCHA(sim(), "station", station, 366, 8);
        // Asking for exactly 366 values also checks the number of rows: a lost or doubled record
        // would stop the read. The limits are wide, to catch values that landed in the wrong
        // column.
        RDFINR(sim(), "dd", 1, 31, dd, 366);
        RDFINR(sim(), "mm", 1, 12, mm, 366);
        RDFINR(sim(), "yyyy", 1, 9999, yyyy, 366);
        RDFDOR(sim(), "rad", 0.0, 5.0e4, rad, 366);
        RDFDOR(sim(), "tmin", -50.0, 60.0, tmin, 366);
        RDFDOR(sim(), "tmax", -50.0, 60.0, tmax, 366);
        RDFDOR(sim(), "hum", 0.0, 10.0, hum, 366);
        RDFDOR(sim(), "wind", 0.0, 100.0, wind, 366);
        RDFDOR(sim(), "rain", 0.0, 1000.0, rain, 366);
        RDFDOR(sim(), "etref", 0.0, 100.0, etref, 366);
        EXPECT_EQ(station[0], "DeBilt");
        EXPECT_EQ(station[365], "DeBilt");
        // The first and last rows are compared across columns, so that a shift by one row or one
        // column shows.
        EXPECT_EQ((std::array<double, 7>{rad[0], tmin[0], tmax[0], hum[0], wind[0], rain[0], etref[0]}),
                  (std::array<double, 7>{1760.0, -0.2, 7.5, 0.721, 2.24, 0.0, 0.34}));
        EXPECT_EQ((std::array<int, 3>{dd[365], mm[365], yyyy[365]}), (std::array<int, 3>{31, 12, 2016}));
        EXPECT_EQ((std::array<double, 3>{rad[365], tmin[365], etref[365]}),
                  (std::array<double, 3>{830.0, 0.8, 0.19}));
        double total = 0;
        for (double r : rain) total += r;
        // The amounts are decimal fractions that binary numbers hold only approximately, so their
        // sum is compared with a tolerance.
        EXPECT_NEAR(total, 838.0, 1e-9);
        closeUnit(sim().io, 10);
    }
}

}  // namespace
}  // namespace orvan::datafile

namespace orvan::datafile {
namespace {

using ScratchFiles = testing::ReaderTest;

// Scratch names are taken by exclusive creation: a file of that name that the run did not make
// is never written over, unless the run holds the lock of its directory (then the file is left
// from a run that was killed).
TEST_F(ScratchFiles, ANameInUseIsSkippedUnlessTheDirectoryIsLocked) {
    // Lower case on purpose: the name counts as taken by RD$00001.TMP whatever its case.
    writeFile("rd$00001.tmp", "another simulation's scratch file");
    init("a.dat", "v = 1");
    // Number 1 is in use by the foreign file and the lock is not held, so the next free number is
    // taken; b.dat then finds 2 taken as well and gets 3.
    EXPECT_EQ(sim().reader.files.back().scratchName, "RD$00002.TMP");
    init("b.dat", "v = 2");
    EXPECT_EQ(sim().reader.files.back().scratchName, "RD$00003.TMP");
    int v = 0;
    init("a.dat", "v = 9");  // recovered from its own scratch file
    RDSINR(sim(), "v", 0, 9, v);
    // The list entry remembers the number really used, 2, so the recovery finds the right file and
    // delivers 1, not the 9 now on disk.
    EXPECT_EQ(v, 1);
    // Deletes the files of the list only; the foreign file must come through with its text
    // unchanged.
    RDDTMP(sim(), 11);
    EXPECT_FALSE(scratchExists("RD$00002.TMP"));
    EXPECT_FALSE(scratchExists("RD$00003.TMP"));
    std::ifstream foreign(dir_.path() / "rd$00001.tmp");
    std::string text;
    std::getline(foreign, text);
    EXPECT_EQ(text, "another simulation's scratch file");

    // A second simulation in the same directory keeps to its own files.
    std::istringstream in;
    std::ostringstream out;
    // Has its own list of files but shares the directory, so only the files on disk keep the two
    // simulations apart.
    Simulation other(dir_.path(), in, out);
    init("c.dat", "v = 3");
    writeFile("d.dat", "v = 4");
    RDINIT(other, 12, 0, "d.dat");
    EXPECT_EQ(sim().reader.files.back().scratchName, "RD$00003.TMP");
    // Numbers 2 and 3 were free again after RDDTMP. The first simulation holds 3 by now; the
    // second one passes over the foreign number 1 and takes 2.
    EXPECT_EQ(other.reader.files.back().scratchName, "RD$00002.TMP");
    RDSINR(other, "v", 0, 9, v);
    EXPECT_EQ(v, 4);
    // Goes back to the first simulation after the second has written its file: the value must
    // still be 3, not the 4 of d.dat.
    RDINIT(sim(), 10, kLogUnit, "c.dat");
    RDSINR(sim(), "v", 0, 9, v);
    EXPECT_EQ(v, 3);
}

TEST_F(ScratchFiles, ALeftoverIsReplacedWhileTheRunHoldsItsDirectory) {
    // Must come before the first RDINIT, since holding the lock decides whether a scratch file
    // that exists is replaced or skipped.
    ASSERT_EQ(sim().io.runLock.acquire(dir_.path()), RunDirectoryLock::Result::Acquired);
    writeFile("rd$00001.tmp", "left by a run that was killed");
    init("a.dat", "v = 1");
    // Number 1 is used again instead of 2, and the value below comes from the new contents, so the
    // leftover text was replaced.
    EXPECT_EQ(sim().reader.files.back().scratchName, "RD$00001.TMP");
    int v = 0;
    RDSINR(sim(), "v", 0, 9, v);
    EXPECT_EQ(v, 1);
}

// After a stop the scratch files go as at a normal end, also one that a stop left open while
// its data file was parsed, and without messages after the message of the stop.
TEST_F(ScratchFiles, RemovedAfterAStop) {
    init("a.dat", "v = 1");
    std::string many;
    // 401 names, one more than a data file may have: the parse stops halfway, while the scratch
    // file of b.dat is still being written.
    for (int i = 0; i < 401; ++i) many += "v" + std::to_string(i) + " = 1\n";
    EXPECT_TRUE(stops([&](Simulation& s) {
        writeFile("b.dat", many);
        RDINIT(s, 10, kLogUnit, "b.dat");
    }));
    // Drops the messages of the stop, so that anything found afterwards comes from the removal.
    newLogLines();
    removeScratchFiles(sim());
    // RDDTMP logs each file it deletes; this removal has to stay silent, so that the message of
    // the stop remains the last one in the log.
    EXPECT_TRUE(newLogLines().empty());
    EXPECT_FALSE(scratchExists("RD$00001.TMP"));
    // The second file belongs to the parse that did not finish, so the removal has to cover more
    // than completed scratch files.
    EXPECT_FALSE(scratchExists("RD$00002.TMP"));
    EXPECT_FALSE(unitOpen(sim().io, 10));  // the unit of the scratch file being written
}

}  // namespace
}  // namespace orvan::datafile
