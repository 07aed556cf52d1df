// Reading of the fixed irrigation file: dates without a year in the agricultural year of the
// present sub-run, full dates, the event values, and the stops on files that cannot be used.
#include "irrigation/rdirg.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irrigation_fixture.hpp"
#include "core/stop.hpp"

using namespace orvan;
using orvan::testing::IrrigationRun;

namespace {

// Two values per name, one for each event, so a file that uses these lines must also give two
// dates.
const std::string kValues = "depth = 25.0 10.0\nconc = 0.5 0.0\nsua = 0 1\n";

}  // namespace

// The first event of each file carries the case's date; the second is 1 July throughout, a month
// that none of the fmay values used here pushes into the next year.
TEST(FixedIrrigationFile, DatesWithoutYearFallInTheSubRunsAgriculturalYear) {
    struct Case {
        int fmay, agyear;
        int day, month;
        // Expected year and day number of the first event.
        int year, daynr;
    };
    // Day numbers count from 1 January: 15 May is 31 + 29 + 31 + 30 + 15 = 136 in leap year 2016
    // and 135 in 2017; 29 February 2017 becomes 31 + 28 + 1 = 60.
    const std::vector<Case> cases = {
        {4, 2016, 15, 2, 2017, 46},   // before fmay: the next calendar year
        {4, 2016, 15, 5, 2016, 136},  // from fmay on: the year the agricultural year began (leap)
        {4, 2017, 15, 5, 2017, 135},  // a later consecutive sub-run: its own year
        {4, 2017, 15, 2, 2018, 46},  {1, 2016, 15, 2, 2016, 46},
        {4, 2016, 29, 2, 2017, 60},  // 29/2 of a common year is 1 March (with a log line)
    };
    for (const Case& c : cases) {
        // A new run per case, since a file is parsed only once per run and each case rewrites
        // f.irg; the log searched below then holds this case's lines only.
        IrrigationRun run;
        run.sim.run.key.fmay = c.fmay;
        run.sim.run.AGYEAR = c.agyear;
        run.dir.write("f.irg", "dd_irg = " + std::to_string(c.day) +
                                   " 1\nmm_irg = " + std::to_string(c.month) + " 7\n" + kValues);
        irrigation::FixedIrrigation fixed;
        irrigation::RDIRG(run.sim, "f.irg", fixed);
        ASSERT_EQ(fixed.events.size(), 2u);
        const std::string what = std::to_string(c.day) + "/" + std::to_string(c.month) + " fmay " +
                                 std::to_string(c.fmay) + " from " + std::to_string(c.agyear);
        // Events keep the order of the file, not of time: with 15/2 and fmay 4 from 2016, event 0
        // falls in 2017 and event 1 in 2016.
        EXPECT_EQ(fixed.events[0].year, c.year) << what;
        EXPECT_EQ(fixed.events[0].daynr, c.daynr) << what;
        EXPECT_EQ(fixed.events[1].year, c.agyear + (7 < c.fmay ? 1 : 0)) << what;
        if (c.day == 29) {
            EXPECT_NE(run.log().find("is read as 1/3 in 2017"), std::string::npos);
        }
    }
}

TEST(FixedIrrigationFile, FullDatesAndTheValuesOfEachEvent) {
    IrrigationRun run;
    // Full dates are accepted only with this setting; the same date line with sw1fil 0 stops the
    // reading, as the next test shows.
    run.sim.run.key.sw1fil = 1;
    run.dir.write("f.irg", "date_irg = 15-jun-2016 1-jan-2017\n" + kValues);
    irrigation::FixedIrrigation fixed;
    irrigation::RDIRG(run.sim, "f.irg", fixed);
    ASSERT_EQ(fixed.events.size(), 2u);
    const irrigation::FixedEvent& a = fixed.events[0];
    const irrigation::FixedEvent& b = fixed.events[1];
    EXPECT_EQ(a.year, 2016);
    EXPECT_EQ(a.daynr, 167);
    // The depth stays in the file's unit, mm; IRRIG returns such an event as 2.5 cm.
    EXPECT_EQ(a.depth, 25.0);
    EXPECT_EQ(a.conc, 0.5);
    EXPECT_EQ(a.kind, 0);
    EXPECT_EQ(b.year, 2017);
    EXPECT_EQ(b.daynr, 1);
    EXPECT_EQ(b.depth, 10.0);
    EXPECT_EQ(b.kind, 1);
}

TEST(FixedIrrigationFile, StopsOnFilesItCannotUse) {
    struct Case {
        std::string what, text, message;
        // Defaults to 0, so only the case that needs 1 names it.
        int sw1fil = 0;
    };
    // Unlike 29/2 in a common year, which moves to 1 March, 31/6 stops the reading.
    const std::vector<Case> cases = {
        {"full dates with sw1fil 0", "date_irg = 15-jun-2016 1-jan-2017\n" + kValues,
         "with sw1fil = 0 in the key file the dates of fixed irrigation are given as day and month"},
        {"day and month with sw1fil 1", "dd_irg = 15 1\nmm_irg = 6 7\n" + kValues,
         "with sw1fil = 1 in the key file the dates of fixed irrigation are given as full dates", 1},
        {"a day the month lacks", "dd_irg = 31 1\nmm_irg = 6 7\n" + kValues,
         "the date 31/6 of dd_irg, mm_irg"},
        {"fewer months than days", "dd_irg = 15 1\nmm_irg = 1*6\n" + kValues, "MM_IRG"},
        {"fewer depths than dates",
         "dd_irg = 15 1\nmm_irg = 6 7\ndepth = 1*25.0\nconc = 0.0 0.0\nsua = 0 1\n", "DEPTH"},
        {"a kind out of range", "dd_irg = 15 1\nmm_irg = 6 7\ndepth = 25.0 10.0\nconc = 0.0 0.0\nsua = 0 2\n",
         "Range error of identifier 'sua(  2)'"},
        {"more than 10000 events",
         "dd_irg = 10001*1\nmm_irg = 10001*6\ndepth = 10001*1.0\nconc = 10001*0.0\nsua = 10001*0\n",
         "DD_IRG"},
    };
    for (const Case& c : cases) {
        IrrigationRun run;
        run.sim.run.key.sw1fil = c.sw1fil;
        run.dir.write("f.irg", c.text);
        irrigation::FixedIrrigation fixed;
        EXPECT_THROW(irrigation::RDIRG(run.sim, "f.irg", fixed), Stop) << c.what;
        // Stop alone does not tell which check failed; the text in the log ties the stop to the
        // case's own fault.
        EXPECT_NE(run.log().find(c.message), std::string::npos) << c.what;
    }
}
