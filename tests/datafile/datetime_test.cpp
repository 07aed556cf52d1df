/*
 * Checks the conversions between six calendar fields, a day number held in a double, and text made
 * from a template. Day 1.0 is 1 January 1900, earlier days count down through zero, and the
 * fraction is the time of day. The fixture creates the io state before each test, since the
 * helpers and the calls under test work through it. One helper turns fields into a day number,
 * which also supplies the input for the text tests; the other runs a call that must end in Stop
 * and hands back what it wrote to the console.
 */
#include "datafile/datetime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "io_fixture.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {
namespace {

using testing::IoFixture;

class DateTime : public IoFixture {
  protected:
    double value(const DateTimeFields& f, float fraction = 0.0f) {
        // The start value lies far below the lowest valid day, -693594, so a result that was never
        // stored cannot pass for a date.
        double v = -1e9;
        DTARDP(*io, f, fraction, v);
        return v;
    }
    // The console lines of a call that must stop.
    std::vector<std::string> stopLines(const std::function<void()>& call) {
        // Earlier output is dropped, so the returned lines belong to this call alone. The single
        // line end answers the prompt that comes before the stop.
        out.str("");
        in.str("\n");
        // Replacing the text of a stream does not reset its state. Without this, an end of input
        // met in an earlier call would make the next read fail.
        in.clear();
        EXPECT_THROW(call(), Stop);
        return consoleLines();
    }
    void SetUp() override { makeIo(); }
};

TEST_F(DateTime, FieldsToValue) {
    // These dates fix the scale: 1 January 1900 is 1, the day before it is 0, and years back to 1
    // give negative numbers.
    EXPECT_EQ(value({1900, 1, 1, 0, 0, 0}), 1.0);
    EXPECT_EQ(value({1899, 12, 31, 0, 0, 0}), 0.0);
    EXPECT_EQ(value({2000, 1, 1, 0, 0, 0}), 36525.0);
    EXPECT_EQ(value({1, 1, 1, 0, 0, 0}), -693594.0);
    // With year, month and day all zero the result is a bare time: 12 hours is half a day.
    EXPECT_EQ(value({0, 0, 0, 12, 0, 0}), 0.5);
    // Hours may exceed 23 and run on into the next day, so hour 25 equals 01:00 a day later.
    EXPECT_EQ(value({2000, 1, 1, 25, 0, 0}), value({2000, 1, 2, 1, 0, 0}));
    EXPECT_EQ(value({2000, 2, 29, 0, 0, 0}), 36584.0);
    // 1900 has no leap day, so 1 March is 31 + 28 + 1 = 60, and 6 hours add 0.25.
    EXPECT_EQ(value({1900, 3, 1, 6, 0, 0}), 60.25);
    EXPECT_DOUBLE_EQ(value({0, 0, 0, 0, 0, 1}, 0.5f), 1.5 / 86400.0);
}

TEST_F(DateTime, FieldChecksInOrder) {
    struct Case {
        DateTimeFields fields;
        float fraction;
        const char* message;
    };
    // A zero year or month is refused as a partial date, while negative values reach the check of
    // their own field. The fraction of a second must be at least 0 and below 1, and NaN is refused
    // too. In the last row the year is 9999, but hour 24 moves the result to the first day of year
    // 10000.
    const std::vector<Case> cases = {
        {{0, 1, 1, 0, 0, 0}, 0.0f, "year 0 or partial date not allowed"},
        {{2000, 0, 1, 0, 0, 0}, 0.0f, "year 0 or partial date not allowed"},
        {{-5, 1, 1, 0, 0, 0}, 0.0f, "illegal year"},
        {{2000, 13, 1, 0, 0, 0}, 0.0f, "month invalid"},
        {{2000, -1, 1, 0, 0, 0}, 0.0f, "month invalid"},
        {{2000, 4, 31, 0, 0, 0}, 0.0f, "day invalid"},
        {{1900, 2, 29, 0, 0, 0}, 0.0f, "day invalid"},
        {{2100, 2, 29, 0, 0, 0}, 0.0f, "day invalid"},
        {{2000, 1, 1, -1, 0, 0}, 0.0f, "hour invalid"},
        {{2000, 1, 1, 0, 60, 0}, 0.0f, "minute invalid"},
        {{2000, 1, 1, 0, 0, 60}, 0.0f, "seconds invalid"},
        {{2000, 1, 1, 0, 0, 0}, 1.0f, "fractional seconds invalid"},
        {{2000, 1, 1, 0, 0, 0}, -0.1f, "fractional seconds invalid"},
        {{2000, 1, 1, 0, 0, 0}, std::nanf(""), "fractional seconds invalid"},
        {{10000, 1, 1, 0, 0, 0}, 0.0f, "year above 9999"},
        {{9999, 12, 31, 24, 0, 0}, 0.0f, "year above 9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(
            stopLines([&] { value(c.fields, c.fraction); }),
            (std::vector<std::string>{std::string(" ERROR in DTARDP: ") + c.message, " Press <Enter>"}));
    }
    // The last whole second of year 9999 is still accepted, so the limit is not one day early.
    EXPECT_EQ(value({9999, 12, 31, 23, 59, 59}), 2958464.0 + 86399.0 / 86400.0);
}

TEST_F(DateTime, ValueToFields) {
    struct Case {
        double value;
        DateTimeFields fields;
    };
    // A time half a microsecond before midnight is taken as the next day at 00:00:00. Half a
    // second before midnight stays at 23:59:59, with the rest left in the fraction.
    const std::vector<Case> cases = {
        {1.0, {1900, 1, 1, 0, 0, 0}},
        {0.0, {1899, 12, 31, 0, 0, 0}},
        {0.5, {1899, 12, 31, 12, 0, 0}},
        {-693594.0, {1, 1, 1, 0, 0, 0}},
        {36525.0 + 86399.9999995 / 86400.0, {2000, 1, 2, 0, 0, 0}},  // just before midnight
        {36525.0 + 86399.5 / 86400.0, {2000, 1, 1, 23, 59, 59}},
        {36584.75, {2000, 2, 29, 18, 0, 0}},
        {2958464.5, {9999, 12, 31, 12, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        DateTimeFields f{};
        // Starting below zero makes the later check show that the fraction was really stored.
        float fraction = -1.0f;
        DTDPAR(*io, c.value, f, fraction);
        EXPECT_EQ(f, c.fields);
        EXPECT_GE(fraction, 0.0f);
    }
    DateTimeFields f{};
    float fraction = 0.0f;
    DTDPAR(*io, 36525.0 + 86399.5 / 86400.0, f, fraction);
    // Near 36525 a double resolves about 6e-7 seconds, so the fraction can only be compared within
    // a tolerance.
    EXPECT_NEAR(fraction, 0.5f, 1e-5f);
    // When the fields move on to midnight the fraction must drop to zero with them, or fields and
    // fraction together would lie almost a second late.
    DTDPAR(*io, 36525.0 + 86399.9999995 / 86400.0, f, fraction);
    EXPECT_EQ(fraction, 0.0f);
}

TEST_F(DateTime, ValueChecks) {
    struct Case {
        double value;
        const char* message;
    };
    // The first two rows are one day beyond each end of the calendar: 2958464 is the last valid
    // day and -693594 the first.
    const std::vector<Case> cases = {
        {2958465.0, "year above 9999"},
        {-693595.0, "date before 1-jan-0001"},
        {-1e300, "date before 1-jan-0001"},
        {std::nan(""), "invalid date/time value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The outputs start with other values, so the checks after the stop show that they are
        // cleared even when the call does not return normally.
        DateTimeFields f{1, 2, 3, 4, 5, 6};
        float fraction = 0.5f;
        EXPECT_EQ(
            stopLines([&] { DTDPAR(*io, c.value, f, fraction); }),
            (std::vector<std::string>{std::string(" ERROR in DTDPAR: ") + c.message, " Press <Enter>"}));
        EXPECT_EQ(f, DateTimeFields{});
        EXPECT_EQ(fraction, 0.0f);
    }
}

TEST_F(DateTime, EveryDayOfTheCalendarRoundTrips) {
    // Walk the calendar day by day from 1 January 0001 to 31 December 9999.
    int y = 1, m = 1, d = 1;
    const std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The loop covers 3652059 days. The expected date comes from a plain day counter, not from the
    // conversion being tested, and a quarter day is added so that the hour must come out as 6.
    for (int serial = -693594; serial < 2958465; ++serial) {
        DateTimeFields f{};
        float fraction = 0.0f;
        DTDPAR(*io, serial + 0.25, f, fraction);
        // Both directions are compared for each day, and FAIL leaves the test at the first
        // mismatch instead of reporting the days after it too.
        if (f != DateTimeFields{y, m, d, 6, 0, 0} || serialDayNumber(y, m, d) != serial) {
            FAIL() << "day " << serial << " gives " << f[0] << "-" << f[1] << "-" << f[2] << " instead of "
                   << y << "-" << m << "-" << d;
        }
        const int length = m == 2 && isLeapYear(y) ? 29 : lengths[static_cast<std::size_t>(m - 1)];
        if (++d > length) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    // The counter moves once more after 31 December 9999, so it must end in year 10000.
    EXPECT_EQ(y, 10000);
}

TEST_F(DateTime, Templates) {
    struct Case {
        const char* format;
        DateTimeFields fields;
        float fraction;
        const char* text;
    };
    // Descriptors may be in either letter case and shortened, M for the month and MI for the
    // minute; other signs are copied. Leading blanks stay, trailing ones go. Seconds are rounded
    // when no fraction follows, so 2.5 gives 03, but cut when one does, so 2.75 gives 02 and
    // 0.750000. Fraction digits are cut as well: 0.1234567 ends in 123456.
    const std::vector<Case> cases = {
        {"DAY-MONTHST-YEAR HOUR:MIN:SEC", {2003, 3, 5, 9, 7, 2}, 0.0f, "05-Mar-2003 09:07:02"},
        {"DAY MONTHLT YEAR", {2003, 9, 7, 0, 0, 0}, 0.0f, "07 September 2003"},
        {"Day-MonthSt-Year", {2003, 9, 7, 0, 0, 0}, 0.0f, "07-Sep-2003"},
        {"  [y/m/d]  ", {987, 6, 5, 0, 0, 0}, 0.0f, "  [0987/06/05]"},
        {"MONTHS M MI H S", {2003, 3, 5, 9, 7, 2}, 0.0f, "Mar 03 07 09 02"},
        {"SEC", {0, 0, 0, 0, 0, 2}, 0.5f, "03"},
        {"SEC", {0, 0, 0, 0, 0, 59}, 0.75f, "60"},  // no carry into the minute
        {"HOUR:MIN:SEC.FSECONDS", {0, 0, 0, 9, 7, 2}, 0.1234567f, "09:07:02.123456"},
        {"SEC FSEC", {0, 0, 0, 9, 7, 2}, 0.75f, "02 0.750000"},
        {"F", {0, 0, 0, 0, 0, 0}, 0.0f, "0.000000"},
        {"-- 1 + 2 --", {2003, 3, 5, 0, 0, 0}, 0.0f, "-- 1 + 2 --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The old content must be replaced, not added to.
        std::string text = "old";
        DTDPST(*io, c.format, value(c.fields, c.fraction), text);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DateTime, TemplateErrors) {
    std::string twenty, twentyOne;
    // Builds twenty one-letter descriptors with 19 blanks between them, 39 pieces in all. That is
    // still accepted further down, while one more point or descriptor is too long.
    for (int k = 0; k < 20; ++k) twenty += (k ? " " : "") + std::string("D");
    twentyOne = twenty + " D";
    struct Case {
        std::string format;
        int declaredLength;
        std::vector<std::string> lines;
    };
    // An unknown descriptor is shown in upper case before the error. The row of 81 dashes declares
    // room for 200 characters, so it is the format that is too long and not the output. In the
    // last two rows the text does not fit in 10 characters: 07-September-2003 alone needs 17.
    const std::vector<Case> cases = {
        {"DAY of MONTHLT",
         80,
         {" Edit descriptor: OF", " ERROR in DTDPST: Date/time edit descriptor unknown"}},
        {"SECONDSX",
         80,
         {" Edit descriptor: SECONDSX", " ERROR in DTDPST: Date/time edit descriptor unknown"}},
        {"   ", 80, {" ERROR in DTDPST: empty format string"}},
        {"MONTH FSEC", 80, {" ERROR in DTDPST: Fractional seconds not allowed after previous descriptor"}},
        {twentyOne, 80, {" ERROR in DTDPST: date/time format too long"}},
        {twenty + ".", 80, {" ERROR in DTDPST: date/time format too long"}},
        {std::string(81, '-'), 200, {" ERROR in DTDPST: date/time format too long"}},
        {"DAY-MONTHLT-YEAR", 10, {" ERROR in DTDPST: output string too small"}},
        {"<<<<<<<<<<<<DAY", 10, {" ERROR in DTDPST: output string too small"}},
    };
    const double v = value({2003, 9, 7, 0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<std::string> expected = c.lines;
        expected.push_back(" Press <Enter>");
        std::string text;
        EXPECT_EQ(stopLines([&] { DTDPST(*io, c.format, v, text, c.declaredLength); }), expected);
    }
    std::string text;
    DTDPST(*io, twenty, v, text);
    // Twenty day numbers of two digits and 19 blanks make 59 characters.
    EXPECT_EQ(text.size(), 59u);
}

TEST_F(DateTime, SystemClockGivesAValidDate) {
    DateTimeFields f{};
    SYSDATETIME(f);
    // The date changes with each run, so only a lower bound for the year can be tested.
    EXPECT_GE(f[0], 2020);
    double v = 0.0;
    DTARDP(*io, f, 0.0f, v);  // stops if any field is out of range
    DateTimeFields back{};
    float fraction = 0.0f;
    DTDPAR(*io, v, back, fraction);
    // Whole seconds must survive the way to a day number and back without a change in any field.
    EXPECT_EQ(back, f);
}

}  // namespace
}  // namespace orvan::datafile
