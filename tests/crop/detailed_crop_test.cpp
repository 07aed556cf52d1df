// The detailed crop day by day: its start from the initial weight, the daily leaf mass balance,
// development by temperature sums and day length, a crop of a whole year, the potential pass
// and the actual pass beside it, the output line, and the crop's stops.
#include "crop/detailed_crop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "crop/crop_output.hpp"
#include "detailed_crop_fixture.hpp"
#include "core/stop.hpp"
#include "core/astro.hpp"

using namespace orvan;
using orvan::testing::CropWeather;
using orvan::testing::DetailedCropLines;
using orvan::testing::DetailedCropRun;
using orvan::testing::stopMessage;

namespace {

// Splits on newlines with getline, so a newline at the very end adds no empty last element.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The fields of a data line of the crop file: date, T, DAYCROP, DVS, LAI, CF/H, RD, CRT0, CRT1,
// CPWDM, CWDM, CPWSO, CWSO, in their fixed columns (blanks removed).
std::vector<std::string> fields(const std::string& line) {
    // The columns are cut by width because neighbouring fields can touch: DVS 0.65, LAI 12.35 and
    // CF/H 1234.6 print as "0.6512.351234.6", which splitting on blanks would read as one field.
    // The widths must stay in step with the columns CROPD writes.
    static const int widths[] = {11, 4, 4, 5, 5, 6, 4, 5, 5, 6, 6, 6, 6};
    std::vector<std::string> out;
    std::size_t at = 0;
    for (const int w : widths) {
        // The start is held to the line's length because substr throws beyond it; a line that is
        // too short gives empty fields instead.
        std::string f = line.substr(std::min(at, line.size()), static_cast<std::size_t>(w));
        // The numbers are right-aligned, so only leading blanks go. For an all-blank field
        // find_first_not_of returns npos and erase empties the string.
        f.erase(0, f.find_first_not_of(' '));
        out.push_back(f);
        at += static_cast<std::size_t>(w);
    }
    return out;
}

// The data lines of the crop file out.cr1, in fields, after closing it.
std::vector<std::vector<std::string>> cropLines(DetailedCropRun& run) {
    crop::closeCropOutput(run.sim, false);
    std::vector<std::vector<std::string>> out;
    // The name comes from outfil[1] = "out" set in the fixture. Header lines start with "*" and
    // are skipped, so the result holds one element per printed day.
    for (const std::string& line : lines(run.dir.read("out.cr1")))
        if (!line.starts_with("*")) out.push_back(fields(line));
    return out;
}

// Zero-based positions in the result of fields(); they shift if a column is added to or taken from
// the widths there.
constexpr std::size_t kDaycrop = 2, kCpwdm = 9, kCwdm = 10, kCpwso = 11, kCwso = 12;

}  // namespace

