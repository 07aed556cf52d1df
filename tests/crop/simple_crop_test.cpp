// The simple crop day by day: development, canopy and roots from the tables, the relative
// transpiration and yield, the end of the crop, and its output file.
#include "crop/simple_crop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "crop/crop_output.hpp"
#include "crop_fixture.hpp"
#include "datafile/units.hpp"

using namespace orvan;
using orvan::testing::CropLines;
using orvan::testing::CropRun;

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(SimpleCrop, FixedCycleEndsOnItsLastDay) {
    // DVS summed from 2/lcc falls a hair short of 2 for many lcc; the crop still ends on day lcc.
    for (int lcc : {6, 7, 10, 100, 120, 366}) {
        CropRun run;
        run.crop(1, CropLines{}.set("lcc", std::to_string(lcc)));
        run.start(1, 1, 1);
        EXPECT_EQ(run.liveUntilEnd(0.3, 0.3), lcc) << "lcc " << lcc;
        EXPECT_EQ(run.sim.run.CROPSTATUS, 1) << "lcc " << lcc;
    }
}

TEST(SimpleCrop, TemperatureSumsDriveDevelopment) {
    CropRun run;
    run.crop(1, CropLines{}.temperatureSums("80.0", "40.0", "5.0"));
    run.start(1, 100, 1);
    run.day(0.3, 0.3, 3.0);  // below tbase: no development
    EXPECT_EQ(run.sim.run.DVS, 0.0);
    for (int d = 0; d < 8; ++d) run.day(0.3, 0.3, 15.0);  // 10 degree-days a day, 10/80
    EXPECT_EQ(run.sim.run.DVS, 1.0);
    run.day(0.3, 0.3, 15.0);  // from anthesis on: 10/40
    EXPECT_EQ(run.sim.run.DVS, 1.25);
    EXPECT_EQ(run.sim.run.CROPSTATUS, 0);
}

TEST(SimpleCrop, DayReachingAnthesisSpendsTheRestOfItsSumAfterAnthesis) {
    // tsumea 80, tsumam 800, tbase 5: seven days of 10 degree-days leave 10 to anthesis; the
    // crossing day's degree-days beyond them develop over tsumam.
    struct Case {
        double tmean;     // of the crossing day
        double expected;  // DVS at its end, by hand
    };
    for (const Case& c : {Case{15.0, 1.0}, Case{15.4, 1.0 + 0.4 / 800.0}, Case{45.0, 1.0 + 30.0 / 800.0}}) {
        SCOPED_TRACE(c.tmean);
        CropRun run;
        run.crop(1, CropLines{}.temperatureSums("80.0", "800.0", "5.0"));
        run.start(1, 100, 1);
        for (int d = 0; d < 7; ++d) run.day(0.3, 0.3, 15.0);
        EXPECT_EQ(run.sim.run.DVS, 0.875);
        run.day(0.3, 0.3, c.tmean);
        EXPECT_NEAR(run.sim.run.DVS, c.expected, 1e-12);
    }
}

TEST(SimpleCrop, AnthesisToMaturityTakesTsumamDegreeDays) {
    // Changing temperatures: the degree-days after the crossing day up to the day of maturity add
    // up to tsumam, short of it by at most the crossing day's, beyond it by less than the last's.
    CropRun run;
    run.crop(1, CropLines{}.temperatureSums("80.0", "900.0", "0.0"));
    run.start(1, 100, 1);
    double crossingDay = 0.0, after = 0.0, last = 0.0;
    for (int d = 0; run.sim.run.CROPSTATUS == 0 && d < 400; ++d) {
        const double tmean = 15.0 + 10.0 * std::sin(0.3 * d);
        const bool beforeAnthesis = run.sim.run.DVS < 1.0;
        run.day(0.3, 0.3, tmean);
        if (beforeAnthesis && run.sim.run.DVS >= 1.0) crossingDay = tmean;
        if (!beforeAnthesis) after += tmean;
        last = tmean;
    }
    ASSERT_GT(crossingDay, 0.0);
    EXPECT_EQ(run.sim.run.CROPSTATUS, 1);
    EXPECT_GE(after, 900.0 - crossingDay);
    EXPECT_LT(after, 900.0 + last);
}

