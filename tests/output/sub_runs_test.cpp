// Opening, continuing and closing of the balance and profile files over sub-runs, the file
// names, and the screen progress line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "output/balance_output.hpp"
#include "output_test_support.hpp"

namespace orvan::output {
namespace {

using orvan::testing::OutputFixture;
using orvan::testing::splitLines;

// Gross and net rain are equal, so interception comes out as 0.00 in the report. With 0.25 of
// actual transpiration and -0.5 through the bottom, the expected texts below follow from `rain`
// alone.
soil::CumulativeWaterSums someSums(double rain) {
    soil::CumulativeWaterSums c;
    c.rainGross = rain, c.rainNet = rain;
    c.transpirationPotential = 0.5, c.transpirationActual = 0.25;
    c.bottomFlux = -0.5;
    return c;
}

// One sub-run of a run with one set of files: output on day 10 of the year, the report at
// the end. `clearFlags` is what the soil part does at the start of a sub-run that builds a new
// state (FLCONSEC = 0): the writers then take over the files that are still open.
void subRun(OutputFixture& fx, int year, int daycum, bool clearFlags, double rain) {
    // This must come before the first writer call of the sub-run. It clears only what the writers
    // remember about their files, and the units stay open in `fx.sim.io`, which is what the second
    // sub-run has to cope with.
    if (clearFlags) resetSoilOutputFiles(fx.sim.soilOutput);
    OutputContext ctx = fx.context("all", 10, year, 10.0);
    ctx.sw1fil = 1;
    // DAYCUM is set apart from the day number: in the second sub-run the day of the year is again
    // 10, while the cumulative day is 365 + 10 = 375.
    ctx.DAYCUM = daycum;
    // Gives 1 for 2002 and 2 for 2003, the number of the sub-run.
    ctx.IRUN = year - 2001;
    const ProfileWaterStatus status{20.0, 0.0, 20.0, 999.0, 0.0};
    OUTWBA(fx.sim.io, ctx, someSums(rain), status, fx.sim.soilOutput.wba);
    // The report is made at the start of the day after the period: day 1 of 2003 for the first
    // sub-run. The expected period line therefore ends one day earlier, on 31/12/2002.
    ctx.DAYNR = 1, ctx.IYEAR = year + 1, ctx.T = 365.0;
    // The first pair is the start of the period that is printed and moves with `year`. The second
    // pair stays at day 1 of 2002 in both sub-runs and does not show in the expected text.
    OUTBAL(fx.sim.io, ctx, BalancePeriodStart{1, year, 1, 2002}, 100.0, status, someSums(rain),
           DrainageLevels{}, nullptr, fx.sim.soilOutput.bal);
}

TEST(SoilOutputSubRuns, OneSetOfFilesForTwoSubRuns) {
    const std::string wba =
        "*    DATE     DAY    RAIN [cm]     IRR [cm]     RUO    TRA [cm]      EVS [cm]      FLUX [cm]      "
        "DSTOR"
        "    GWL   WBAL     Date\n"
        "*dd/mm/yyyy    nr   gro....net    gro...net      cm   pot....act    pot....act    lat.....bot      "
        "cm"
        "      cm      cm  dd/mm/yyyy\n"
        "*<========><=====><=====><=====><====><====><======><=====><=====><=====><=====><======><======><==="
        "===>"
        "<======><====><==========>\n"
        // Day column (12-17) holds DAYCUM with one set of files.
        " 10/01/2002    10   1.00   1.00   0.0   0.0    0.00   0.50   0.25   0.00   0.00    0.00   -0.50"
        "    0.00   999.0  0.00  10/01/2002\n"
        " 10/01/2003   375   2.00   2.00   0.0   0.0    0.00   0.50   0.25   0.00   0.00    0.00   -0.50"
        "    0.00   999.0  0.00  10/01/2003\n";
    // Only the period, the rain and the sum of the left column differ between the two reports. The
    // left sum is rain plus irrigation plus bottom flux, so 1.00 + 0.00 - 0.50 = 0.50. The right
    // sum is 0.25 because it takes the actual transpiration, not the potential 0.5.
    auto report = [](const std::string& periodLine, const std::string& rain, const std::string& in) {
        return periodLine +
               "Depth soil profile :  100.00 cm\n"
               "\n"
               "            Water storage\n"
               "Final   :        20.00 cm\n"
               "Initial :        20.00 cm\n"
               "            =============\n"
               "Change  :         0.00 cm\n"
               "\n"
               "\n"
               "Water balance components (cm)\n"
               "\n"
               "In                           Out\n"
               "=========================    ============================\n"
               "Rain           :     " +
               rain +
               "    Interception      :     0.00\n"
               "Irrigation     :     0.00    Runoff            :     0.00\n"
               "Bottom flux    :    -0.50    Transpiration     :     0.25\n"
               "                             Soil evaporation  :     0.00\n"
               "                             Crack flux        :     0.00\n"
               "=========================    ============================\n"
               "Sum            :     " +
               in + "    Sum               :     0.25\n";
    };
    // The reports follow each other directly in one file. The second sum is 2.00 - 0.50 = 1.50, so
    // rain of the first sub-run must not be carried into it.
    const std::string bal = report("Period             :  1/01/2002 until  31/12/2002\n", "1.00", "0.50") +
                            report("Period             :  1/01/2003 until  31/12/2003\n", "2.00", "1.50");

    // Both ways of starting the second sub-run have to give the same text. A new fixture per pass
    // keeps the files of the first pass out of the second.
    for (bool clearFlags : {false, true}) {
        SCOPED_TRACE(clearFlags ? "flags cleared at the second sub-run" : "flags kept");
        OutputFixture fx;
        resetSoilOutputFiles(fx.sim.soilOutput);
        // No clearing is needed here, because the flags were reset just above. Only the second
        // sub-run varies.
        subRun(fx, 2002, 10, false, 1.0);
        subRun(fx, 2003, 375, clearFlags, 2.0);
        // The files stay open to the end of the program.
        EXPECT_TRUE(datafile::unitOpen(fx.sim.io, fx.sim.soilOutput.wba.unit));
        EXPECT_TRUE(datafile::unitOpen(fx.sim.io, fx.sim.soilOutput.bal.unit));
        EXPECT_EQ(fx.file("all.wba"), wba);
        EXPECT_EQ(fx.file("all.bal"), bal);
        closeSoilOutputFiles(fx.sim.io, fx.sim.soilOutput);
        // The whole range is tested, not just the two known units, so that a unit opened a second
        // time and then lost by `soilOutput` would also be noticed.
        for (int u = 20; u < 30; ++u) EXPECT_FALSE(datafile::unitOpen(fx.sim.io, u));
    }
}

TEST(SoilOutputSubRuns, ProfileOfANewStateIsACommentBlockInTheContinuedFile) {
    OutputFixture fx;
    // Element 0 is a filler, as the compartments count from 1: the single compartment lies at z =
    // -5. The flux list `q` is one longer than the others, with values at 1 and 2.
    std::vector<double> z{0, -5}, theta{0, 0.3}, h{0, -50.0}, q{0, 0.0, 0.0}, temp{0, 0.0};
    const ProfileColumns profile{1, z, theta, h, q, {}, temp, 0};
    OutputContext ctx = fx.context("all", 1, 2002, 0.0);
    ctx.sw1fil = 1;
    OUTVAP(fx.sim.io, ctx, profile, ProfileBlock::Initial, fx.sim.soilOutput.vap);  // sub-run 1
    ctx.DAYNR = 10, ctx.T = 10.0;
    OUTVAP(fx.sim.io, ctx, profile, ProfileBlock::OutputDay, fx.sim.soilOutput.vap);
    // Without this reset the last call would simply follow the same state. With it, the writer has
    // to find the open file and continue it without a second header.
    resetSoilOutputFiles(fx.sim.soilOutput);  // sub-run 2 with a new state
    ctx.DAYNR = 1, ctx.T = 0.0;
    OUTVAP(fx.sim.io, ctx, profile, ProfileBlock::Initial, fx.sim.soilOutput.vap);

    const auto lines = splitLines(fx.file("all.vap"));
    ASSERT_EQ(lines.size(), 8u);  // one header, three blocks of one compartment and a closing line
    // The asterisk makes an initial profile a comment to programs that read the table. Its day
    // column shows 0 although DAYNR is 1, since no day has passed yet.
    EXPECT_EQ(lines[2].substr(0, 15), "* 1/01/2002   0");
    EXPECT_EQ(lines[4].substr(0, 15), " 10/01/2002  10");
    EXPECT_EQ(lines[6].substr(0, 15), "* 1/01/2002   0");
    EXPECT_EQ(lines[7], "  ");
}

TEST(SoilOutputSubRuns, OwnFilesPerSubRunWithoutOneSet) {
    OutputFixture fx;
    soil::PeriodWaterSums p;
    // Sub-run 1 and 2 with their own names; sub-run 3 uses the name of sub-run 1 again.
    for (const char* name : {"run1", "run2", "run1"}) {
        // Reset before writing and close afterwards, so each sub-run opens its own file. Of the
        // two calls between them, the first writes the header and the second only adds a row.
        resetSoilOutputFiles(fx.sim.soilOutput);
        OUTINC(fx.sim.io, fx.context(name, 10, 2002, 10.0), p, fx.sim.soilOutput.inc);
        OUTINC(fx.sim.io, fx.context(name, 20, 2002, 20.0), p, fx.sim.soilOutput.inc);
        closeSoilOutputFiles(fx.sim.io, fx.sim.soilOutput);
    }
    for (const char* name : {"run1.inc", "run2.inc"}) {
        // The header once and the two lines of the last sub-run that wrote the file.
        const auto lines = splitLines(fx.dir.read(name));
        ASSERT_EQ(lines.size(), 7u) << name;
        EXPECT_EQ(lines[0], "* Water balance increments (cm/period)");
        EXPECT_EQ(lines[6].substr(0, 15), " 20/01/2002  20");
    }
}

TEST(SoilOutputSubRuns, FileNameIsPathNameAndExtensionInLowerCase) {
    OutputFixture fx;
    std::filesystem::create_directories(fx.dir / "out");
    OutputContext ctx = fx.context("MyRun  ", 10, 2002, 10.0);
    ctx.path = "out/  ";
    // Trailing blanks of path and name are dropped, but capitals are kept here. The lower case
    // only appears in the name of the file that is actually opened, as tested below.
    EXPECT_EQ(outputFileName(ctx, ".wba"), "out/MyRun.wba");
    OUTWBA(fx.sim.io, ctx, someSums(1.0), ProfileWaterStatus{}, fx.sim.soilOutput.wba);
    closeSoilOutputFiles(fx.sim.io, fx.sim.soilOutput);
    EXPECT_TRUE(fx.dir.exists("out/myrun.wba"));
}

TEST(SoilOutputScreen, ProgressLinePerOutputDay) {
    OutputFixture fx;
    OutputContext ctx = fx.context("case1", 9, 2002, 9.0);
    ctx.swscre = 2;
    // Days of one, two and three digits show that the columns stay aligned. The last number is
    // DAYCUM, for instance 9 + 365 = 374.
    for (int day : {9, 10, 365}) {
        ctx.DAYNR = day, ctx.DAYCUM = day + 365, ctx.T = day;
        OUTWBA(fx.sim.io, ctx, someSums(1.0), ProfileWaterStatus{}, fx.sim.soilOutput.wba);
    }
    EXPECT_EQ(fx.screen.str(),
              "+    2002    9    374\n"
              "+    2002   10    375\n"
              "+    2002  365    730\n");
}

TEST(SoilOutputScreen, NothingOnTheScreenWithoutScreenOutput) {
    OutputFixture fx;
    // `swscre` is left as the fixture sets it, in contrast with the value 2 of the test above.
    OUTWBA(fx.sim.io, fx.context("case1", 9, 2002, 9.0), someSums(1.0), ProfileWaterStatus{},
           fx.sim.soilOutput.wba);
    EXPECT_EQ(fx.screen.str(), "");
}

}  // namespace
}  // namespace orvan::output