// Checks the rooting depth limit for three soil and crop combinations, then the state right after
// the start, then root growth day by day with a dark day in between and with no share of growth
// going to the roots.
TEST(DetailedCrop, StartsFromItsInitialWeightAndRootsDownToItsLimit) {
    struct Case {
        double rds;
        const char* rdi;
        double rdmax;
    };
    // RDMAX = max(rdi, min(rds, rdc)) with rdc 50.
    for (const Case& c : {Case{100.0, "10.0", 50.0}, Case{30.0, "10.0", 30.0}, Case{30.0, "60.0", 60.0}}) {
        DetailedCropRun run;
        // Replaces the 100 cm set by the fixture and has to come before start(), where RDMAX is
        // worked out. For rds 30 and rdi 60 the result is max(60, min(30, 50)) = 60: an initial
        // depth beyond both limits wins.
        run.sim.soil.profile.rds = c.rds;
        run.crop(1, DetailedCropLines{}.set("rdi", c.rdi));
        run.start(1, 122);
        EXPECT_EQ(run.sim.run.RDMAX, c.rdmax) << "rds " << c.rds << " rdi " << c.rdi;
        EXPECT_EQ(run.sim.run.RD, std::stod(c.rdi));
    }
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{});
    run.start(1, 122);
    // s and r are references into the simulation, so the checks after later days see the new
    // values without fetching them again.
    const crop::DetailedCropState& s = run.state();
    const RunState& r = run.sim.run;
    // 75 kg/ha: 20 % roots, the rest 80 % leaves and 20 % stems.
    EXPECT_DOUBLE_EQ(s.WROOT, 15.0);
    // The roots take 15 of the 75 kg/ha; of the 60 left, 0.8 makes 48 for the leaves and 0.2 makes
    // 12 for the stems.
    EXPECT_DOUBLE_EQ(s.WLEAF, 48.0);
    EXPECT_DOUBLE_EQ(s.WSTEM, 12.0);
    EXPECT_EQ(s.WSTORE, 0.0);
    EXPECT_EQ(s.leaves.NLC(), 1);
    EXPECT_DOUBLE_EQ(r.LAI, 48.0 * 0.003);  // laiem of the file is replaced
    EXPECT_DOUBLE_EQ(s.LAIEXPON, r.LAI);
    EXPECT_EQ(r.CFH, 1.0);
    EXPECT_EQ(r.DVS, 0.0);
    EXPECT_EQ(r.CROPSTATUS, 0);
    // The roots grow 1.2 cm a day up to RDMAX while the crop assimilates; not on a dark day.
    double expected = 10.0;
    // From 10 cm, 40 cm more at 1.2 a day takes 34 growing days. With day 5 lost the limit is
    // reached on day 35, so 40 days cover both the growth and the stop at RDMAX.
    for (int d = 1; d <= 40; ++d) {
        const bool dark = d == 5;
        run.day(CropWeather{dark ? 0.0 : 18e6, 10.0, 20.0});
        if (!dark) expected = std::min(expected + 1.2, 50.0);
        EXPECT_NEAR(r.RD, expected, 1e-9) << "day " << d;
    }
    EXPECT_EQ(r.RD, 50.0);
    // Without root partitioning the roots do not grow deeper.
    DetailedCropRun noRoots;
    noRoots.crop(1, DetailedCropLines{}.set("frtb", "0.0 0.0 2.0 0.0"));
    noRoots.start(1, 122);
    noRoots.day(CropWeather{});
    EXPECT_EQ(noRoots.sim.run.RD, 10.0);
}

