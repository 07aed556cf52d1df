#include "core/dates.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace orvan;

TEST(Dates, DayNumbersOfMonthsInCommonAndLeapYears) {
    EXPECT_EQ(DATONR(2000, 3, 1), 61);
    EXPECT_EQ(DATONR(1900, 3, 1), 60);  // 1900 is not a leap year
    EXPECT_EQ(DATONR(2001, 12, 31), 365);
    EXPECT_EQ(DATONR(2004, 12, 31), 366);
    EXPECT_EQ(DATONR(2001, 2, 30), 61);  // a day beyond the month is accepted
}

TEST(Dates, MonthAndDayOfDayNumber) {
    struct Case {
        int year, daynr, month, day;
    };
    for (Case c : {Case{2004, 60, 2, 29}, Case{2003, 60, 3, 1}, Case{2003, 1, 1, 1}, Case{2003, 365, 12, 31},
                   Case{2003, 366, 12, 32}, Case{2000, 366, 12, 31}}) {
        int m = 0, d = 0;
        NRTODA(c.year, c.daynr, m, d);
        EXPECT_EQ(m, c.month) << c.year << " " << c.daynr;
        EXPECT_EQ(d, c.day) << c.year << " " << c.daynr;
    }
}

TEST(Dates, DaysBetweenDates) {
    EXPECT_EQ(FROMTO(365, 1999, 1, 2000), 1);
    EXPECT_EQ(FROMTO(1, 2000, 1, 2001), 366);
    EXPECT_EQ(FROMTO(10, 2000, 10, 2000), 0);
    EXPECT_EQ(FROMTO(1, 1999, 1, 2002), 365 + 366 + 365);
    EXPECT_EQ(FROMTO(1, 2001, 1, 2000), -366);  // end before start: negative count
}

TEST(Tables, InterpolationEndsAtFirstDecreasingX) {
    std::vector<double> t = {0, 1, 10, 2, 0, 0};
    EXPECT_DOUBLE_EQ(AFGEN(t, 6, -5), 1.0);
    EXPECT_DOUBLE_EQ(AFGEN(t, 6, 5), 1.5);
    EXPECT_DOUBLE_EQ(AFGEN(t, 6, 10), 2.0);
    EXPECT_DOUBLE_EQ(AFGEN(t, 6, 20), 2.0);
    std::vector<double> full = {0, 0, 1, 10, 2, 30};
    EXPECT_DOUBLE_EQ(AFGEN(full, 6, 1.5), 20.0);
    EXPECT_DOUBLE_EQ(AFGEN(full, 6, 3), 30.0);      // beyond the last pair
    std::vector<double> step = {0, 0, 1, 5, 1, 7};  // equal x values never divide by zero
    EXPECT_DOUBLE_EQ(AFGEN(step, 6, 1.0), 5.0);
}

TEST(Tables, IntervalSearchAndClamp) {
    std::vector<double> l = {1, 2, 3};
    EXPECT_EQ(STEPNR(l, 3, 2), 2);
    EXPECT_EQ(STEPNR(l, 3, 2.5), 2);
    EXPECT_EQ(STEPNR(l, 3, 0), 1);
    EXPECT_EQ(STEPNR(l, 3, 9), 3);
    std::vector<double> cut = {1, 2, 0, 0};
    EXPECT_EQ(STEPNR(cut, 4, 9), 2);
    EXPECT_DOUBLE_EQ(LIMITR8(0, 1, 1.5), 1.0);
    EXPECT_DOUBLE_EQ(LIMITR8(0, 1, -1), 0.0);
    EXPECT_DOUBLE_EQ(LIMITR8(0, 1, 0.3), 0.3);
}

// Given the number of values read, a table reads as written whatever follows it in its array
// (here zeros, as in a padded array): also a table that ends on x = 0 or on a negative x, which
// zero padding would otherwise continue with pairs (0, 0).
TEST(Tables, CountOfValuesReadDecidesWhereTheTableEnds) {
    struct Interpolation {
        std::vector<double> table;
        double x, y;
    };
    for (const Interpolation& c : {
             Interpolation{{0.0, 1.0}, 0.5, 1.0},  // one pair: constant
             Interpolation{{0.0, 1.0}, -3.0, 1.0}, Interpolation{{-10.0, 2.0, -5.0, 4.0}, -7.5, 3.0},
             Interpolation{{-10.0, 2.0, -5.0, 4.0}, 0.0, 4.0},  // beyond the last pair
             Interpolation{{-10.0, 2.0, 0.0, 4.0}, 20.0, 4.0},
             Interpolation{{0.0, 0.0, 10.0, 2.0}, 5.0, 1.0},  // ending on a positive x: as before
         }) {
        std::vector<double> padded = c.table;
        padded.resize(30, 0.0);
        SCOPED_TRACE(::testing::Message() << "pairs " << c.table.size() / 2 << ", x = " << c.x);
        EXPECT_DOUBLE_EQ(AFGEN(padded, static_cast<int>(c.table.size()), c.x), c.y);
    }
    struct Search {
        std::vector<double> list;
        double x;
        int index;
    };
    for (const Search& c : {
             Search{{0.0}, 5.0, 1},  // one stage stays the only stage
             Search{{-5.0}, 5.0, 1},
             Search{{-10.0, 0.0}, 5.0, 2},
             Search{{-10.0, 0.0}, -3.0, 1},
             Search{{1.0, 2.0, 3.0}, 2.5, 2},
         }) {
        std::vector<double> padded = c.list;
        padded.resize(30, 0.0);
        SCOPED_TRACE(::testing::Message() << "stages " << c.list.size() << ", x = " << c.x);
        EXPECT_EQ(STEPNR(padded, static_cast<int>(c.list.size()), c.x), c.index);
    }
}

TEST(Texts, ShiftAndClassify) {
    std::string r = "ab  ", l = "  ab", blank = "    ";
    SHIFTR(r);
    SHIFTL(l);
    SHIFTL(blank);
    EXPECT_EQ(r, "  ab");
    EXPECT_EQ(l, "ab  ");
    EXPECT_EQ(blank, "    ");
    bool isblank = false, iscomment = false;
    ANALIN("   ! a remark", isblank, iscomment);
    EXPECT_FALSE(isblank);
    EXPECT_TRUE(iscomment);
    ANALIN("", isblank, iscomment);
    EXPECT_TRUE(isblank);
    EXPECT_FALSE(iscomment);
    ANALIN("  x = 1 * 2", isblank, iscomment);
    EXPECT_FALSE(iscomment);
}
