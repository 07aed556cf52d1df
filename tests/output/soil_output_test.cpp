// The output seams of the soil task routine: which files a run writes for its switches, with
// the values taken from the simulation, and what a switched-off solute or heat part leaves.
#include "output/soil_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "output_test_support.hpp"
#include "core/task.hpp"

namespace orvan::output {
namespace {

using orvan::testing::OutputFixture;
using orvan::testing::splitLines;

// Fills by hand the state the writers read, so no input files or model steps are needed.
// Compartment arrays count from 1. With 2 cm compartments the midpoints are Z[1] = -1 to Z[7] =
// -13, which gives the 14.00 cm profile depth expected in the balance file.
void setUpRun(Simulation& sim, int swhea, int swvap, int swsolu) {
    KeySettings& key = sim.run.key;
    key.outfil[1] = "seam";
    key.swhea = swhea, key.swvap = swvap, key.swsolu = swsolu, key.swdra = 1;
    key.SSDAY = 1, key.SSYEAR = 2002;
    sim.run.IRUN = 1, sim.run.AGDAYNR = 1, sim.run.AGYEAR = 2002, sim.run.IYEAR = 2002;
    soil::SoilProfile& p = sim.soil.profile;
    p.numnod = 7;
    for (int i = 1; i <= 7; ++i) p.dz[i] = 2.0, p.Z[i] = -2.0 * i + 1.0;
    soil::SoilWaterState& w = sim.soil.water;
    for (int i = 1; i <= 7; ++i) w.THETA[i] = 0.3, w.H[i] = -100.0;
    w.storage = 2.1, w.GWL = 999.0;
    sim.soil.task.NRLEVS = 1;
    // The balance figures are planted as well: the 0.25 for level 1 must come back in the ".bal"
    // text, and NRLEVS = 1 makes that level exist.
    sim.soil.task.balance.storageInitial = 2.0;
    sim.soil.task.balance.cumulative.drainagePerLevel[1] = 0.25;
}

// Sets the clock and writes one day's output. Nothing else of the model runs, so each day shows
// the state left by setUpRun. DAYNR and DAYCUM can be equal because the run starts on day 1 of the
// year.
void day(Simulation& sim, int daynr, SoilOutputProcesses& seams) {
    sim.run.DAYNR = daynr, sim.run.DAYCUM = daynr, sim.run.T = daynr;
    seams.outputDay(sim);
}

TEST(SoilOutputSeams, FilesOfTheSwitchedOnParts) {
    struct Case {
        int swhea, swvap, swsolu;
        std::vector<std::string> present, absent;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, {"seam.wba", "seam.inc", "seam.bal"}, {"seam.tep", "seam.vap", "seam.sba"}},
        {1, 1, 1, {"seam.wba", "seam.inc", "seam.bal", "seam.tep", "seam.vap", "seam.sba"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("swhea " + std::to_string(c.swhea));
        OutputFixture fx;
        setUpRun(fx.sim, c.swhea, c.swvap, c.swsolu);
        SoilOutputProcesses seams;
        seams.resetOutputFiles(fx.sim);
        // The initial records belong to the start of day 1, hence T = 0 before the first call of
        // day().
        fx.sim.run.DAYNR = 1, fx.sim.run.T = 0.0;
        seams.writeInitialRecords(fx.sim);
        day(fx.sim, 10, seams);
        day(fx.sim, 20, seams);
        // The final balance is written with the clock one day past the period: DAYNR 21 yields
        // "until 20/01/2002" below.
        fx.sim.run.DAYNR = 21;
        seams.writeFinalBalance(fx.sim);
        seams.closeOutputFiles(fx.sim);
        for (int u = 20; u < 30; ++u) EXPECT_FALSE(datafile::unitOpen(fx.sim.io, u));
        for (const auto& f : c.present) EXPECT_TRUE(fx.dir.exists(f)) << f;
        for (const auto& f : c.absent) EXPECT_FALSE(fx.dir.exists(f)) << f;

        const auto bal = splitLines(fx.dir.read("seam.bal"));
        ASSERT_GE(bal.size(), 2u);
        EXPECT_EQ(bal[0], "Period             :  1/01/2002 until  20/01/2002");
        EXPECT_EQ(bal[1], "Depth soil profile :   14.00 cm");
        EXPECT_NE(fx.dir.read("seam.bal").find("Drainage level 1  :     0.25"), std::string::npos);
        // Comparing the search result with the switch tests both cases in one line: solute text
        // must be there with swsolu = 1 and absent with 0.
        EXPECT_EQ(fx.dir.read("seam.bal").find("Solute") != std::string::npos, c.swsolu == 1);
        if (c.swhea == 1) {
            // No heat part yet: every fifth temperature as -99.9.
            const auto tep = splitLines(fx.dir.read("seam.tep"));
            // Index 4 is the last line, that of day 20; seven compartments sampled at every fifth
            // give two values.
            ASSERT_EQ(tep.size(), 5u);
            EXPECT_EQ(tep[4], " 20/01/2002  20 -99.9 -99.9");
        }
        if (c.swvap == 1) {
            const auto vap = splitLines(fx.dir.read("seam.vap"));
            // Two lines precede three profiles (initial, day 10, day 20), each of seven
            // compartment lines and a blank one.
            ASSERT_EQ(vap.size(), 2u + 3 * 8);
            EXPECT_EQ(vap[2].substr(0, 1), "*");
            // The first 15 characters hold the date and day, so the comparison starts at the depth
            // -1.0.
            EXPECT_EQ(vap[2].substr(15),
                      "    -1.0  0.300   -100.000  0.000E+00 -99.9   0.000E+00   0.000E+00");
        }
        if (c.swsolu == 1) {
            EXPECT_EQ(splitLines(fx.dir.read("seam.sba")).size(), 5u);
        }
    }
}

TEST(SoilOutputSeams, OneSetOfFilesStaysOpenAtTheEndOfASubRun) {
    OutputFixture fx;
    setUpRun(fx.sim, 0, 0, 0);
    fx.sim.run.key.sw1fil = 1;
    SoilOutputProcesses seams;
    day(fx.sim, 10, seams);
    fx.sim.run.DAYNR = 11;
    // With sw1fil = 1 the final balance must leave the files open for the next sub-run; the
    // explicit closeSoilOutput then ends them.
    seams.writeFinalBalance(fx.sim);
    EXPECT_TRUE(fx.sim.soilOutput.bal.opened);
    EXPECT_TRUE(datafile::unitOpen(fx.sim.io, fx.sim.soilOutput.wba.unit));
    closeSoilOutput(fx.sim);
    EXPECT_FALSE(fx.sim.soilOutput.wba.opened);
}

// A sub-run that continues the soil state of the previous one writes no initial profile; with
// files of its own its ".vap" opens on the first output day, whose profile is data, not a
// comment block.
TEST(SoilOutputSeams, ContinuedStateWithOwnFilesStartsTheProfileFileWithData) {
    OutputFixture fx;
    setUpRun(fx.sim, 0, 1, 0);
    SoilOutputProcesses seams;
    seams.resetOutputFiles(fx.sim);  // start of the sub-run, sw1fil = 0
    day(fx.sim, 4, seams);
    day(fx.sim, 14, seams);
    seams.closeOutputFiles(fx.sim);
    const auto vap = splitLines(fx.dir.read("seam.vap"));
    ASSERT_EQ(vap.size(), 2u + 2 * 8);
    for (std::size_t k = 2; k < vap.size(); ++k) {
        if (k % 8 == 1) {
            EXPECT_EQ(vap[k], "  ");
            continue;
        }
        EXPECT_EQ(vap[k].substr(0, 15), k < 10 ? "  4/01/2002   4" : " 14/01/2002  14") << k;
    }
}

}  // namespace
}  // namespace orvan::output