// Checks the leaf mass balance: dying leaves only move from WLEAF to WDLEAF, so the sum of the two
// may rise only by the mass formed that day. The cases reach leaf death by shading, by water
// stress and by age.
TEST(DetailedCrop, LivingAndDeadLeavesGrowByTheNewLeavesEveryDay) {
    struct Case {
        const char* what;
        DetailedCropLines lines;
        // Multiplied by the potential transpiration of 0.4 to give the actual one, so 1.0 is no
        // stress and 0.0 no transpiration at all.
        double stress;         // TRACT / TRPOT
        bool shading = false;  // the leaf area passes CRITLAI (self-shading)
    };
    const std::vector<Case> cases = {
        {"no stress, self-shading at a high leaf area", DetailedCropLines{}, 1.0, true},
        {"water stress", DetailedCropLines{}.set("perdl", "0.5"), 0.3},
        {"all leaves die of water stress", DetailedCropLines{}.set("perdl", "3.0"), 0.0},
        // Ages grow by exactly 0.5 a day ((15 - tbase) / (35 - tbase) with tbase -5), so classes reach a
        // span of 2 exactly.
        {"classes reaching their span exactly", DetailedCropLines{}.set("tbase", "-5.0").set("span", "2.0"),
         1.0},
        {"a life span of 0", DetailedCropLines{}.set("span", "0.0"), 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailedCropRun run;
        run.crop(1, c.lines);
        run.start(1, 122);
        const crop::DetailedCropState& s = run.state();
        double maxLai = 0.0;
        for (int d = 1; d <= 150 && run.sim.run.CROPSTATUS == 0; ++d) {
            // Both sums are copied before the day runs, because s refers to the live state that
            // day() changes.
            const double before = s.WLEAF + s.WDLEAF;
            const double dead = s.WDLEAF;
            run.day(CropWeather{}, 0.4, 0.4 * c.stress);
            // Class 1 holds the leaves formed on this day, so its mass is the expected gain of
            // living and dead leaves together.
            const double newLeaves = s.leaves.LCW(1);
            // The tolerance grows with the leaf mass but does not fall below 1e-9, so a tiny
            // canopy is not held to less than rounding error.
            ASSERT_NEAR(s.WLEAF + s.WDLEAF - before, newLeaves, 1e-9 * std::max(1.0, before)) << "day " << d;
            ASSERT_GE(s.WLEAF, 0.0) << "day " << d;
            ASSERT_GE(s.WDLEAF, dead) << "day " << d;
            for (int i = 1; i <= s.leaves.NLC(); ++i) ASSERT_GE(s.leaves.LCW(i), 0.0) << "day " << d;
            maxLai = std::max(maxLai, run.sim.run.LAI);
        }
        // Makes sure the case really reaches a high leaf area; otherwise the balance would hold
        // without self-shading ever being tried.
        if (c.shading) {
            EXPECT_GT(maxLai, 3.2);
        }
    }
}

TEST(DetailedCrop, LeavesLostByWaterStressEndTheCrop) {
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{}.set("perdl", "3.0"));
    run.start(1, 122);
    while (run.sim.run.DVS <= 0.5) run.day(CropWeather{});
    // Copied as values, since the next day overwrites the state they are compared with.
    const double living = run.state().WLEAF, dead = run.state().WDLEAF;
    run.day(CropWeather{}, 0.4, 0.0);  // no transpiration: every leaf dies, none grows
    // Exactly zero: a relative death rate of 3.0 must take no more than the leaves there are, and
    // all of that mass has to turn up in WDLEAF.
    EXPECT_EQ(run.state().WLEAF, 0.0);
    EXPECT_NEAR(run.state().WDLEAF, dead + living, 1e-9 * living);
    EXPECT_EQ(run.sim.run.CROPSTATUS, 3);
}

TEST(DetailedCrop, AnthesisOnTheDayTheTemperatureSumReachesTsumea) {
    struct Case {
        const char* tsumea;
        double tmean;  // the day's increase of the temperature sum (dtsmtb is the identity)
        int day;       // the day the sum reaches tsumea
    };
    for (const Case& c : {Case{"70.0", 10.0, 7}, Case{"3.0", 0.1, 30}, Case{"150.0", 12.5, 12},
                          Case{"100.0", 7.0, 15}, Case{"1.0", 0.1, 10}}) {
        SCOPED_TRACE(c.tsumea);
        DetailedCropRun run;
        run.crop(1, DetailedCropLines{}.set("tsumea", c.tsumea).set("dtsmtb", "0.0 0.0 40.0 40.0"));
        run.start(1, 122);
        // Equal minimum and maximum make the daily mean exactly tmean. For tsumea 100 and 7 a day,
        // 14 days give 98, still short, and day 15 gives 105.
        for (int d = 1; d < c.day; ++d) run.day(CropWeather{18e6, c.tmean, c.tmean});
        EXPECT_LT(run.sim.run.DVS, 1.0);
        run.day(CropWeather{18e6, c.tmean, c.tmean});
        EXPECT_GE(run.sim.run.DVS, 1.0 - 1e-9);
        // The overshoot must stay below one day's step: 105 of 100 gives DVS 1.05, under the bound
        // of 1.07. A crop that passed anthesis a day late would exceed it.
        EXPECT_LT(run.sim.run.DVS, 1.0 + c.tmean / std::stod(c.tsumea) - 1e-9);
        // From the next day on development runs on tsumam.
        run.day(CropWeather{18e6, c.tmean, c.tmean});
        // This also catches a DVS a rounding error below 1 that is not taken as anthesis: the rate
        // would then still be 0.1 / 3.0 instead of 0.1 / 1550.
        EXPECT_NEAR(run.state().DEVRATE, c.tmean / 1550.0, 1e-15);
    }
}