TEST(SimpleCrop, CanopyAndRootsFollowTheTables) {
    CropRun run;
    run.sim.soil.profile.rds = 30.0;
    run.crop(1, CropLines{}.set("lcc", "10").set("rdtb", "0.0 10.0 1.0 80.0 2.0 80.0"));
    run.start(1, 120, 1);
    const RunState& r = run.sim.run;
    EXPECT_EQ(r.LAI, 0.0);
    EXPECT_EQ(r.CFH, 0.8);
    EXPECT_EQ(r.RDMAX, 30.0);  // the soil allows no deeper roots than rds
    EXPECT_EQ(r.RD, 10.0);
    run.day(0.3, 0.3);  // DVS 0.2
    EXPECT_NEAR(r.LAI, 0.8, 1e-12);
    EXPECT_NEAR(r.CFH, 0.84, 1e-12);
    EXPECT_NEAR(r.RD, 24.0, 1e-12);
    for (int d = 0; d < 5; ++d) run.day(0.3, 0.3);
    EXPECT_EQ(r.RD, 30.0);

    // Soil cover: LAI is three times the cover; one-pair tables hold their value throughout.
    CropRun cover;
    cover.crop(1, CropLines{}.set("swgc", "2").set("gctb", "0.0 0.4").set("cftb", "1.0 1.1"));
    cover.start(1, 120, 1);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(cover.sim.run.SOILCOVER, 0.4);
        EXPECT_NEAR(cover.sim.run.LAI, 1.2, 1e-15);
        EXPECT_EQ(cover.sim.run.CFH, 1.1);
        cover.day(0.3, 0.3);
    }
}

TEST(SimpleCrop, RelativeYieldOfTheStagesSoFar) {
    struct Case {
        std::string what;
        std::string kytb;
        double ratio1, ratio2;  // TRACT/TRPOT in the days of DVS 0..0.5 and 0.5..1
        double rely;
    };
    const std::vector<Case> cases = {
        {"no stress", "0.0 0.5 0.5 1.0", 1.0, 1.0, 1.0},
        {"two stages", "0.0 0.5 0.5 1.0", 0.8, 0.5, (1 - 0.5 * 0.2) * (1 - 1.0 * 0.5)},
        {"one stage for the whole cycle", "0.0 1.5", 0.8, 0.5, 1 - 1.5 * (1 - 0.65)},
        // Without a limit each factor would be -0.2 and the product 0.04.
        {"ky 2, both stages stressed", "0.0 2.0 0.5 2.0", 0.4, 0.4, 0.0},
        {"ky 2, one stage stressed", "0.0 2.0 0.5 2.0", 0.4, 1.0, 0.0},
        {"ky 0", "0.0 0.0 0.5 0.0", 0.1, 0.1, 1.0},
    };
    for (const Case& c : cases) {
        CropRun run;
        run.crop(1, CropLines{}.set("lcc", "32").set("kytb", c.kytb));
        run.start(1, 120, 2);
        // lcc 32: DVS grows by 1/16 a day, 8 days per half unit of DVS.
        for (int d = 0; d < 8; ++d) run.day(0.4, 0.4 * c.ratio1);
        for (int d = 0; d < 8; ++d) run.day(0.4, 0.4 * c.ratio2);
        EXPECT_NEAR(run.sim.crop.simple.RELY, c.rely, 1e-12) << c.what;
        EXPECT_NEAR(run.sim.crop.simple.CRT, (c.ratio1 + c.ratio2) / 2, 1e-12) << c.what;
        EXPECT_NEAR(run.sim.run.TRREL, c.ratio2, 1e-12) << c.what;
    }
}

TEST(SimpleCrop, TheDaysTranspirationGoesToTheStageOfTheDaysStart) {
    CropRun run;
    run.crop(1, CropLines{}.set("lcc", "20"));  // DVS grows by 0.1 a day
    run.start(1, 120, 2);
    for (int d = 0; d < 7; ++d) run.day(0.5, 0.5);  // DVS 0.7
    run.day(0.5, 0.25);                             // the day from DVS 0.7: stage 2 of 0, 0.5, 1, 1.5
    const crop::SimpleCropState& s = run.sim.crop.simple;
    EXPECT_NEAR(s.STAGETRPOT[1], 2.5, 1e-12);
    EXPECT_NEAR(s.STAGETRPOT[2], 1.5, 1e-12);
    EXPECT_NEAR(s.STAGETRREL[2], 1.25 / 1.5, 1e-12);
    EXPECT_EQ(s.STAGETRPOT[3], 0.0);
    EXPECT_NEAR(s.RELY, 1 - 1.0 * (1 - 1.25 / 1.5), 1e-12);  // stages 1 and 2 only
}

