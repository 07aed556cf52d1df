// The values behind the balance files: the increments of ".inc" against the differences of
// the cumulative ".wba" values, the period of the ".bal" report, the rounded day, the storage
// change, the temperatures of ".tep" and the profile of ".vap", and the resets of the sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/balance_output.hpp"
#include "output_test_support.hpp"

namespace orvan::output {
namespace {

using orvan::testing::Field;
using orvan::testing::OutputFixture;
using orvan::testing::readByLayout;
using orvan::testing::splitLines;

// Adds one day's terms to the cumulative and period sums the way the soil part does: the
// drainage of the levels and the bypass flow out of the cracks in separate sums.
void addDay(int day, soil::CumulativeWaterSums& cum, soil::PeriodWaterSums& period) {
    // Each term follows its own rhythm or slope over the days, so that a value printed in the
    // wrong column shows up as a difference. Rain falls on every third day: day 3 gives 0.37 +
    // 0.033 = 0.403.
    const double rain = (day % 3 == 0) ? 0.37 + 0.011 * day : 0.0;
    const double rainNet = 0.9 * rain;
    const double irrigation = (day % 7 == 2) ? 1.5 : 0.0;
    const double irrigationNet = 0.97 * irrigation;
    const double runoff = day % 5 == 0 ? 0.013 * day : 0.0;
    const double tp = 0.21 + 0.003 * day, ta = 0.8 * tp, ep = 0.13 + 0.001 * day, ea = 0.6 * ep;
    const double drainage = 0.017 * (day % 4), bypass = day % 6 == 1 ? 0.021 : 0.0;
    const double bottom = -0.033 - 0.0007 * day;

    cum.rainGross += rain, cum.rainNet += rainNet, cum.irrigationGross += irrigation;
    // Interception is what gross rain and gross irrigation lose on the way to their net amounts.
    // On day 9 both occur: 0.0469 from rain of 0.469 and 0.045 from irrigation of 1.5 make 0.0919.
    cum.irrigationNet += irrigationNet, cum.interception += rain - rainNet + irrigation - irrigationNet;
    cum.runoff += runoff, cum.transpirationPotential += tp, cum.transpirationActual += ta;
    cum.evaporationPotential += ep, cum.evaporationActual += ea;
    cum.drainageTotal += drainage, cum.rapidDrainage += bypass, cum.bottomFlux += bottom;

    // The period sums get the very same terms as the cumulative sums. The comparison of the two
    // files rests on this, so a term added above must be added here as well.
    period.rainGross += rain, period.rainNet += rainNet, period.irrigationGross += irrigation;
    period.irrigationNet += irrigationNet, period.interception += rain - rainNet + irrigation - irrigationNet;
    period.runoff += runoff, period.transpirationPotential += tp, period.transpirationActual += ta;
    period.evaporationPotential += ep, period.evaporationActual += ea;
    period.drainageTotal += drainage, period.rapidDrainage += bypass, period.bottomFlux += bottom;
    // The day count belongs to the period sums alone and goes back to 0 with them in ZEROINTR.
    period.days += 1;
}

// Both files are written from the same daily terms on a set of output days and read back as text.
// Every increment must then equal the difference of two successive cumulative lines, within the
// rounding of the printed digits.
TEST(BalanceValues, IncrementsEqualDifferencesOfCumulativeValues) {
    OutputFixture fx;
    soil::CumulativeWaterSums cum;
    soil::PeriodWaterSums period;
    soil::ZEROCUMU(cum);
    soil::ZEROINTR(10, period);
    // The gaps are uneven on purpose of coverage: 4, 7, 1, 8, 11 and 14 days. The step from 11 to
    // 12 gives a period of a single day.
    const std::vector<int> outputDays{4, 11, 12, 20, 31, 45};
    for (int day = 1; day <= 45; ++day) {
        addDay(day, cum, period);
        if (std::find(outputDays.begin(), outputDays.end(), day) == outputDays.end()) continue;
        const OutputContext ctx = fx.context("ident", day, 2002, day);
        OUTWBA(fx.sim.io, ctx, cum, ProfileWaterStatus{}, fx.sim.soilOutput.wba);
        OUTINC(fx.sim.io, ctx, period, fx.sim.soilOutput.inc);
        // The reset must follow OUTINC, which still needs the sums of the period just ended. The
        // cumulative sums are left alone, so they keep growing over all 45 days.
        soil::ZEROINTR(10, period);
    }
    const auto wba = splitLines(fx.file("ident.wba"));
    const auto inc = splitLines(fx.file("ident.inc"));
    // The ".wba" file opens with 3 heading lines and the ".inc" file with 5; after that each
    // output day adds one line. The same offsets are used below to pick the line of an output day.
    ASSERT_EQ(wba.size(), 3 + outputDays.size());
    ASSERT_EQ(inc.size(), 5 + outputDays.size());

    // Columns of ".wba" (after the date and day) and of ".inc" (after the date and nr).
    auto wbaValues = [](const std::string& line) {
        // The pairs give a first column counted from 1 and a width, hence the from - 1 in the
        // substr call.
        std::vector<double> v;
        for (auto [from, width] : std::vector<std::pair<int, int>>{{18, 7},
                                                                   {25, 7},
                                                                   {32, 6},
                                                                   {38, 6},
                                                                   {44, 8},
                                                                   {52, 7},
                                                                   {59, 7},
                                                                   {66, 7},
                                                                   {73, 7},
                                                                   {80, 8},
                                                                   {88, 8}})
            v.push_back(std::stod(line.substr(from - 1, width)));
        return v;  // rain gross, net, irrigation gross, net, runoff, tra pot, act, evs pot, act, lateral,
                   // bottom
    };
    // The literal slashes yield no value, so day, month, year and nr take positions 0 to 3 and the
    // first amount stands at position 4. With the ten amounts that makes 14 values.
    std::vector<Field> incLayout = {{'I', 3},         {'L', 0, 0, "/"}, {'I', 2},
                                    {'L', 0, 0, "/"}, {'I', 4},         {'I', 4}};
    for (int k = 0; k < 8; ++k) incLayout.push_back({'F', 8, 3});
    // The drainage column is one character wider than its neighbours; with width 8 the bottom flux
    // after it would be read from the wrong place.
    incLayout.push_back({'F', 9, 3});
    incLayout.push_back({'F', 8, 3});

    // Before the first output day nothing has been summed, so the first increment is compared with
    // the cumulative value itself.
    std::vector<double> previous(11, 0.0);
    for (std::size_t k = 0; k < outputDays.size(); ++k) {
        SCOPED_TRACE("output day " + std::to_string(outputDays[k]));
        const std::vector<double> w = wbaValues(wba[3 + k]);
        const std::vector<double> i = readByLayout(inc[5 + k], incLayout);
        ASSERT_EQ(i.size(), 14u);
        // Each printed ".wba" value is within half its last digit of the true value, each
        // ".inc" value within half of its own.
        auto diff = [&](int col) { return w[col] - previous[col]; };
        // A difference takes two printed values. With two decimals each is off by at most 0.005,
        // together 0.01; the three decimals of ".inc" add 0.0005, and 1e-9 covers the arithmetic.
        const double twoDecimals = 0.01 + 0.0005 + 1e-9, oneDecimal = 0.1 + 0.0005 + 1e-9;
        EXPECT_NEAR(i[4], diff(0), twoDecimals);                                        // gross rain
        EXPECT_NEAR(i[5], diff(2), oneDecimal);                                         // gross irrigation
        // Interception has no column among those read from ".wba", so it is rebuilt as gross minus
        // net for rain and for irrigation. Four differences enter it, which is why the tolerance
        // is wider.
        EXPECT_NEAR(i[6], diff(0) - diff(1) + diff(2) - diff(3), 0.2 + 0.0005 + 1e-9);  // interception
        EXPECT_NEAR(i[7], diff(4), twoDecimals);                                        // runoff
        EXPECT_NEAR(i[8], diff(5), twoDecimals);    // potential transpiration
        EXPECT_NEAR(i[9], diff(6), twoDecimals);    // actual transpiration
        EXPECT_NEAR(i[10], diff(7), twoDecimals);   // potential evaporation
        EXPECT_NEAR(i[11], diff(8), twoDecimals);   // actual evaporation
        EXPECT_NEAR(i[12], diff(9), twoDecimals);   // drainage, bypass counted once
        EXPECT_NEAR(i[13], diff(10), twoDecimals);  // bottom flux
        previous = w;
    }
}

// The clock already stands on the day after the last one balanced, so the period ends one day
// earlier, if need be in the previous year. Day 100 of 2002 is 10 April, which gives 9 April as
// the end.
TEST(BalanceValues, ReportPeriodEndsTheDayBeforeTheClock) {
    struct Case {
        const char* name;
        int DAYNR, IYEAR;
        // Holds two starting points, each as day number and year, and the report begins at the
        // later one. With {1, 2002, 60, 2002} that is day 60, 1 March; with {91, 2002, 32, 2002}
        // it is day 91, 1 April.
        BalancePeriodStart start;
        CalendarDate from, until;
    };
    const std::vector<Case> cases = {
        {"whole year, clock on next 1 January", 1, 2003, {1, 2002, 1, 2002}, {1, 1, 2002}, {31, 12, 2002}},
        {"leap year ends on day 366", 1, 2005, {1, 2004, 1, 2004}, {1, 1, 2004}, {31, 12, 2004}},
        {"run starts inside the agricultural year",
         100,
         2002,
         {1, 2002, 60, 2002},
         {1, 3, 2002},
         {9, 4, 2002}},
        {"agricultural year after ssrun", 91, 2003, {91, 2002, 32, 2002}, {1, 4, 2002}, {31, 3, 2003}},
        {"agricultural year of the previous calendar year",
         10,
         2003,
         {305, 2001, 1, 2002},
         {1, 1, 2002},
         {9, 1, 2003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputContext ctx;
        ctx.DAYNR = c.DAYNR, ctx.IYEAR = c.IYEAR;
        const BalancePeriod p = balancePeriod(ctx, c.start);
        EXPECT_EQ(std::vector<int>({p.start.day, p.start.month, p.start.year}),
                  std::vector<int>({c.from.day, c.from.month, c.from.year}));
        EXPECT_EQ(std::vector<int>({p.end.day, p.end.month, p.end.year}),
                  std::vector<int>({c.until.day, c.until.month, c.until.year}));
    }
}

TEST(BalanceValues, DayNumberAndStorageChange) {
    // Halves are rounded away from zero on both sides: 9.5 becomes 10 and -0.5 becomes -1, not 0.
    for (auto [t, nr] :
         std::vector<std::pair<double, int>>{{9.5, 10}, {9.49, 9}, {0.0, 0}, {-0.5, -1}, {365.0, 365}})
        EXPECT_EQ(roundedDay(t), nr) << t;
    // Both storages pass through single precision before the subtraction.
    const ProfileWaterStatus s{30.0, 0.1, 29.5, 999.0, 0.0};
    EXPECT_EQ(storageChange(s), static_cast<double>(30.1f) - 29.5);
    // The value 30.1 has no exact form in either precision, and the two nearest numbers differ
    // slightly. This line makes sure the case really tells single precision from double.
    EXPECT_NE(storageChange(s), 30.1 - 29.5);
}

TEST(BalanceValues, TemperaturesOfEveryFifthCompartmentOnOneLine) {
    struct Case {
        int numnod;
        std::size_t values;
    };
    // The compartments printed are 1, 6, 11 and so on, so the number of values is 1 + (numnod - 1)
    // / 5 in whole numbers: 100 compartments give 20, and 101 give 21.
    for (const Case c : {Case{1, 1}, Case{5, 1}, Case{6, 2}, Case{100, 20}, Case{101, 21}, Case{500, 100}}) {
        SCOPED_TRACE("numnod " + std::to_string(c.numnod));
        OutputFixture fx;
        std::vector<double> t(502, 0.0);
        for (int i = 1; i <= c.numnod; ++i) t[i] = 0.1 * i;
        OUTTEP(fx.sim.io, fx.context("tep", 10, 2002, 10.0), c.numnod, t, fx.sim.soilOutput.tep);
        const auto lines = splitLines(fx.file("tep.tep"));
        ASSERT_EQ(lines.size(), 4u);  // no value goes to a line of its own
        std::vector<Field> layout = {{'I', 3},         {'L', 0, 0, "/"}, {'I', 2},
                                     {'L', 0, 0, "/"}, {'I', 4},         {'I', 4}};
        for (std::size_t k = 0; k < c.values; ++k) layout.push_back({'F', 6, 1});
        const auto v = readByLayout(lines[3], layout);
        ASSERT_EQ(v.size(), 4 + c.values);
        // The last value belongs to compartment 1 + 5 * (values - 1). For 101 compartments that is
        // number 101 itself, with 10.1 degrees; a shift in the selection would change it.
        EXPECT_DOUBLE_EQ(v.back(), std::round(0.1 * (1 + 5 * (c.values - 1)) * 10) / 10);
    }
}

TEST(BalanceValues, ProfileWithHeatFlowKeepsTemperatures) {
    OutputFixture fx;
    // Index 0 is a filler, since compartments count from 1. The fluxes have one entry more than
    // the other columns, for the interface below the last compartment.
    std::vector<double> z{0, -1}, theta{0, 0.4}, h{0, -1.0}, q{0, 0.0, 0.0}, temp{0, 12.34};
    const ProfileColumns profile{1, z, theta, h, q, {}, temp, 1};
    OUTVAP(fx.sim.io, fx.context("heat", 1, 2002, 0.0), profile, ProfileBlock::Initial,
           fx.sim.soilOutput.vap);
    const auto lines = splitLines(fx.file("heat.vap"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].substr(52, 6), "  12.3");
    // The rounding to 12.3 may affect only the printed text; the temperature in the profile has to
    // keep its full value.
    EXPECT_EQ(temp[1], 12.34);
}

TEST(BalanceValues, ResetsOfTheSums) {
    soil::CumulativeWaterSums cum;
    soil::PeriodWaterSums p;
    addDay(3, cum, p);
    // These entries are not touched by addDay, so they get a value by hand. Without that, a reset
    // that skipped them would go unnoticed.
    cum.drainagePerLevel[5] = 1.0, cum.drainagePerCompartment[7] = 2.0, cum.crackInflow = 0.5;
    soil::ZEROCUMU(cum);
    EXPECT_EQ(cum.rainGross + cum.transpirationPotential + cum.bottomFlux + cum.crackInflow, 0.0);
    EXPECT_EQ(cum.drainagePerLevel[5], 0.0);
    EXPECT_EQ(cum.drainagePerCompartment[7], 0.0);

    p.interfaceFlux[4] = 1.0, p.rootExtraction[3] = 1.0, p.drainage[2][3] = 1.0;
    // The first argument is the number of compartments. With 3 of them the reset has to reach
    // interface 4, set just above.
    soil::ZEROINTR(3, p);
    EXPECT_EQ(p.rainGross + p.transpirationPotential + p.bottomFlux + p.drainageTotal, 0.0);
    EXPECT_EQ(p.days, 0);
    // The interface below the last compartment is part of the period sums.
    EXPECT_EQ(p.interfaceFlux[4], 0.0);
    EXPECT_EQ(p.rootExtraction[3], 0.0);
    EXPECT_EQ(p.drainage[2][3], 0.0);
}

}  // namespace
}  // namespace orvan::output