TEST(DetailedCrop, DayReachingAnthesisSpendsTheRestOfItsSumAfterAnthesis) {
    // tsumea 150, tsumam 1550, dtsmtb the identity. The crossing day's degree-days beyond those
    // that reach DVS 1 develop over tsumam: over tsumea they would count ten times.
    struct Case {
        const char* name;
        int idsl;
        double crossing;  // degree-days of the crossing day
    };
    for (const Case& c : {Case{"ends exactly at anthesis", 0, 10.0}, Case{"small excess", 0, 10.5},
                          Case{"large excess", 0, 40.0}, Case{"short days, large excess", 1, 40.0}}) {
        SCOPED_TRACE(c.name);
        DetailedCropRun run;
        DetailedCropLines lines;
        lines.set("dtsmtb", "0.0 0.0 40.0 40.0").set("idsl", std::to_string(c.idsl));
        if (c.idsl > 0) lines.set("dlc", "11.0").set("dlo", "16.0");
        run.crop(1, lines);
        run.start(1, 100);
        // The day-length factor of a day at latitude 52 (about 0.6 to 1 from day 100 on).
        const auto factor = [&](int daynr) {
            return c.idsl == 0 ? 1.0
                               : std::clamp((weather::ASTRO(daynr, 52.0).DAYLENP - 11.0) / 5.0, 0.0, 1.0);
        };
        // Days of 10 degree-days up to the last one that does not reach anthesis.
        while ((1.0 - run.sim.run.DVS) * 150.0 > factor(run.sim.run.DAYNR) * 10.0 + 1e-9)
            run.day(CropWeather{18e6, 10.0, 10.0});
        const double before = run.sim.run.DVS;
        const double f = factor(run.sim.run.DAYNR);
        ASSERT_LT(before, 1.0);
        if (c.idsl == 0) {
            EXPECT_NEAR(before, 14.0 * 10.0 / 150.0, 1e-12);
        }
        const double beyond = c.crossing - (1.0 - before) * 150.0 / f;  // degree-days after anthesis
        run.day(CropWeather{18e6, c.crossing, c.crossing});
        EXPECT_NEAR(run.sim.run.DVS, 1.0 + std::max(0.0, beyond) / 1550.0, 1e-12) << "factor " << f;
        if (c.idsl == 0) {
            EXPECT_NEAR(run.sim.run.DVS, 1.0 + (c.crossing - 10.0) / 1550.0, 1e-12);
        }
    }
}

TEST(DetailedCrop, AnthesisToMaturityTakesTsumamDegreeDays) {
    // Changing temperatures (5 to 25 degree-days) and short days before anthesis: the degree-days
    // of the days after the crossing day up to the day of maturity add up to tsumam, short of it
    // by at most the crossing day's and beyond it by less than the last day's.
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{}
                    .set("tsumea", "145.0")
                    .set("dtsmtb", "0.0 0.0 40.0 40.0")
                    .set("idsl", "1")
                    .set("dlc", "11.0")
                    .set("dlo", "16.0"));
    run.start(1, 100);
    double crossingDay = 0.0, after = 0.0, last = 0.0;
    for (int d = 0; run.sim.run.DVS < 2.0 - 1e-9 && d < 400; ++d) {
        const double tmean = 15.0 + 10.0 * std::sin(0.3 * d);
        const bool beforeAnthesis = run.sim.run.DVS < 1.0;
        run.day(CropWeather{18e6, tmean, tmean});
        if (beforeAnthesis && run.sim.run.DVS >= 1.0) crossingDay = tmean;
        if (!beforeAnthesis) after += tmean;
        last = tmean;
    }
    ASSERT_GT(crossingDay, 0.0);
    EXPECT_EQ(run.sim.run.CROPSTATUS, 1);
    EXPECT_GE(after, 1550.0 - crossingDay);
    EXPECT_LT(after, 1550.0 + last);
}