TEST(SimpleCrop, NewCropStartsWithoutTheDeficitOfTheCropBefore) {
    CropRun run;
    run.crop(1, CropLines{}.set("lcc", "4"));
    run.crop(2, CropLines{}.set("lcc", "4").set("kytb", "0.0 1.0"));
    run.start(1, 120, 2);
    run.liveUntilEnd(0.4, 0.1);
    EXPECT_LT(run.sim.crop.simple.RELY, 0.5);
    // The next crop in the potential pass: transpiration at its potential keeps every ratio 1.
    run.start(2, 130, 1);
    EXPECT_EQ(run.sim.run.TRREL, 1.0);
    EXPECT_EQ(run.sim.crop.simple.CRT, 1.0);
    EXPECT_EQ(run.sim.crop.simple.RELY, 1.0);
    run.day(0.4, 0.4);
    EXPECT_EQ(run.sim.crop.simple.RELY, 1.0);
    EXPECT_EQ(run.sim.crop.simple.STAGETRPOT[1], 0.4);  // the sums restart too
    // A day without potential transpiration leaves the ratios as they were.
    run.day(0.4, 0.2);
    const double crt = run.sim.crop.simple.CRT, trrel = run.sim.run.TRREL;
    run.day(0.0, 0.0);
    EXPECT_EQ(run.sim.crop.simple.CRT, crt);
    EXPECT_EQ(run.sim.run.TRREL, trrel);
}

TEST(SimpleCrop, EndDateOfTheCalendarEndsTheCropBeforeMaturity) {
    CropRun run;
    run.crop(1, CropLines{}.set("lcc", "10"), 125, 2016);
    run.start(1, 120, 1);
    EXPECT_EQ(run.liveUntilEnd(0.3, 0.3), 6);  // days 120 .. 125
    EXPECT_EQ(run.sim.run.CROPSTATUS, 2);
    EXPECT_NEAR(run.sim.run.DVS, 1.2, 1e-12);
    // Maturity on the end date: the end date wins.
    CropRun both;
    both.crop(1, CropLines{}.set("lcc", "6"), 125, 2016);
    both.start(1, 120, 1);
    EXPECT_EQ(both.liveUntilEnd(0.3, 0.3), 6);
    EXPECT_EQ(both.sim.run.CROPSTATUS, 2);
}

TEST(SimpleCropOutput, GoldenLinesColumnByColumn) {
    CropRun run;
    run.crop(1, CropLines{}
                    .set("lcc", "8")
                    .set("cftb", "0.0 0.8 2.0 1.6")
                    .set("kytb", "0.0 0.4 0.5 1.0 1.0 0.8 1.5 0.4"));
    run.start(1, 122, 2);        // 1 May 2016; DVS grows by 0.25 a day
    run.day(0.4, 0.4, 15.0, 0);  // stage 1
    run.day(0.4, 0.2, 15.0, 1);  // stage 1: CRT 0.6/0.8, RELY 1 - 0.4 x 0.25
    run.day(0.4, 0.1, 15.0, 0);  // stage 2
    run.day(0.4, 0.4, 15.0, 0);  // stage 2: ratio 0.5/0.8
    run.day(0.4, 0.4, 15.0, 1);  // stage 3: CRT 1.5/2.0, RELY 0.9 x 0.625
    run.liveUntilEnd(0.4, 0.4);  // mature on 8 May, written without an output flag
    const std::vector<std::string> expected = {
        "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT  RELY*",
        "*dd/mm/yyyy  nr              -/cm  cm           *",
        "*<============><==><===><===><====><==><===><===>",
        "  2/05/2016 123   2 0.50 2.00   1.0  30 0.75 0.90",
        "  5/05/2016 126   5 1.25 3.50   1.3  50 0.75 0.56",
        "  8/05/2016 129   8 2.00 2.00   1.6  50 0.84 0.56",
    };
    EXPECT_EQ(lines(run.dir.read("out.cr1")), expected);
    EXPECT_FALSE(datafile::unitOpen(run.sim.io, run.sim.crop.output.unit));  // closed on its last day

    // Every field ends in the column of its '>' in the header, right after the field before it:
    // date 1-11 (day I3, month I2.2, year I4), T 12-15, DAYCROP 16-19, DVS 20-24, LAI 25-29,
    // CF/H 30-35, RD 36-39, CRT 40-44, RELY 45-49.
    const std::string& marks = expected[2];
    for (int end : {15, 19, 24, 29, 35, 39, 44, 49})
        EXPECT_EQ(marks[static_cast<std::size_t>(end - 1)], '>') << end;
    const std::string& line = expected[4];
    ASSERT_EQ(line.size(), 49u);
    const std::vector<std::pair<int, std::string>> fields = {
        {1, "  5"},    {4, "/"},      {5, "05"},      {7, "/"},     {8, "2016"},   {12, " 126"}, {16, "   5"},
        {20, " 1.25"}, {25, " 3.50"}, {30, "   1.3"}, {36, "  50"}, {40, " 0.75"}, {45, " 0.56"}};
    for (const auto& [column, text] : fields)
        EXPECT_EQ(line.substr(static_cast<std::size_t>(column - 1), text.size()), text) << column;
}

