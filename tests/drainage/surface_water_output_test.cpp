// The drainage and surface-water files, written into a directory of the test's own.
#include "drainage/surface_water_output.hpp"

#include <gtest/gtest.h>

#include "drainage/surface_water_fixture.hpp"
#include "output/output_test_support.hpp"

namespace orvan::drainage {
namespace {

using orvan::testing::Field;
using orvan::testing::readByLayout;
using orvan::testing::splitLines;

// Feeds OUTSWB and OUTDRF with a reservoir and field sums set by hand and checks the text they
// write, line by line. No balance step runs: a test sets cumulative amounts, calls a writer,
// changes some of them and calls it again, so the increments it expects are differences between
// two calls on the same Writers. For OUTSWB the first call, at t = 0, writes the header and the
// initial state, and dated lines start with the second. Equal WST and initialStorage make the
// water balance close until a test changes a sum.
struct Writers : orvan::testing::OutputFixture {
    SurfaceWaterSystem system = drainage::testing::oneDitch();
    SurfaceWaterReservoir reservoir;
    SurfaceWaterOutput files;
    FieldDrainageSums field;

    Writers() {
        reservoir.WLS = reservoir.WLST = -80.0;
        reservoir.WST = reservoir.initialStorage = 1.0;
        field.GWL = -60.0;
    }
    // The date follows daynr and the nr column follows t, so swb(11, 10.0) gives 11/01/2016 with
    // nr 10.
    bool swb(int daynr, double t) {
        return OUTSWB(sim.io, context("ditch", daynr, 2016, t), system, field, reservoir, files, sim.errors);
    }
    void drf(int daynr, double t, int nrlevs = 1) {
        OUTDRF(sim.io, context("ditch", daynr, 2016, t), system, nrlevs, field, reservoir, files);
    }
};

TEST(OUTDRF, HeaderIncrementsAndCumulativeValues) {
    Writers w;
    w.system.NRPRI = 1;
    w.field.CQD[1] = 2.0;
    w.reservoir.CQDRD = 1.25;
    w.drf(10, 10.0, 3);
    w.field.CQD[1] = 2.5;
    w.field.CRUNO = 0.3;
    w.drf(20, 20.0, 3);
    const auto lines = splitLines(w.file("ditch.drf"));
    ASSERT_GE(lines.size(), 24u);
    EXPECT_EQ(lines[2], "* Total number of levels for drainage fluxes :  3");
    EXPECT_EQ(lines[4], "* First level (primary system) NOT included in sw-reservoir");
    EXPECT_EQ(lines[5], "*");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[19], "* <============><======><======><======><======><======><======><======><======>");
    // Literals give no value, so these seven entries yield four numbers: day, month, year and nr.
    // The eight fluxes added below bring that to 12 values, with the fluxes starting at index 4.
    const std::vector<Field> date{{'L', 0, 0, "1 "}, {'I', 2}, {'L', 0, 0, "/"}, {'I', 2},
                                  {'L', 0, 0, "/"},  {'I', 4}, {'I', 4}};
    std::vector<Field> inc = date, cum = date;
    // Each call adds two lines: type 1 holds increments with two decimals, type 2 cumulative
    // values with one. lines[20] and lines[21] belong to the first call, lines[22] and lines[23]
    // to the second.
    cum[0].literal = "2 ";
    for (int k = 0; k < 8; ++k) {
        inc.push_back({'F', 8, 2});
        cum.push_back({'F', 8, 1});
    }
    const auto second = readByLayout(lines[22], inc);
    ASSERT_EQ(second.size(), 12u);
    EXPECT_EQ(second[0], 20.0);  // 20 January
    EXPECT_EQ(second[3], 20.0);  // nr
    EXPECT_EQ(second[4], 0.5);   // CQD(1)
    EXPECT_EQ(second[9], 0.0);   // CQDRD unchanged
    EXPECT_EQ(second[10], 0.3);  // CRUNO
    EXPECT_EQ(readByLayout(lines[23], cum)[4], 2.5);
    EXPECT_EQ(lines[20].substr(0, 2), "1 ");
    EXPECT_EQ(lines[20].substr(0, 16), "1 10/01/2016  10");
}

TEST(OUTSWB, InitialStateThenBalanceLinesAndManagement) {
    Writers w;
    w.system.periods[1].wscap = 0.5;
    ASSERT_TRUE(w.swb(1, 0.0));
    w.reservoir.CQSUPP = 0.3;
    w.reservoir.CQOUT = 0.1;
    w.reservoir.WST = 1.2;
    w.reservoir.NUMADJ = 2;
    // With groundwater at the surface the level column shows the ponding depth, 1.5, in both
    // files.
    w.field.GWL = 0.0;
    w.field.POND = 1.5;
    // All sums were 0 at the previous call, so increments and cumulative values agree: 0.30 and
    // 0.10 appear twice in the line.
    ASSERT_TRUE(w.swb(11, 10.0));
    const auto swb = splitLines(w.file("ditch.swb"));
    ASSERT_EQ(swb.size(), 17u);
    EXPECT_EQ(swb[11],
              "*DATE              GWL   WLST    WLS   WST D+RO+R  QSUPP   QOUT D+RO+R  QSUPP   QOUT");
    EXPECT_EQ(swb[15],
              "*>> initial      -60.0  -80.0  -80.0   1.0   0.00   0.00   0.00   0.00   0.00   0.00");
    EXPECT_EQ(swb[16],
              " 11/01/2016  10    1.5  -80.0  -80.0   1.2   0.00   0.30   0.10   0.00   0.30   0.10");
    const auto man = splitLines(w.file("ditch.man"));
    ASSERT_EQ(man.size(), 18u);
    EXPECT_EQ(man[15], "*dd/mm/yyyy  nr          [cm]   [cm]   [cm]   [cm]   [cm]   [cm]'   [cm]");
    // Fixed weir: two fields "     - " in place of the head and the air, so that the columns
    // stay those of an automatic weir's line; net outflow 0.1 - 0.3 = -0.2.
    EXPECT_EQ(man[17],
              " 11/01/2016  10    f      1.5     -      -   -80.0  -80.0   -0.2      2      -  -80.0");
    // An automatic weir that overflowed.
    w.system.periods[1].swman = kAutomaticWeir;
    w.reservoir.HWLMAN = -123.4;
    w.reservoir.VTAIR = 5.5;
    w.reservoir.OVERFL = 1;
    // CQSUPP and CQOUT have not moved since the last call, so the net outflow is 0.0, while NUMADJ
    // is printed as it stands and stays 2.
    ASSERT_TRUE(w.swb(21, 20.0));
    const auto both = splitLines(w.file("ditch.man"));
    EXPECT_EQ(both[18],
              " 21/01/2016  20    a      1.5 -123.4    5.5  -80.0  -80.0    0.0      2      o  -80.0");
    EXPECT_EQ(both[17].size(), both[18].size());
}

TEST(OUTSWB, GivenLevelsWriteNoManagementFile) {
    Writers w;
    w.system.swsec = 1;
    w.reservoir.WLST = 0.0;
    ASSERT_TRUE(w.swb(1, 0.0));
    ASSERT_TRUE(w.swb(2, 1.0));
    // Date and nr take the first 15 columns; the next two fields of 7 are GWL and WLST.
    EXPECT_EQ(splitLines(w.file("ditch.swb"))[16].substr(15, 14), "  -60.0    0.0");
    EXPECT_FALSE(w.dir.exists("ditch.man"));
}

TEST(OUTSWB, BalanceErrorAboveFiveHundredthsOnTheScreen) {
    const std::pair<double, bool> cases[] = {{0.04, false}, {0.06, true}, {-0.5, false}};
    for (const auto& [error, reported] : cases) {
        Writers w;
        ASSERT_TRUE(w.swb(1, 0.0));
        w.reservoir.CQDRD = 1.0;
        // Initial storage 1.0 plus inflow 1.0 gives an expected 2.0, so the balance error is just
        // what is added here. The comparison is signed: 0.06 is reported, -0.5 is not.
        w.reservoir.WST = 2.0 + error;
        ASSERT_TRUE(w.swb(2, 1.0));
        EXPECT_NEAR(surfaceWaterBalanceError(w.field, w.reservoir), error, 1e-12);
        const bool shown =
            w.screen.str().find(" >>Error in cumulative water balance of sw:") != std::string::npos;
        EXPECT_EQ(shown, reported) << error << w.screen.str();
    }
    Writers w;
    ASSERT_TRUE(w.swb(1, 0.0));
    w.reservoir.WST = 1.06;
    ASSERT_TRUE(w.swb(2, 1.0));
    EXPECT_NE(w.screen.str().find("\n >>Error in cumulative water balance of sw: 0.06\n"), std::string::npos);
}

TEST(OUTSWB, DayOutsideTheManagementPeriodsStops) {
    Writers w;
    w.system.periods[1].periodEnd = 100;
    ASSERT_TRUE(w.swb(1, 0.0));
    ASSERT_FALSE(w.swb(102, 101.0));
    ASSERT_EQ(w.sim.errors.records().size(), 1u);
    EXPECT_EQ(w.sim.errors.records()[0].summary.find("error sw-management periods"), 0u);
    EXPECT_EQ(w.sim.errors.records()[0].source.find("OUTSWB"), 0u);
    // Still the 16 lines of the first call: the refused day leaves no partial line behind.
    EXPECT_EQ(splitLines(w.file("ditch.swb")).size(), 16u);
}

}  // namespace
}  // namespace orvan::drainage