// Compares the first day's development with the temperature step of 10 / 150, reduced by day
// length when idsl is above 0. The cases range from midwinter to midsummer at latitude 52, plus
// the equator.
TEST(DetailedCrop, ShortDaysHoldBackDevelopmentBeforeAnthesis) {
    struct Case {
        int idsl, daynr;
        double lat;
    };
    for (const Case& c : {Case{0, 356, 52.0}, Case{1, 356, 52.0}, Case{2, 356, 52.0}, Case{1, 173, 52.0},
                          Case{2, 100, 52.0}, Case{1, 100, 0.0}}) {
        SCOPED_TRACE(::testing::Message() << "idsl " << c.idsl << " day " << c.daynr << " lat " << c.lat);
        DetailedCropRun run;
        run.sim.run.key.lat = c.lat;
        DetailedCropLines lines;
        lines.set("dtsmtb", "0.0 0.0 40.0 40.0").set("idsl", std::to_string(c.idsl));
        // Neither keyword is in the default lines, so set() puts each right after idsl; the file
        // then has dlo before dlc.
        if (c.idsl > 0) lines.set("dlc", "11.0").set("dlo", "16.0");
        run.crop(1, lines);
        run.start(1, c.daynr);
        run.day(CropWeather{10e6, 10.0, 10.0});
        // The day length comes from the same ASTRO routine rather than from fixed numbers, so the
        // test checks how the crop uses it, not the astronomy.
        const double daylenp = weather::ASTRO(c.daynr, c.lat).DAYLENP;
        // Development is nil up to dlc 11 and full from dlo 16, linear in between: a day length of
        // 12.5 would give 0.3.
        const double factor = c.idsl == 0 ? 1.0 : std::clamp((daylenp - 11.0) / 5.0, 0.0, 1.0);
        EXPECT_NEAR(run.sim.run.DVS, factor * 10.0 / 150.0, 1e-15) << "DAYLENP " << daylenp;
        if (c.idsl > 0 && daylenp <= 11.0) {
            EXPECT_EQ(run.sim.run.DVS, 0.0);
        }
    }
}

TEST(DetailedCrop, CropOfAWholeYearFillsEveryClassAndDay) {
    // From 1 January to 31 December of a leap year: 366 crop days, a class a day and the one it
    // started with, none dying (no stress, little leaf area and no self-shading, a long life span).
    const DetailedCropLines lines = DetailedCropLines{}
                                        .set("kdif", "0.1")
                                        .set("fltb", "0.0 0.05 2.0 0.05")
                                        .set("fstb", "0.0 0.95 2.0 0.95")
                                        .set("fotb", "0.0 0.0 2.0 0.0")
                                        .set("span", "366.0")
                                        .set("tsumam", "10000.0")
                                        .set("dvsend", "3.0");
    DetailedCropRun run;
    run.crop(1, lines, 366, 2016);
    for (int pass : {1, 2}) {
        run.start(1, 1, pass);
        int days = 0;
        // At a mean of 10 dtsmtb gives 8 a day, so anthesis comes on day 19 and the other 347 days
        // add 2776 of 10000. DVS ends near 1.28, far below dvsend 3, so the end date stops the
        // crop and the status is 2.
        while (run.sim.run.CROPSTATUS == 0) {
            run.day(CropWeather{12e6, 5.0, 15.0}, 0.2, 0.2, 0);
            ++days;
        }
        EXPECT_EQ(days, 366);
        EXPECT_EQ(run.sim.run.CROPSTATUS, 2);
        EXPECT_EQ(run.state().leaves.NLC(), crop::kMaxLeafClasses);
    }
    EXPECT_EQ(run.sim.crop.potential.PWTOTAL.lastDay(1), 366);
    const auto out = cropLines(run);
    // Daily output is switched off in the loop, yet the crop's final day is still written.
    ASSERT_EQ(out.size(), 1u);  // the last day
    EXPECT_EQ(out[0][kDaycrop], "366");
    EXPECT_EQ(out[0][kCpwdm], out[0][kCwdm]);
}