TEST(SimpleCropOutput, OneFilePerCropOrOneForTheWholeRun) {
    // sw1fil = 0: each crop has its own file, named by its calendar index.
    {
        CropRun run;
        run.crop(1, CropLines{}.set("lcc", "2"));
        run.crop(2, CropLines{}.set("lcc", "2"));
        run.start(1, 121, 2);
        run.liveUntilEnd(0.4, 0.4);
        run.start(2, 130, 2);
        run.liveUntilEnd(0.4, 0.4);
        EXPECT_EQ(lines(run.dir.read("out.cr1")).size(), 4u);
        EXPECT_EQ(lines(run.dir.read("out.cr2")).size(), 4u);
    }
    // sw1fil = 1: the first crop's file takes the lines of every later crop, one header for
    // crops of one kind.
    {
        CropRun run;
        run.sim.run.key.sw1fil = 1;
        run.crop(1, CropLines{}.set("lcc", "2"));
        run.crop(2, CropLines{}.set("lcc", "2"));
        run.start(1, 121, 2);
        run.liveUntilEnd(0.4, 0.4);
        run.start(2, 130, 2);
        run.liveUntilEnd(0.4, 0.4);
        crop::closeCropOutput(run.sim, false);
        const std::vector<std::string> all = lines(run.dir.read("out.cr1"));
        ASSERT_EQ(all.size(), 5u);
        EXPECT_EQ(all[3].substr(0, 11), "  1/05/2016");
        EXPECT_EQ(all[4].substr(0, 11), " 10/05/2016");
        EXPECT_FALSE(run.dir.exists("out.cr2"));
    }
}

TEST(SimpleCropOutput, CropOfAnotherKindWritesItsHeaderInTheSharedFile) {
    CropRun run;
    run.sim.run.key.sw1fil = 1;
    run.crop(1, CropLines{}.set("lcc", "2"));
    run.start(1, 121, 2);
    run.liveUntilEnd(0.4, 0.4);
    // Another kind of crop (entry 2) writes on the same unit with its own header; then a
    // simple crop again (entry 3) brings back the simple crop's header.
    const std::vector<std::string> other = {"*another header", "*of two lines"};
    run.sim.run.ICROP = 2;
    crop::writeCropLine(run.sim, crop::kDetailedCrop, other, "  5/05/2016 other", false);
    crop::writeCropLine(run.sim, crop::kDetailedCrop, other, "  6/05/2016 other", true);
    run.crop(3, CropLines{}.set("lcc", "1"));
    run.start(3, 140, 2);
    run.liveUntilEnd(0.4, 0.4);
    crop::closeCropOutput(run.sim, false);
    const std::vector<std::string> all = lines(run.dir.read("out.cr1"));
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[3].substr(0, 11), "  1/05/2016");
    EXPECT_EQ(all[4], "*another header");
    EXPECT_EQ(all[6], "  5/05/2016 other");
    EXPECT_EQ(all[7], "  6/05/2016 other");
    EXPECT_EQ(all[8], crop::simpleCropHeader()[0]);
    EXPECT_EQ(all[11].substr(0, 11), " 19/05/2016");
}

TEST(SimpleCropOutput, FileOfACropStillGrowingClosesWithItsSubRun) {
    for (int sw1fil : {0, 1}) {
        CropRun run;
        run.sim.run.key.sw1fil = sw1fil;
        run.crop(1, CropLines{}.set("lcc", "50"));
        run.start(1, 121, 2);
        run.day(0.4, 0.4, 15.0, 1);
        ASSERT_TRUE(datafile::unitOpen(run.sim.io, run.sim.crop.output.unit));
        const int unit = run.sim.crop.output.unit;
        crop::closeCropOutput(run.sim, true);  // end of the sub-run
        EXPECT_EQ(datafile::unitOpen(run.sim.io, unit), sw1fil == 1) << "sw1fil " << sw1fil;
        crop::closeCropOutput(run.sim, false);  // end of the run
        EXPECT_FALSE(datafile::unitOpen(run.sim.io, unit));
        EXPECT_EQ(lines(run.dir.read("out.cr1")).size(), 4u);
    }
}
