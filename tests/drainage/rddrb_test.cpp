// Reading the basic drainage file from real files in a directory of the test's own.
#include "drainage/rddrb.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "support/temp_dir.hpp"

namespace orvan::drainage {
namespace {

// A run directory with the log open, as the soil part reads the file in a run.
struct ReaderRun {
    // The log must be open before MESSINI receives its unit, and logUnit is kept so that log() can
    // close the same unit later.
    ReaderRun() : sim(std::make_unique<Simulation>(dir.path(), in, screen)) {
        const int log = datafile::GETUN(sim->io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
        datafile::FOPNTX(sim->io, log, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim->io, false, true, log);
        sim->run.logUnit = log;
    }
    // Closes the log before reading it back, so call this once, after the last read of the run.
    std::string log() {
        datafile::closeUnit(sim->io, sim->run.logUnit);
        return dir.read("orvan.log");
    }
    // Reads test.drb written with `text`; the agricultural year starts on 1 April 2016.
    void read(const std::string& text, int swdivd = 1, datafile::AgriculturalYear year = {92, 2016, 4}) {
        dir.write("test.drb", "* drainage test\n" + text);
        RDDRB(*sim, basicDrainageFileName("", "test"), year, swdivd, drainage, L);
    }

    // The simulation is built from the directory and both streams, so these must be declared
    // before it. Members are initialised in declaration order and destroyed in reverse, which also
    // ends the simulation before the directory and streams.
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    std::unique_ptr<Simulation> sim;
    BasicDrainage drainage;
    std::array<double, kMaxLevels + 1> L{};
};

const std::string fluxTable = "dramet = 1\nlm1 = 12.5\ngwl q\n-10.0 1.0\n-50.0 0.4\n-120.0 0.0\n";

// Writes the keys of several drain positions whatever ipos is, so a test can show which ones are
// ignored. With the drain at -100 and the interface at -150 the geometry suits ipos 5, while ipos
// 4 needs the interface above the drain.
std::string drainFormula(int ipos, const std::string& extra = "") {
    return "dramet = 2\nipos = " + std::to_string(ipos) +
           "\nbasegw = -300.0\nkhtop = 10.0\nkhbot = 20.0\nzintf = -150.0\nkvtop = 2.0\n"
           "kvbot = 5.0\ngeofac = 4.8\nlm2 = 15.0\nwetper = 30.0\nzbotdr = -100.0\nentres = 5.0\n" +
           extra;
}

// Level 1: a pipe that may infiltrate; level 2: open water (drainage only, infres 0) whose water
// rises above the surface in spring.
const std::string twoLevels =
    "dramet = 3\nnrlevs = 2\n"
    "drares1 = 100.0\ninfres1 = 200.0\nswallo1 = 1\nl1 = 10.0\nzbotdr1 = -100.0\nswdtyp1 = 1\n"
    "drares2 = 50.0\ninfres2 = 0.0\nswallo2 = 3\nl2 = 40.0\nzbotdr2 = -150.0\nswdtyp2 = 2\n"
    "dd_drb2 mm_drb2 level2\n1 4 5.0\n1 1 -20.0\n31 3 -80.0\n";

TEST(RDDRB, FluxTableAsDepthsWithTheSpacingInCm) {
    ReaderRun run;
    run.read(fluxTable);
    EXPECT_EQ(run.drainage.dramet, 1);
    EXPECT_EQ(run.drainage.NRLEVS, 1);
    // 12.5 m in the file becomes 1250 cm.
    EXPECT_EQ(run.L[1], 1250.0);
    // The groundwater levels lose their sign and alternate with the fluxes in one flat list: -50.0
    // with 0.4 becomes 50.0, 0.4.
    EXPECT_EQ(run.drainage.fluxTable, (std::vector<double>{10.0, 1.0, 50.0, 0.4, 120.0, 0.0}));
}

TEST(RDDRB, DrainFormulaReadsWhatThePositionNeeds) {
    ReaderRun run;
    run.read(drainFormula(5));
    const BasicDrainage& d = run.drainage;
    EXPECT_EQ(d.NRLEVS, 1);
    EXPECT_EQ(d.ipos, 5);
    EXPECT_EQ(d.spacing, 1500.0);
    EXPECT_EQ(run.L[1], 1500.0);
    EXPECT_EQ(d.basegw, -300.0);
    EXPECT_EQ(d.zintf, -150.0);
    EXPECT_EQ(d.kvbot, 5.0);
    EXPECT_EQ(d.geofac, 4.8);
    EXPECT_EQ(d.entres, 5.0);
    // ipos 2 reads neither the bottom layer nor the vertical conductivities (left at 0).
    ReaderRun two;
    // The text still holds khbot = 20, zintf = -150, kvtop = 2 and geofac = 4.8, so the zeros
    // below show that the keys were skipped, not that they were absent.
    two.read(drainFormula(2));
    EXPECT_EQ(two.drainage.khbot, 0.0);
    EXPECT_EQ(two.drainage.zintf, 0.0);
    EXPECT_EQ(two.drainage.kvtop, 0.0);
    EXPECT_EQ(two.drainage.geofac, 0.0);
}

TEST(RDDRB, ResistanceLevelsWithWaterLevelsOfTheAgriculturalYear) {
    ReaderRun run;
    // The agricultural year starts on 1 April 2016 (day 92 of a leap year): 1 January and
    // 31 March lie in 2017, days 276 and 365 of that year.
    run.read(twoLevels);
    const BasicDrainage& d = run.drainage;
    EXPECT_EQ(d.NRLEVS, 2);
    EXPECT_EQ(run.L[1], 1000.0);
    EXPECT_EQ(run.L[2], 4000.0);
    EXPECT_EQ(d.levels[1].swdtyp, kDrainWithoutLevel);
    EXPECT_TRUE(d.levels[1].levelTable.empty());
    EXPECT_EQ(d.levels[2].drares, 50.0);
    EXPECT_EQ(d.levels[2].swallo, kDrainOnly);
    EXPECT_EQ(d.levels[2].zbotdr, -150.0);
    // The level above the surface keeps its sign.
    EXPECT_EQ(d.levels[2].levelTable, (std::vector<double>{1.0, 5.0, 276.0, -20.0, 365.0, -80.0}));
    // The pipe that may infiltrate is accepted, with a warning.
    const std::string log = run.log();
    EXPECT_NE(
        log.find("WARNING from RDDRB: level 1 in test.drb is a drain without its own water level that may "
                 "infiltrate (swallo1 = 1)"),
        std::string::npos)
        << log;
    // Level 2 is open water that only drains, so neither condition of the warning applies to it.
    EXPECT_EQ(log.find("level 2 in test.drb"), std::string::npos);
}

TEST(RDDRB, SpacingsOfLevelsOnlyWithDivisionOverCompartments) {
    ReaderRun run;
    std::string text = twoLevels;
    // The spacing keys are removed altogether, so with swdivd 0 the read succeeds only if it does
    // not ask for them. The spacings then keep their initial 0.
    for (const std::string key : {"l1 = 10.0\n", "l2 = 40.0\n"}) text.erase(text.find(key), key.size());
    run.read(text, 0);
    EXPECT_EQ(run.drainage.NRLEVS, 2);
    EXPECT_EQ(run.L[1], 0.0);
    EXPECT_EQ(run.L[2], 0.0);
}

TEST(RDDRB, InputTheFormulasCannotUseStops) {
    // The pattern must occur in the text. Without this check a change to the base text could leave
    // a case with valid input and no hint of the cause.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    // Most cases change one value of an accepted text. The doubled depth is written as +10.0 after
    // -10.0, which shows that absolute values are compared and that equal depths are refused. The
    // plain ipos 4 text is wrong as it stands, because its interface at -150 lies below the drain
    // at -100. The case without kvbot therefore first moves the interface to -60, so that the
    // geometry check passes and the conductivity check is reached.
    const Case cases[] = {
        {"flux table from deep to shallow", replace(fluxTable, "-10.0 1.0\n-50.0", "-50.0 1.0\n-10.0"),
         "the depths |gwl| of the flux table must rise strictly (entry 2)"},
        {"flux table with one depth twice", replace(fluxTable, "-50.0 0.4", "10.0 0.4"),
         "the depths |gwl| of the flux table must rise strictly (entry 2)"},
        {"drain below the base", replace(drainFormula(2), "basegw = -300.0", "basegw = -90.0"),
         "DBOT negative"},
        {"ipos 4 with the drain above the interface", drainFormula(4), "check ZINTF and ZBOTDR"},
        {"ipos 5 with the drain below the interface",
         replace(drainFormula(5), "zintf = -150.0", "zintf = -60.0"), "check ZINTF and ZBOTDR"},
        {"interface below the base", replace(drainFormula(3), "zintf = -150.0", "zintf = -300.0"),
         "zintf must lie above basegw"},
        {"zero wet perimeter", replace(drainFormula(2), "wetper = 30.0", "wetper = 0.0"),
         "wetper must be positive"},
        {"ipos 1 without conductivity", replace(drainFormula(1), "khtop = 10.0", "khtop = 0.0"),
         "khtop must be positive for this drain position"},
        {"ipos 4 without vertical conductivity below",
         replace(replace(drainFormula(4), "zintf = -150.0", "zintf = -60.0"), "kvbot = 5.0", "kvbot = 0.0"),
         "kvbot must be positive for this drain position"},
        {"ipos 5 without vertical conductivity", replace(drainFormula(5), "kvtop = 2.0", "kvtop = 0.0"),
         "kvtop must be positive for this drain position"},
        {"infiltrating level without resistance", replace(twoLevels, "infres1 = 200.0", "infres1 = 0.0"),
         "infres1 must be positive when level 1 may infiltrate (swallo1 1 or 2)"},
        {"infiltration-only level without resistance",
         replace(twoLevels, "infres2 = 0.0\nswallo2 = 3", "infres2 = 0.0\nswallo2 = 2"),
         "infres2 must be positive when level 2 may infiltrate (swallo2 1 or 2)"},
    };
    for (const Case& c : cases) {
        ReaderRun run;
        // The message pads the file name to a fixed width: the 8 characters of test.drb plus 72
        // blanks make 80. The blanks are part of the text compared, so another file name would
        // need another count.
        const std::string line =
            " Fatal error in file: " + std::string("test.drb") + std::string(72, ' ') + ": " + c.message;
        std::string what;
        try {
            run.read(c.text);
            // Reached only when the read returns normally. ADD_FAILURE does not leave the test, so
            // the remaining cases still run.
            ADD_FAILURE() << c.label << ": no stop";
        } catch (const Stop& stop) {
            what = stop.what();
        }
        EXPECT_NE(what.find(line), std::string::npos) << c.label << ": " << what;
        // The same line must also reach the log file. The stop has been caught by now, so the log
        // can be closed and read.
        EXPECT_NE(run.log().find(line), std::string::npos) << c.label;
    }
}

}  // namespace
}  // namespace orvan::drainage