TEST(DetailedCrop, ActualPassWithoutStressReproducesThePotentialPass) {
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{});
    std::vector<CropWeather> weather;
    for (int d = 0; d < 90; ++d)
        weather.push_back({(8.0 + 14.0 * std::abs(std::sin(0.3 * d))) * 1e6, 6.0 + d % 7, 16.0 + d % 5});
    double potential = 0.0;
    for (int pass : {1, 2}) {
        run.start(1, 122, pass);
        for (const CropWeather& w : weather) run.day(w, 0.35, 0.35);
        // Saved here because the start of the second pass resets the state.
        if (pass == 1) potential = run.state().WTOTAL;
    }
    // Exact equality is meant: without stress both passes must do the same arithmetic in the same
    // order.
    EXPECT_EQ(run.state().WTOTAL, potential);
    const auto out = cropLines(run);
    // One line per actual day; the potential pass must not add any of its own.
    ASSERT_EQ(out.size(), weather.size());
    for (const auto& line : out) {
        EXPECT_EQ(line[kCpwdm], line[kCwdm]) << "crop day " << line[kDaycrop];
        EXPECT_EQ(line[kCpwso], line[kCwso]) << "crop day " << line[kDaycrop];
    }
    // Shows that storage organs did grow, so the comparison of CPWSO and CWSO was not just of
    // zeros.
    EXPECT_GT(std::stoi(out.back()[kCwso]), 0);
}

TEST(DetailedCrop, ActualDaysBeyondThePotentialPassShowItsLastDay) {
    // A first sub-run's potential pass of 60 days, then a darker second sub-run whose potential
    // pass ends after 30 days: its actual pass of 40 days shows the second sub-run's day 30 on
    // days 31 to 40, never the first sub-run's potential.
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{});
    run.start(1, 122, 1);
    for (int d = 0; d < 60; ++d) run.day(CropWeather{20e6, 10.0, 20.0});
    const double first40 = run.sim.crop.potential.PWTOTAL.at(1, 40);
    // Starting the potential pass of the same entry again must discard the 60 stored days of the
    // first.
    run.start(1, 122, 1);
    for (int d = 0; d < 30; ++d) run.day(CropWeather{10e6, 10.0, 20.0});
    const double second30 = run.state().WTOTAL;
    // If these two printed the same, a value left from the first sub-run could not be told from
    // the right one.
    ASSERT_GT(std::lround(first40), std::lround(second30));
    run.start(1, 122, 2);
    for (int d = 0; d < 40; ++d) run.day(CropWeather{10e6, 10.0, 20.0});
    const auto out = cropLines(run);
    ASSERT_EQ(out.size(), 40u);
    for (const auto& line : out) {
        const int day = std::stoi(line[kDaycrop]);
        if (day <= 30) {
            EXPECT_EQ(line[kCpwdm], line[kCwdm]) << "crop day " << day;
        } else {
            EXPECT_EQ(std::stol(line[kCpwdm]), std::lround(second30)) << "crop day " << day;
        }
    }
}

// Puts chosen values straight into the state and runs only the integration task, so the printed
// line depends on rounding and column width rather than on crop growth.
TEST(DetailedCrop, OutputLinesInFixedColumns) {
    DetailedCropRun run;
    run.crop(1, DetailedCropLines{});
    run.start(1, 130, 2);
    RunState& r = run.sim.run;
    crop::DetailedCropState& s = run.sim.crop.detailed;
    crop::PotentialDryMatter& p = run.sim.crop.potential;
    // Shown as 130, which in the leap year 2016 is 9 May.
    r.T = 129.6;
    r.DAYCROP = 9;
    r.DVS = 0.6549;
    r.LAI = 12.3456;
    r.CFH = 1234.56;
    r.RD = 49.5;
    s.CRT0 = 0.987;
    s.CRT1 = 1.0;
    s.WTOTAL = 123456.4;
    // Seven digits do not fit the six-character column, so asterisks are expected in it.
    s.WSTORE = 9999999.0;
    // Stored under crop 1, day 9, to match the DAYCROP set above, by which the line looks up its
    // potential values.
    p.PWTOTAL.store(1, 9, 12345.5);
    p.PWSOPOT.store(1, 9, 0.4);
    r.FLOUTPUT = 1;
    crop::CROPD(kIntegrate, run.sim);
    crop::closeCropOutput(run.sim, false);
    const std::vector<std::string> expected = {
        "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT0 CRT1 CPWDM CWDM  CPWSO CWSO *",
        "*dd/mm/yyyy  nr              -/cm  cm            kg/ha kg/ha kg/ha kg/ha*",
        "*<============><==><===><===><====><==><===><===><====><====><====><====>",
        "  9/05/2016 130   9 0.6512.351234.6  50 0.99 1.00 12346123456     0******",
    };
    EXPECT_EQ(lines(run.dir.read("out.cr1")), expected);
}

