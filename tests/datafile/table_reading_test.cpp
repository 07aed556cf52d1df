// The shared table readers: pair tables hold exactly the values read and stop on an odd count or
// falling x; yearless dates become day indices of the agricultural year, stop on days that do
// not exist and on dates that do not rise strictly, and read 29 February of a common year as
// 1 March with a line in the log.
#include "datafile/table_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/reader_stop.hpp"
#include "rddata_fixture.hpp"
#include "core/dates.hpp"

namespace orvan::datafile {
namespace {

using TableReading = testing::ReaderTest;

// The message of the stop, empty when `reads` did not stop.
std::string stopMessage(const std::function<void()>& reads) {
    try {
        reads();
    } catch (const Stop& stop) {
        return stop.what();
    }
    return "";
}

TEST_F(TableReading, PairTablesHoldTheValuesReadOrStopNamingFileAndKeyword) {
    struct Case {
        const char* record;
        std::vector<double> values;  // the table read; empty: the reader stops
        std::string stop = "";       // the stop message after the file name
    };
    const std::vector<Case> cases = {
        {"0.0 1.0", {0.0, 1.0}},                          // one pair, ending on x = 0
        {"-10.0 2.0 -5.0 4.0", {-10.0, 2.0, -5.0, 4.0}},  // ending on a negative x
        {"0.0 0.5 1.0 0.8 1.0 1.2 30.0 1.2", {0.0, 0.5, 1.0, 0.8, 1.0, 1.2, 30.0, 1.2}},  // a step: x repeats
        {"0.0 1.0 10.0", {}, "the table gctb holds an odd number of values (3); it must hold pairs"},
        {"0.0 1.0 10.0 2.0 5.0 3.0", {}, "the x values of table gctb must not decrease (pair 3)"},
        {"0.0 1.0 -1.0 2.0", {}, "the x values of table gctb must not decrease (pair 2)"},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string name = "crop" + std::to_string(++file) + ".crp";
        init(name, std::string("* crop data\ngctb = ") + c.record + "\n");
        std::vector<double> table;
        const std::string message =
            stopMessage([&] { table = readPairTable(sim(), 10, name, "gctb", -100.0, 100.0, 30); });
        if (c.values.empty()) {
            EXPECT_EQ(message, " Fatal error in file: " + messageFileName(name) + ": " + c.stop);
            EXPECT_FALSE(unitOpen(sim().io, 10));  // the stop closes the data file
            continue;
        }
        EXPECT_EQ(message, "");
        EXPECT_EQ(table, c.values);
        closeUnit(sim().io, 10);
    }
}

// The stop message of dates that do not rise strictly, after the file name.
std::string notRising(int fmay, int entry) {
    return "the dates of dd_x, mm_x must rise strictly through the agricultural year from month " +
           std::to_string(fmay) + " (entry " + std::to_string(entry) + ")";
}

// Day indices of the agricultural year: day-month lists against the year starting in month fmay.
TEST_F(TableReading, YearlessDatesBecomeDayIndicesOfTheAgriculturalYear) {
    struct Case {
        int agYear, fmay;
        const char *days, *months;
        std::vector<int> indices;  // empty: the reader stops
        std::string stop = "";     // the stop message after the file name
        bool logLine = false;      // 29 February read as 1 March, with a line in the log
    };
    const std::vector<Case> cases = {
        // From 1 January of the leap year 2016.
        {2016, 1, "1 1 1 1", "1 4 7 10", {1, 92, 183, 275}},
        // From 1 April 2016: January and March belong to 2017.
        {2016, 4, "1 1 1 31 1", "4 7 10 12 1", {1, 92, 184, 275, 276}},
        {2016, 4, "1 31", "4 3", {1, 365}},
        // The same four dates in calendar order do not rise through a year starting in April.
        {2016, 4, "1 1 1 1", "1 4 7 10", {}, notRising(4, 2)},
        {2016, 1, "15 15", "2 2", {}, notRising(1, 2)},  // a date twice
        {2016, 1, "1 31", "1 4", {}, "the date 31/4 of dd_x, mm_x does not exist"},
        {2016, 1, "1*30", "1*2", {}, "the date 30/2 of dd_x, mm_x does not exist"},
        // 29 February exists in 2016; from April 2015 February lies in 2016 as well.
        {2016, 1, "28 29 1", "2 2 3", {59, 60, 61}},
        {2015, 4, "1*29", "1*2", {335}},
        // 29 February of a common year is 1 March, with a line in the log.
        {2017, 1, "1*29", "1*2", {60}, "", true},
        {2017, 1, "29 1", "2 3", {}, notRising(1, 2), true},  // then the same day as 1 March
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.days) + " / " + c.months + ", fmay " + std::to_string(c.fmay));
        const std::string name = "dates" + std::to_string(++file) + ".dat";
        init(name, std::string("dd_x = ") + c.days + "\nmm_x = " + c.months + "\n");
        newLogLines();
        const AgriculturalYear ag{DATONR(c.agYear, c.fmay, 1), c.agYear, c.fmay};
        std::vector<int> indices;
        const std::string message =
            stopMessage([&] { indices = readYearlessDates(sim(), 10, name, "dd_x", "mm_x", ag, 366); });
        const std::vector<std::string> log = newLogLines();
        if (c.logLine) {
            EXPECT_EQ(log,
                      std::vector<std::string>{" WARNING from table reader: 29/2 of dd_x, mm_x in " + name +
                                               " is read as 1/3 in 2017, which is not a leap year"});
        } else {
            EXPECT_TRUE(log.empty()) << log.front();
        }
        if (c.indices.empty()) {
            EXPECT_EQ(message, " Fatal error in file: " + messageFileName(name) + ": " + c.stop);
            continue;
        }
        EXPECT_EQ(message, "");
        EXPECT_EQ(indices, c.indices);
        closeUnit(sim().io, 10);
    }
}

}  // namespace
}  // namespace orvan::datafile
