// Reading the surface-water file from real files in a directory of the test's own.
#include "drainage/rddre.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/stop.hpp"
#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "drainage/surface_tables.hpp"
#include "model/simulation.hpp"
#include "support/temp_dir.hpp"

namespace orvan::drainage {
namespace {

// A run directory with the log open, as the soil part reads the file in a run; a profile of
// 100 compartments of 1 cm.
struct ReaderRun {
    // The log is opened before MESSINI is given its unit. The profile is filled here because RDDRE
    // needs compartment thicknesses to turn the depth of the head criterion into a node number.
    // Compartments count from 1, hence the loop bounds.
    ReaderRun() : sim(std::make_unique<Simulation>(dir.path(), in, screen)) {
        const int log = datafile::GETUN(sim->io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
        datafile::FOPNTX(sim->io, log, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim->io, false, true, log);
        sim->run.logUnit = log;
        profile.numnod = 100;
        for (int i = 1; i <= 100; ++i) profile.dz[static_cast<std::size_t>(i)] = 1.0;
    }
    // Reads test.dre written with `text`; the agricultural year starts on 1 January 2016.
    // (A file is parsed once per run: a second read takes another name.)
    bool read(const std::string& text, double T = 0.0, const std::string& name = "test") {
        // The year passed to RDDRE starts on 1 January, so day numbers in these tests equal the
        // day of the calendar year: 31 December 2016 is day 366.
        dir.write(name + ".dre", "* surface-water test\n" + text);
        return RDDRE(*sim, surfaceWaterFileName("", name), {1, 2016, 1}, T, profile, system, reservoir, L);
    }

    // The simulation is constructed from the directory and the streams, so it has to be declared
    // after them.
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    std::unique_ptr<Simulation> sim;
    soil::SoilProfile profile;
    SurfaceWaterSystem system;
    SurfaceWaterReservoir reservoir;
    std::array<double, kMaxSurfaceLevels + 1> L{};
};

// A pattern that is missing fails the test but returns the text unchanged, so the remaining cases
// of a table can still be built and run.
std::string replace(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Two levels in a reference system with the soil surface at 100 cm: a ditch with its bed at
// 150 cm below the surface and pipes at 100 cm.
const std::string levels =
    "altcu = 100.0\nrsro = 0.5\nnrsrf = 2\n"
    "lev swdtyp l zbotdr gwlinf rdrain rinfi rentry rexit widthr taludr\n"
    "1 0 100.0 -50.0 -200.0 100.0 200.0 1.0 1.0 100.0 1.0\n"
    "2 1 10.0 0.0 -200.0 50.0 50.0 0.0 0.0 0.0 1.0\n"
    "swnrsrf = 0\n";
// A fixed weir in the first half of the year with supply, an automatic weir in the second.
const std::string periods =
    "swsec = 2\nwlact = -20.0\nosswlm = 2.0\nnmper = 2\n"
    "imper_4b dd_MP mm_MP swman wscap wldip intwl\n1 30 6 1 0.5 20.0 1\n2 31 12 2 0.0 0.0 7\n";
// Crests are given in the reference system of altcu = 100: 20.0 means -80 cm relative to the soil
// surface, well above the ditch bed at -150.
const std::string weirs =
    "swqhr = 1\nsofcu = 100.0\nimper_4c hbweir alphaw betaw\n1 20.0 1.0 1.5\n2 10.0 1.0 1.5\n";
// Replaces the weir formula by tables. The first level of each period is altcu + 100 = 200, levels
// fall strictly from row to row, and the last discharge is 0. Several stop cases break one of
// these rules each.
const std::string qhTables =
    "swqhr = 2\nimper_4d imptab htab qtab\n1 1 200.0 20.0\n1 2 30.0 1.0\n1 3 20.0 0.0\n"
    "2 1 200.0 10.0\n2 2 10.0 0.0\n";
// Only period 2 has an automatic weir (swman 2), so only period 2 has phase rows. Its first phase
// carries zero criteria; the second has a higher target level with a deeper gwlcrit. The phase
// table ends the text, so a test can add a phase by appending a row.
const std::string phases =
    "imper_4e1 dropr hdepth\n1 0.0 0.0\n2 10.0 -10.0\n"
    "imper_4e2 impphase wlsman gwlcrit hcrit vcrit\n2 1 30.0 0.0 0.0 0.0\n2 2 50.0 -60.0 -100.0 1.0\n";
// The complete valid input that most stop cases modify. It is joined when the file's globals are
// initialised, in order of definition, so its four parts must stay above it.
const std::string controlled = levels + "swsrf = 2\n" + periods + weirs + phases;

TEST(RDDRE, LevelsAndWeirsRelativeToTheSoilSurface) {
    ReaderRun run;
    ASSERT_TRUE(run.read(controlled));
    const SurfaceWaterSystem& s = run.system;
    EXPECT_EQ(s.nrsrf, 2);
    // With swsrf = 2 there is no primary system, and both levels, the pipes included, count as
    // secondary.
    EXPECT_EQ(s.NRPRI, 0);
    EXPECT_EQ(s.NRSEC, 2);
    // -50 in the reference system less altcu = 100 gives -150 cm below the soil surface.
    EXPECT_EQ(s.levels[1].zbotdr, -150.0);
    EXPECT_EQ(s.levels[2].zbotdr, -100.0);
    EXPECT_EQ(s.levels[1].gwlinf, -200.0);  // given relative to the surface already
    EXPECT_EQ(run.L[1], 10000.0);
    EXPECT_EQ(run.L[2], 1000.0);
    EXPECT_EQ(s.period(1).periodEnd, 182);  // 30 June 2016
    EXPECT_EQ(s.period(2).periodEnd, 366);
    EXPECT_EQ(s.period(1).hbweir, -80.0);
    // The dip is a difference between levels, so it is not shifted by altcu.
    EXPECT_EQ(s.period(1).wldip, 20.0);
    // Q = 1 m3/s at 1 m over 100 ha: 0.1 x 8.64 / 100 cm/d per cm^1.5.
    EXPECT_DOUBLE_EQ(s.period(1).alphaw, 0.1 * 8.640000343322754 / 100.0);
    EXPECT_EQ(s.period(2).wlsman[2], -50.0);
    EXPECT_EQ(s.period(2).nphase, 2);
    EXPECT_EQ(s.period(2).hdepth, -10.0);
    // With compartments of 1 cm the tenth one ends exactly at -10 cm, and a depth on a lower
    // boundary belongs to the compartment above it. A depth of 0 gives the first node.
    EXPECT_EQ(s.period(2).hdepthNode, 10);
    EXPECT_EQ(s.period(1).hdepthNode, 1);
    // The reservoir starts at wlact with the storage of the table.
    const SurfaceWaterReservoir& r = run.reservoir;
    // wlact = -20 less altcu = 100. Actual and target level start equal.
    EXPECT_EQ(r.WLS, -120.0);
    EXPECT_EQ(r.WLST, -120.0);
    EXPECT_DOUBLE_EQ(r.WST, WSTLEV(-120.0, s.STORTAB, run.sim->errors));
    EXPECT_EQ(r.initialStorage, r.WST);
    EXPECT_EQ(run.sim->errors.GETERRORSTATUS(), 0);
}

TEST(RDDRE, StorageTableOfTheOpenSecondaryChannels) {
    // One ditch with its bed at 100 cm, 100 cm wide, slopes 1:1, 100 m apart; the pipes at 50 cm
    // hold no water.
    ReaderRun run;
    const std::string text =
        "altcu = 0.0\nrsro = 0.5\nnrsrf = 2\n"
        "lev swdtyp l zbotdr gwlinf rdrain rinfi rentry rexit widthr taludr\n"
        "1 0 100.0 -100.0 -200.0 100.0 200.0 1.0 1.0 100.0 1.0\n"
        "2 1 10.0 -50.0 -200.0 50.0 50.0 0.0 0.0 0.0 1.0\n"
        "swnrsrf = 0\nswsrf = 2\nswsec = 1\ndd_dre2 mm_dre2 wls\n1 1 -60.0\n31 12 -40.0\n";
    // T = 181 asks for the level on day 182. Between -60 on day 1 and -40 on day 366 this is about
    // -50.1, so the result differs from both table entries.
    ASSERT_TRUE(run.read(text, 181.0));
    const StorageTable& t = run.system.STORTAB;
    // Entry 1 lies 100 cm above the surface and entry 2 at the surface. From there 20 equal steps
    // lead to the bed of the deepest secondary channel: 100 / 20 = 5 cm each, so entry 12 is at
    // -50 and entry 22 at -100.
    EXPECT_EQ(t.level[1], 100.0);
    EXPECT_EQ(t.level[2], 0.0);
    EXPECT_EQ(t.level[12], -50.0);
    EXPECT_EQ(t.level[22], -100.0);
    // Storage is the water section of the ditch divided by its spacing of 10000 cm. Filled to the
    // surface the section is 100 * (100 + 100) = 20000 cm2, or 2 cm. Above the surface the width
    // stays at the 300 cm reached there, which adds 100 * 300 for the top entry.
    EXPECT_DOUBLE_EQ(t.storage[1], (20000.0 + 100.0 * 300.0) / 10000.0);
    EXPECT_DOUBLE_EQ(t.storage[2], 2.0);
    // At half depth the mean width is 100 + 50 = 150 cm, giving 0.75 cm. That is less than half of
    // the full storage, because the ditch widens upwards.
    EXPECT_DOUBLE_EQ(t.storage[12], 50.0 * 150.0 / 10000.0);
    EXPECT_EQ(t.storage[22], 0.0);
    // The given level at T + 1 = 182 of 366 days.
    EXPECT_DOUBLE_EQ(run.reservoir.WLS, -60.0 + 20.0 * 181.0 / 365.0);
    // With swsec = 1 the level comes from the given table, and the target level keeps its initial
    // 0.
    EXPECT_EQ(run.reservoir.WLST, 0.0);
}

TEST(RDDRE, QhTablesGiveTheCrestAndAllowOnePeriod) {
    ReaderRun run;
    ASSERT_TRUE(run.read(levels + "swsrf = 2\n" + periods + qhTables + phases));
    const ManagementPeriod& p1 = run.system.period(1);
    EXPECT_EQ(p1.qhCount, 3);
    // 200 in the table less altcu = 100.
    EXPECT_EQ(p1.qhLevel[1], 100.0);
    EXPECT_EQ(p1.hbweir, -80.0);  // the first level without discharge
    EXPECT_EQ(run.system.period(2).hbweir, -90.0);
    // One period with a table of three rows: row numbers are not limited by nmper.
    ReaderRun one;
    // A fixed weir with a q-h table needs neither the weir formula nor the phase sections, so the
    // text ends after the table.
    const std::string single =
        "swsec = 2\nwlact = -20.0\nosswlm = 2.0\nnmper = 1\n"
        "imper_4b dd_MP mm_MP swman wscap wldip intwl\n1 31 12 1 0.0 0.0 1\n"
        "swqhr = 2\nimper_4d imptab htab qtab\n1 1 200.0 20.0\n1 2 30.0 1.0\n1 3 20.0 0.0\n";
    ASSERT_TRUE(one.read(levels + "swsrf = 2\n" + single));
    EXPECT_EQ(one.system.period(1).qhCount, 3);
}

TEST(RDDRE, PrimarySystemAndNoSurfaceWater) {
    ReaderRun run;
    const std::string primary = "swsrf = 3\ndd_dre1 mm_dre1 wlp\n1 1 -40.0\n31 12 -40.0\n";
    const std::string given = "swsec = 1\ndd_dre2 mm_dre2 wls\n1 1 10.0\n31 12 10.0\n";
    // With swsrf = 3 the deepest level becomes the primary system and level 2 the deepest
    // secondary one. That level must be an open channel, so the pipe is first turned into one.
    ASSERT_TRUE(run.read(replace(levels, "2 1 10.0 0.0", "2 0 10.0 0.0") + primary + given));
    EXPECT_EQ(run.system.NRPRI, 1);
    EXPECT_EQ(run.system.NRSEC, 1);
    EXPECT_EQ(run.reservoir.WLPRI, -140.0);
    // 10 less altcu = 100; this lies above the bed of level 2 at -100.
    EXPECT_EQ(run.reservoir.WLS, -90.0);
    EXPECT_EQ(run.system.STORTAB.level[22], -100.0);  // the deepest secondary level is level 2

    // swsrf = 1 reads nothing more and leaves the reservoir as a new one, whatever the file of
    // the previous sub-run had set.
    ASSERT_TRUE(run.read(levels + "swsrf = 1\n", 0.0, "none"));
    EXPECT_EQ(run.system.swsrf, 1);
    EXPECT_EQ(run.system.NRPRI, 0);
    EXPECT_EQ(run.system.NRSEC, 0);
    EXPECT_EQ(run.system.STORTAB.storage[1], 0.0);
    EXPECT_EQ(run.reservoir.WLS, 0.0);
    EXPECT_EQ(run.reservoir.WST, 0.0);
    // Drain spacings are read even without surface water: 10 m gives 1000 cm.
    EXPECT_EQ(run.L[2], 1000.0);
}

TEST(RDDRE, FixedAndAutomaticWeirsMayAlternate) {
    ReaderRun run;
    // Period 2 has a fixed weir between two automatic ones, so the phase table goes straight from
    // period 1 to period 3. Period 1 also shows that one phase is enough for an automatic weir.
    const std::string threePeriods =
        "swsec = 2\nwlact = -20.0\nosswlm = 2.0\nnmper = 3\n"
        "imper_4b dd_MP mm_MP swman wscap wldip intwl\n1 31 3 2 0.0 0.0 1\n2 30 9 1 0.0 0.0 1\n"
        "3 31 12 2 0.0 0.0 1\nswqhr = 1\nsofcu = 10.0\n"
        "imper_4c hbweir alphaw betaw\n1 10.0 1.0 1.5\n2 20.0 1.0 1.5\n3 10.0 1.0 1.5\n"
        "imper_4e1 dropr hdepth\n1 5.0 -20.0\n2 0.0 0.0\n3 5.0 -20.0\n"
        "imper_4e2 impphase wlsman gwlcrit hcrit vcrit\n1 1 30.0 0.0 0.0 0.0\n3 2 40.0 -50.0 -50.0 1.0\n"
        "3 1 30.0 0.0 0.0 0.0\n";
    ASSERT_TRUE(run.read(levels + "swsrf = 2\n" + threePeriods));
    EXPECT_EQ(run.system.period(1).nphase, 1);
    EXPECT_EQ(run.system.period(2).nphase, 0);
    EXPECT_EQ(run.system.period(3).nphase, 2);  // phases may come in any order
    // Phase 2 of period 3 comes before phase 1 in the file, yet its target 40 - 100 = -60 must be
    // stored under index 2.
    EXPECT_EQ(run.system.period(3).wlsman[2], -60.0);
}

TEST(RDDRE, InconsistentInputStops) {
    const std::string primary = "swsrf = 3\ndd_dre1 mm_dre1 wlp\n1 1 -40.0\n31 12 -40.0\n";
    // Level 2 as an open channel. With a primary system it becomes the deepest secondary level,
    // and a pipe there would stop the read before the check a case is aimed at.
    const std::string openTop = replace(levels, "2 1 10.0 0.0", "2 0 10.0 0.0");
    const std::string qhBase = levels + "swsrf = 2\n" + periods;
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    // Several cases sit on the edge of a rule. A dip of 70 below the crest at -80 gives -150,
    // exactly the ditch bed, and is already refused. A second q-h level equal to the first is
    // refused too. A crest at 29.5 lies 0.5 cm from the target at 30, within the forbidden 1 cm.
    // In the case of the low crest wlact is raised to 10, that is -90, so the starting level stays
    // above the bed at -100 and the crest at -120 is what stops the read.
    const Case cases[] = {
        {"level numbers", replace(controlled, "2 1 10.0", "3 1 10.0"),
         "RDDRE: dr. level index not consistent"},
        {"levels from the top", replace(controlled, "2 1 10.0 0.0", "2 1 10.0 -60.0"),
         "RDDRE: levels must be ordered, starting with deepest"},
        {"gwlinf above the bottom", replace(controlled, "2 1 10.0 0.0 -200.0", "2 1 10.0 0.0 -50.0"),
         "RDDRE: gwlinf higher than zbotdr"},
        {"one level and a primary system",
         replace(replace(levels, "nrsrf = 2", "nrsrf = 1"), "2 1 10.0 0.0 -200.0 50.0 50.0 0.0 0.0 0.0 1.0\n",
                 "") +
             primary,
         "rddre - secondary system not specified"},
        {"deepest secondary level a pipe", replace(controlled, "1 0 100.0", "1 1 100.0"),
         "rddre - deepest sec. level must be open"},
        {"given level below the ditch bed",
         levels + "swsrf = 2\nswsec = 1\ndd_dre2 mm_dre2 wls\n1 1 -10.0\n31 12 -60.0\n",
         "rddre - level wls (entry 2) below bottom of"},
        {"periods out of order", replace(controlled, "1 30 6 1", "1 31 12 1"),
         "RDDRE: management periods out of order"},
        {"crest below the secondary ditch",
         openTop + primary +
             replace(replace(periods + weirs, "1 20.0 1.0", "1 -20.0 1.0"), "wlact = -20.0", "wlact = 10.0"),
         "RDDRE - weir crest level below bottom of"},
        {"supply below the ditch bed", replace(controlled, "1 30 6 1 0.5 20.0", "1 30 6 1 0.5 70.0"),
         "RDDRE: HBWEIR/WLDIP !"},
        {"q-h table not from altcu + 100", replace(qhBase + qhTables, "1 1 200.0", "1 1 190.0") + phases,
         "rddre: first value in htab should be altcu+100.0"},
        {"q-h table without zero", replace(qhBase + qhTables, "2 2 10.0 0.0", "2 2 10.0 0.5") + phases,
         "rddre: qqhtab not going down to zero"},
        {"q-h levels not falling", replace(qhBase + qhTables, "1 2 30.0", "1 2 200.0") + phases,
         "rddre: qh-table - no descending values"},
        {"q-h discharge rising", replace(qhBase + qhTables, "1 2 30.0 1.0", "1 2 30.0 30.0") + phases,
         "rddre: qh-table - no descending values"},
        {"q-h row numbers with a gap", replace(qhBase + qhTables, "1 3 20.0", "1 4 20.0") + phases,
         "rddre: qh-table / imper - itab mismatch"},
        {"q-h level below the ditch bed", replace(qhBase + qhTables, "1 3 20.0", "1 3 -60.0") + phases,
         "rddre - level in q-h table below bottom of "},
        {"q-h tables interleaved",
         replace(qhBase + qhTables, "1 3 20.0 0.0\n2 1 200.0 10.0\n", "2 1 200.0 10.0\n1 3 20.0 0.0\n") +
             phases,
         "rddre: section 4d - number of periods incorrect"},
        {"q-h tables of periods out of order",
         replace(qhBase + qhTables,
                 "1 1 200.0 20.0\n1 2 30.0 1.0\n1 3 20.0 0.0\n2 1 200.0 10.0\n2 2 10.0 0.0\n",
                 "2 1 200.0 10.0\n2 2 10.0 0.0\n1 1 200.0 20.0\n1 2 30.0 1.0\n1 3 20.0 0.0\n") +
             phases,
         "RDDRE: period index imper_4d not consistent (row 3)"},
        {"q-h table of one period only",
         replace(qhBase + qhTables, "2 1 200.0 10.0\n2 2 10.0 0.0\n", "") + phases,
         "rddre: section 4d - number of periods incorrect"},
        {"phase of a fixed weir", controlled + "1 1 30.0 0.0 0.0 0.0\n", "rddre: #4e swman - imper mismatch"},
        {"phases split", replace(controlled, "2 2 50.0 -60.0 -100.0 1.0\n", "") + "1 2 50.0 0.0 0.0 0.0\n",
         "rddre: #4e swman - imper mismatch"},
        {"phase below the ditch bed", replace(controlled, "2 2 50.0", "2 2 -60.0"),
         "rddre - level of automatic weir below bottom"},
        {"phase numbers with a gap", replace(controlled, "2 2 50.0", "2 3 50.0"), "phase 2 is missing"},
        {"phase given twice", replace(controlled, "2 2 50.0", "2 1 50.0"), "phase 1 of period 2 given twice"},
        {"gwlcrit of phase 1", replace(controlled, "2 1 30.0 0.0", "2 1 30.0 -5.0"),
         "RDDRE: #4e - GWLCRIT(1) must be 0."},
        {"vcrit of phase 1", replace(controlled, "2 1 30.0 0.0 0.0 0.0", "2 1 30.0 0.0 0.0 1.0"),
         "RDDRE: #4e - VCRIT(1) must be 0."},
        {"hcrit of phase 1", replace(controlled, "2 1 30.0 0.0 0.0", "2 1 30.0 0.0 -5.0"),
         "RDDRE: #4e - HCRIT(1) must be 0."},
        {"crest at the basic target", replace(controlled, "2 10.0 1.0 1.5", "2 29.5 1.0 1.5"),
         "RDDRE: #4e - HBWEIR within 1 cm of wlsman(1)"},
        {"targets falling", replace(controlled, "2 2 50.0", "2 2 25.0"), "RDDRE: #4e - WLSMAN inconsistent"},
        {"gwlcrit rising", controlled + "2 3 60.0 -50.0 -150.0 2.0\n", "RDDRE: #4e - GWLCRIT inconsistent"},
        {"hcrit rising", controlled + "2 3 60.0 -70.0 -90.0 2.0\n", "RDDRE: #4e - HCRIT inconsistent"},
        {"vcrit falling", controlled + "2 3 60.0 -70.0 -150.0 0.5\n", "RDDRE: #4e - VCRIT inconsistent"},
    };
    for (const Case& c : cases) {
        // A new run for each case: all cases write the same file name, which one run parses only
        // once, and nothing from a stopped read can reach the next case.
        ReaderRun run;
        std::string what;
        try {
            run.read(c.text);
            ADD_FAILURE() << c.label << ": no stop";
        } catch (const Stop& stop) {
            what = stop.what();
        }
        // Messages are compared as fragments, so a case stays valid when the reader adds details
        // such as a file name around them. The same fragment must appear in the exception and on
        // the screen.
        EXPECT_NE(what.find(c.message), std::string::npos) << c.label << ": " << what;
        EXPECT_NE(run.screen.str().find(c.message), std::string::npos) << c.label;
    }
}

TEST(RDDRE, DepthOfTheHeadCriterion) {
    soil::SoilProfile p;
    p.numnod = 3;
    p.dz[1] = 5.0;
    p.dz[2] = 10.0;
    p.dz[3] = 20.0;
    // The compartments end at -5, -15 and -35 cm. A depth exactly on a boundary gives the upper
    // compartment, so -5.0 is node 1 and -5.1 node 2. A depth below the profile, such as -100,
    // gives the last node.
    const std::pair<double, int> cases[] = {{0.0, 1},   {-5.0, 1},  {-5.1, 2},
                                            {-15.0, 2}, {-35.0, 3}, {-100.0, 3}};
    for (const auto& [depth, node] : cases) EXPECT_EQ(HDEPTHNODE(p, depth), node) << depth;
}

}  // namespace
}  // namespace orvan::drainage