// Runs up to 40 days per case and compares the stop message, or checks that a conversion factor of
// 0 does no harm while its organ gets no growth. At 13 degree-days a day, tsumea 2000 keeps DVS
// near 0.26, while tsumea 30 is passed on day 3 and storage organs begin to grow.
TEST(DetailedCrop, StopsWhenPartitioningOrTheCarbonBalanceFails) {
    struct Case {
        const char* what;
        DetailedCropLines lines;
        std::string message;  // empty: the crop grows on
        bool nanRadiation = false;
    };
    const std::vector<Case> cases = {
        {"fractions adding up to 1.0008", DetailedCropLines{}.set("fotb", "0.0 0.001 2.0 0.0"),
         "CROPD - Partitioning error: crop file dcrop1_1.crp, crop day 1, DVS 0: FRROOT 0.2, FRLEAF 0.8, "
         "FRSTEM "
         "0.2, FRSO 0.001, FRROOT + (FRLEAF + FRSTEM + FRSO)(1 - FRROOT) = 1.0008"},
        {"storage organs of cvo 0 that get nothing",
         DetailedCropLines{}.set("cvo", "0.0").set("tsumea", "2000.0"), ""},
        {"roots of cvr 0 that get nothing",
         DetailedCropLines{}.set("cvr", "0.0").set("frtb", "0.0 0.0 2.0 0.0"), ""},
        {"storage organs of cvo 0 once they grow",
         DetailedCropLines{}.set("cvo", "0.0").set("tsumea", "30.0"), "with cvo = 0"},
        {"a day without a valid radiation", DetailedCropLines{}, "CROPD - Carbon balance error: crop file",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailedCropRun run;
        run.crop(1, c.lines);
        run.start(1, 122);
        const std::string message = stopMessage([&] {
            for (int d = 0; d < 40; ++d)
                run.day(CropWeather{c.nanRadiation ? std::numeric_limits<double>::quiet_NaN() : 18e6, 10.0,
                                    20.0});
        });
        if (c.message.empty()) {
            EXPECT_EQ(message, "");
            EXPECT_TRUE(std::isfinite(run.state().WTOTAL));
            // Well above the initial 75 kg/ha, so the crop has grown and not merely survived.
            EXPECT_GT(run.state().WTOTAL, 200.0);
            continue;
        }
        // Only a part of the message is looked for, since most cases give just its telling words.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // On the screen and in the log.
        EXPECT_NE(run.screen.str().find(message), std::string::npos);
        EXPECT_NE(run.log().find(message), std::string::npos);
    }
}

TEST(DetailedCrop, EndsAtHarvestOrOnItsEndDate) {
    DetailedCropRun mature;
    mature.crop(1, DetailedCropLines{}.set("dvsend", "0.2").set("dtsmtb", "0.0 0.0 40.0 40.0"));
    mature.start(1, 122);
    int days = 0;
    // The cap of 100 days turns a crop that never ends into a failed check instead of an endless
    // loop.
    while (mature.sim.run.CROPSTATUS == 0 && days < 100) {
        mature.day(CropWeather{18e6, 10.0, 10.0});
        ++days;
    }
    EXPECT_EQ(days, 3);  // 10 degree-days a day, 30 of 150 at DVS 0.2
    EXPECT_EQ(mature.sim.run.CROPSTATUS, 1);

    DetailedCropRun ended;
    ended.crop(1, DetailedCropLines{}, 130, 2016);
    ended.start(1, 122);
    days = 0;
    while (ended.sim.run.CROPSTATUS == 0 && days < 100) {
        ended.day(CropWeather{});
        ++days;
    }
    // Days 122 to 130, both included: the crop still lives on its end date.
    EXPECT_EQ(days, 9);
    EXPECT_EQ(ended.sim.run.CROPSTATUS, 2);
}
