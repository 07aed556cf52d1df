// Reading of the grass crop's data file: every keyword in its place (tables against the crop
// day, rdrrtb read though unused, the root density normalised), and the stops on input that the
// sward would divide by or that would create mass.
#include "crop/rdgrass.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "crop/crop_reading.hpp"
#include "grass_fixture.hpp"
#include "core/stop.hpp"

using namespace orvan;
using orvan::testing::GrassLines;
using orvan::testing::GrassRun;

namespace {

// Applied to both the message and the text sought, which makes the search independent of case.
std::string upper(std::string text) {
    // The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
    // undefined.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

// Expected numbers come from the three tables set here and, for the rest, from the default
// GrassLines, so a change to those defaults must be repeated below. Crop-specific values land in
// d, those of the common parameters in c.
TEST(GrassFile, ReadsEveryKeyword) {
    GrassRun run;
    // The density in rdctb is 2.0 over the whole depth 0..1, so its integral is 2 before
    // normalising. A reader that skipped the division would give 2 instead of 1 in the check of
    // rootDensityIntegral.
    const GrassLines lines = GrassLines{}
                                 .set("slatb", "0.0 0.0015 80.0 0.0023 366.0 0.0015")
                                 .set("rdrrtb", "0.0 0.0 200.0 0.01")
                                 .set("rdctb", "0.0 2.0 1.0 2.0");
    run.dir.write("grass.crp", lines.text());
    crop::GrassData d;
    crop::CropParameters c;
    crop::RDGRASS(run.sim, "grass.crp", d, c);
    EXPECT_EQ(d.tdwi, 1000.0);
    EXPECT_EQ(d.laiem, 0.8);
    EXPECT_EQ(d.rgrlai, 0.007);
    // Three pairs of crop day and value, compared as a whole so that order and length count too.
    // Day 366 is accepted here, while the test below expects a stop at 400.
    EXPECT_EQ(d.slatb.values, (std::vector<double>{0.0, 0.0015, 80.0, 0.0023, 366.0, 0.0015}));
    EXPECT_EQ(d.ssa, 0.0004);
    EXPECT_EQ(d.span, 30.0);
    EXPECT_EQ(d.tbase, 3.0);
    EXPECT_EQ(c.kdif, 0.6);
    EXPECT_EQ(c.kdir, 0.75);
    EXPECT_EQ(d.eff, 0.5);
    EXPECT_EQ(d.amaxtb.pairs(), 2);
    EXPECT_EQ(d.tmpftb.pairs(), 5);
    EXPECT_EQ(d.tmnftb.y(2), 1.0);
    EXPECT_EQ(d.cvl, 0.685);
    EXPECT_EQ(d.cvr, 0.694);
    EXPECT_EQ(d.cvs, 0.662);
    EXPECT_EQ(d.q10, 2.0);
    EXPECT_EQ(d.rml, 0.03);
    EXPECT_EQ(d.rmr, 0.015);
    EXPECT_EQ(d.rms, 0.015);
    EXPECT_EQ(d.rfsetb.pairs(), 2);
    EXPECT_EQ(d.frtb.y(1), 0.3);
    EXPECT_EQ(d.fltb.y(1), 0.5);
    EXPECT_EQ(d.fstb.y(2), 0.5);
    EXPECT_EQ(d.perdl, 0.05);
    // Starts with a rate of 0.0, which shows that the lower bound of 0..1 is itself allowed.
    EXPECT_EQ(d.rdrrtb.values, (std::vector<double>{0.0, 0.0, 200.0, 0.01}));
    EXPECT_EQ(d.rdrstb.pairs(), 2);
    EXPECT_EQ(c.hlim1, 0.0);
    EXPECT_EQ(c.hlim3l, -800.0);
    EXPECT_EQ(c.hlim4, -8000.0);
    EXPECT_EQ(c.rsc, 70.0);
    EXPECT_EQ(c.adcrh, 0.5);
    EXPECT_EQ(c.adcrl, 0.1);
    EXPECT_EQ(c.ecmax, 10.0);
    EXPECT_EQ(c.ecslop, 5.0);
    EXPECT_EQ(c.cofab, 0.25);
    EXPECT_NEAR(crop::rootDensityIntegral(c.rdctb), 1.0, 1e-6);
    EXPECT_EQ(d.rdi, 10.0);
    EXPECT_EQ(d.rri, 1.2);
    EXPECT_EQ(d.rdc, 50.0);
}

// One keyword is changed or removed per case, against default lines that are otherwise readable,
// so a stop points to that keyword.
TEST(GrassFile, StopsOnInputTheSwardCannotUse) {
    struct Case {
        std::string what;
        GrassLines lines;
        std::string message;
    };
    // In slatb "0.0 0.002 200.0 0.0" the first value passes and the second is 0, hence "pair 2:
    // 0"; unlike the fractions, this table may not hold 0. The fltb days 0, 200, 100 fall at the
    // third pair. The two cases with remove show that a missing keyword stops the reading, even
    // rdrrtb.
    const std::vector<Case> cases = {
        {"laiem 0", GrassLines{}.set("laiem", "0.0"), "laiem must be above 0"},
        {"kdif 0", GrassLines{}.set("kdif", "0.0"), "kdif must be above 0"},
        {"eff 0", GrassLines{}.set("eff", "0.0"), "eff must be above 0"},
        {"cvl 0", GrassLines{}.set("cvl", "0.0"), "cvl must be above 0"},
        {"cvr 0", GrassLines{}.set("cvr", "0.0"), "cvr must be above 0"},
        {"cvs 0", GrassLines{}.set("cvs", "0.0"), "cvs must be above 0"},
        {"q10 0", GrassLines{}.set("q10", "0.0"), "q10 must be above 0"},
        {"specific leaf area 0", GrassLines{}.set("slatb", "0.0 0.002 200.0 0.0"),
         "the values of slatb must lie above 0 (pair 2: 0)"},
        {"root fraction above 1", GrassLines{}.set("frtb", "0.0 0.3 100.0 1.2"),
         "the values of frtb must lie within 0..1 (pair 2: 1.2)"},
        {"leaf fraction above 1", GrassLines{}.set("fltb", "0.0 1.5"),
         "the values of fltb must lie within 0..1"},
        {"stem fraction above 1", GrassLines{}.set("fstb", "0.0 2.0"),
         "the values of fstb must lie within 0..1"},
        {"root death above 1 a day", GrassLines{}.set("rdrrtb", "0.0 0.0 366.0 3.0"),
         "the values of rdrrtb must lie within 0..1"},
        {"stem death above 1 a day", GrassLines{}.set("rdrstb", "0.0 1.5"),
         "the values of rdrstb must lie within 0..1"},
        {"crop day beyond 366", GrassLines{}.set("amaxtb", "0.0 40.0 400.0 40.0"), "amaxtb"},
        {"falling crop days", GrassLines{}.set("fltb", "0.0 0.5 200.0 0.5 100.0 0.5"),
         "the x values of table fltb must not decrease"},
        {"stress heads out of order", GrassLines{}.set("hlim1", "-30.0"), "hlim1 (-30) must not lie below"},
        {"missing rdrrtb", GrassLines{}.remove("rdrrtb"), "rdrrtb"},
        {"missing rdc", GrassLines{}.remove("rdc"), "rdc"},
    };
    int n = 0;
    for (const Case& c : cases) {
        GrassRun run;
        // The increment comes before the use, so the first file is bad1.crp.
        const std::string name = "bad" + std::to_string(++n) + ".crp";
        run.dir.write(name, c.lines.text());
        crop::GrassData d;
        crop::CropParameters params;
        try {
            crop::RDGRASS(run.sim, name, d, params);
            // Reached when RDGRASS returns normally. The failure is recorded and the loop goes on,
            // so one run of the test reports all cases that did not stop.
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const Stop& stop) {
            // The data-file library names files and keywords in capitals.
            const std::string message = upper(stop.what() + run.dir.read("orvan.log"));
            // The text sought may stand in the exception or in orvan.log, so both are searched as
            // one string, which is printed in full when the search fails.
            EXPECT_NE(message.find(upper(c.message)), std::string::npos) << c.what << ": " << message;
            // The stop must also name the file, so that a user with several crop files knows which
            // one to correct.
            EXPECT_NE(message.find(upper(name)), std::string::npos) << c.what;
        }
    }
}
