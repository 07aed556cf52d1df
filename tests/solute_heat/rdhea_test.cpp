// Reading the heat data file and checking the soil composition, in a fresh run directory with
// the log open as in a run.
#include "solute_heat/rdhea.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "support/temp_dir.hpp"

namespace orvan::solute_heat {
namespace {

// Googletest builds a new fixture object for each TEST_F, so a test starts with an empty run
// directory, a new log and default settings. Reads within one test share all three.
class HeatFileTest : public ::testing::Test {
  protected:
    // The order matters: the unit number must exist before the log can be opened on it, and the
    // messages are then directed to that open unit.
    void SetUp() override {
        sim.run.logUnit = datafile::GETUN(sim.io, 20, 30);
        datafile::FOPNTX(sim.io, sim.run.logUnit, "orvan.log", "new", "del");
        datafile::MESSINI(sim.io, false, true, sim.run.logUnit);
    }
    // Closes the log before reading it back, so call this after the last read whose messages are
    // wanted.
    std::string log() {
        datafile::closeUnit(sim.io, sim.run.logUnit);
        return dir.read("orvan.log");
    }
    // Writes the heat file of project `name` and reads it for a profile of numnod compartments.
    void read(const std::string& name, const std::string& text, int numnod) {
        dir.write(name + ".hea", text);
        // The two trailing blanks make each read depend on the trimming in heatFileName: "wave  "
        // must lead to wave.hea, the file just written.
        RDHEA(sim, heatFileName("", name + "  "), numnod, settings);
    }

    testing::TempDir dir;
    std::istringstream console;
    std::ostringstream screen;
    // Declared after dir, console and screen, because members are initialised in declaration order
    // and the constructor uses all three.
    Simulation sim{dir.path(), console, screen};
    HeatSettings settings;
};

TEST_F(HeatFileTest, ReadsTheSettingsOfEitherMethod) {
    EXPECT_EQ(heatFileName("data/ ", "field  "), "data/field.hea");
    read("wave", "swshf = 1\ntampli = 9.5\ntmean = 10.2\nddamp = 120.0\ntimref = 205.0\n", 3);
    EXPECT_EQ(settings.swshf, 1);
    EXPECT_EQ(settings.tampli, 9.5);
    EXPECT_EQ(settings.tmean, 10.2);
    EXPECT_EQ(settings.ddamp, 120.0);
    EXPECT_EQ(settings.timref, 205.0);

    // The repeat count 2*4.0 stands for two values, so the list expands to 4.0 4.0 5.5 7.0, one
    // for each of the 4 compartments, stored from index 1.
    read("conduction", "swshf = 2\ntempi = 2*4.0 5.5 7.0\n", 4);
    EXPECT_EQ(settings.swshf, 2);
    EXPECT_EQ(settings.tempi[1], 4.0);
    EXPECT_EQ(settings.tempi[2], 4.0);
    EXPECT_EQ(settings.tempi[4], 7.0);
}

TEST_F(HeatFileTest, BadFilesStop) {
    struct Case {
        const char* what;
        const char* text;
    };
    // Keep everything but the named defect valid, since the loop checks only that a Stop is
    // thrown, not why. The reads use 4 compartments, so three or five values of tempi are wrong.
    const Case cases[] = {
        {"unknown method", "swshf = 3\n"},
        {"too few initial temperatures", "swshf = 2\ntempi = 4.0 5.0 6.0\n"},
        {"too many initial temperatures", "swshf = 2\ntempi = 4.0 5.0 6.0 7.0 8.0\n"},
        {"initial temperature out of range", "swshf = 2\ntempi = 4.0 5.0 6.0 60.0\n"},
        {"missing damping depth", "swshf = 1\ntampli = 9.5\ntmean = 10.2\ntimref = 205.0\n"},
        {"mean out of range", "swshf = 1\ntampli = 9.5\ntmean = 4.0\nddamp = 50.0\ntimref = 205.0\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(read("bad" + std::to_string(++n), c.text, 4), Stop);
    }
}

// A damping depth of 0 would make the wave undefined in every compartment.
TEST_F(HeatFileTest, ZeroDampingDepthStopsNamingFileAndKeyword) {
    try {
        read("flat", "swshf = 1\ntampli = 9.5\ntmean = 10.2\nddamp = 0.0\ntimref = 205.0\n", 3);
        FAIL() << "no stop";
    } catch (const Stop& stop) {
        const std::string what = stop.what();
        EXPECT_NE(what.find("flat.hea"), std::string::npos) << what;
        EXPECT_NE(what.find("ddamp"), std::string::npos) << what;
    }
    EXPECT_NE(log().find("ddamp must be greater than 0"), std::string::npos);
    EXPECT_NE(screen.str().find("Check log file"), std::string::npos);
}

TEST_F(HeatFileTest, LayersWhoseFractionsDoNotAddUpToOneAreNamedInTheLog) {
    soil::SoilProfile p;
    p.numlay = 4;
    // Row 0 is a filler because layers count from 1. The sums are 1.0, 0.9, 0.995 and 1.1, so only
    // layers 2 and 4 are off by more than 0.01.
    const double fractions[5][3] = {{}, {0.5, 0.3, 0.2}, {0.5, 0.3, 0.1}, {0.5, 0.3, 0.195}, {0.6, 0.3, 0.2}};
    for (int lay = 1; lay <= 4; ++lay) {
        p.layers[lay].psand = fractions[lay][0];
        p.layers[lay].psilt = fractions[lay][1];
        p.layers[lay].pclay = fractions[lay][2];
    }
    warnSolidFractions(sim, p, "field.pfd");
    const std::string text = log();
    EXPECT_EQ(text.find("layer 1 "), std::string::npos);
    EXPECT_NE(
        text.find("WARNING from Soil heat: in file field.pfd the sand, silt and clay fractions of layer 2 "
                  "add up to 0.900, not 1"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("layer 3 "), std::string::npos);  // within 0.01
    EXPECT_NE(text.find("layer 4 add up to 1.100"), std::string::npos);
}

}  // namespace
}  // namespace orvan::solute_heat
