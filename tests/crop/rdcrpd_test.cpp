// Reading of the detailed crop's data file: every keyword in its place, dlo and dlc only with
// day-length sensitivity, tables of exactly the values read, and the stops on input that the
// crop would divide by or that would create mass.
#include "crop/rdcrpd.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "crop/crop_reading.hpp"
#include "detailed_crop_fixture.hpp"
#include "core/stop.hpp"

using namespace orvan;
using orvan::testing::DetailedCropLines;
using orvan::testing::DetailedCropRun;

namespace {

// Both outputs of one reading, returned by value so that a test can hold several readings side by
// side.
struct Read {
    crop::DetailedCropData crop;
    crop::CropParameters params;
};

// Writes the lines under name and reads them back through RDCRPD. Calls that share a run need
// different names: a file is parsed once per run, so new text under a used name would not be read.
Read read(DetailedCropRun& run, const DetailedCropLines& lines, const std::string& name) {
    run.dir.write(name, lines.text());
    Read r;
    crop::RDCRPD(run.sim, name, r.crop, r.params);
    return r;
}

std::string upper(std::string text) {
    // toupper is undefined for a negative char other than EOF, so the byte goes through unsigned
    // char first.
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

}  // namespace

// The expected numbers are those of the default DetailedCropLines. EXPECT_EQ on doubles asks for
// the very value of the literal, so a changed default in the fixture has to be changed here as
// well.
TEST(DetailedCropFile, ReadsEveryKeyword) {
    DetailedCropRun run;
    const Read r = read(run, DetailedCropLines{}, "potato.crp");
    const crop::DetailedCropData& d = r.crop;
    EXPECT_EQ(r.params.swcf, 1);
    // Tables are flat lists of x and y in turn: here the pairs (0.0, 1.0) and (2.0, 1.2).
    // Comparing the whole vector also fails on padding after the last pair.
    EXPECT_EQ(d.cftb.values, (std::vector<double>{0.0, 1.0, 2.0, 1.2}));
    EXPECT_EQ(d.idsl, 0);
    EXPECT_EQ(d.dlo, 0.0);  // not read without day-length sensitivity
    EXPECT_EQ(d.tsumea, 150.0);
    EXPECT_EQ(d.tsumam, 1550.0);
    EXPECT_EQ(d.dtsmtb.pairs(), 4);
    EXPECT_EQ(d.dvsend, 2.0);
    EXPECT_EQ(d.tdwi, 75.0);
    EXPECT_EQ(d.laiem, 0.0589);
    EXPECT_EQ(d.rgrlai, 0.012);
    // Pairs count from 1, so y(3) is the second number of the third pair.
    EXPECT_EQ(d.slatb.y(3), 0.0015);
    EXPECT_EQ(d.span, 37.0);
    EXPECT_EQ(d.tbase, 2.0);
    EXPECT_EQ(r.params.kdif, 1.0);
    EXPECT_EQ(r.params.kdir, 0.75);
    EXPECT_EQ(d.eff, 0.45);
    EXPECT_EQ(d.amaxtb.x(2), 1.57);
    EXPECT_EQ(d.tmpftb.pairs(), 7);
    EXPECT_EQ(d.tmnftb.y(2), 1.0);
    EXPECT_EQ(d.cvl, 0.72);
    EXPECT_EQ(d.cvo, 0.85);
    EXPECT_EQ(d.cvr, 0.72);
    EXPECT_EQ(d.cvs, 0.69);
    EXPECT_EQ(d.q10, 2.0);
    EXPECT_EQ(d.rml, 0.03);
    EXPECT_EQ(d.rmo, 0.0045);
    EXPECT_EQ(d.rmr, 0.01);
    EXPECT_EQ(d.rms, 0.015);
    EXPECT_EQ(d.rfsetb.pairs(), 2);
    EXPECT_EQ(d.frtb.y(1), 0.2);
    EXPECT_EQ(d.fltb.x(3), 1.27);
    EXPECT_EQ(d.fstb.y(3), 0.25);
    EXPECT_EQ(d.fotb.y(4), 1.0);
    EXPECT_EQ(d.perdl, 0.03);
    EXPECT_EQ(d.rdrrtb.x(3), 1.5001);
    EXPECT_EQ(d.rdrstb.y(4), 0.02);
    EXPECT_EQ(r.params.hlim1, -10.0);
    EXPECT_EQ(r.params.hlim3h, -320.0);
    EXPECT_EQ(r.params.hlim4, -8000.0);
    EXPECT_EQ(r.params.rsc, 70.0);
    EXPECT_EQ(r.params.adcrl, 0.1);
    EXPECT_EQ(r.params.ecslop, 12.0);
    EXPECT_EQ(r.params.cofab, 0.25);
    // The integral is summed again from densities that were already divided by it, so rounding
    // calls for a tolerance.
    EXPECT_NEAR(crop::rootDensityIntegral(r.params.rdctb), 1.0, 1e-7);  // normalised
    EXPECT_EQ(d.rdi, 10.0);
    EXPECT_EQ(d.rri, 1.2);
    EXPECT_EQ(d.rdc, 50.0);

    // Day-length sensitivity reads the optimum and critical day lengths after idsl.
    const Read daylength =
        read(run, DetailedCropLines{}.set("idsl", "1").set("dlc", "8.0").set("dlo", "16.0"), "daylength.crp");
    // The two day lengths differ, so a reader that swapped dlo and dlc would fail here.
    EXPECT_EQ(daylength.crop.dlo, 16.0);
    EXPECT_EQ(daylength.crop.dlc, 8.0);
}

// The cases start from the default lines, which the test above reads without a stop, and change
// just what their label names. The stop can then be traced to that change.
TEST(DetailedCropFile, StopsOnInputTheCropCannotUse) {
    struct Case {
        std::string what;
        DetailedCropLines lines;
        // A fragment to be found in the stop's text or the log, ignoring case. Where it is a bare
        // keyword, such as dtsmtb, the wording around it is left open.
        std::string message;
    };
    // Table cases break one rule at a time. In frtb "0.0 0.2 1.0 1.2" the first fraction, 0.2, is
    // within 0..1 and the second, 1.2, is not, hence "pair 2: 1.2". In slatb the x values run 0.0,
    // 1.0, 0.5 and fall at the third pair. The last case sets idsl and dlc but no dlo, so it
    // relies on the default lines holding none.
    const std::vector<Case> cases = {
        {"tsumea 0", DetailedCropLines{}.set("tsumea", "0.0"), "tsumea must be above 0"},
        {"tsumam 0", DetailedCropLines{}.set("tsumam", "0.0"), "tsumam must be above 0"},
        {"eff 0", DetailedCropLines{}.set("eff", "0.0"), "eff must be above 0"},
        {"kdif 0", DetailedCropLines{}.set("kdif", "0.0"), "kdif must be above 0"},
        {"q10 0", DetailedCropLines{}.set("q10", "0.0"), "q10 must be above 0"},
        {"tdwi 0", DetailedCropLines{}.set("tdwi", "0.0"), "tdwi must be above 0"},
        {"dlo equal to dlc", DetailedCropLines{}.set("idsl", "2").set("dlc", "12.0").set("dlo", "12.0"),
         "dlo and dlc (12) must differ with idsl = 2"},
        {"root fraction above 1", DetailedCropLines{}.set("frtb", "0.0 0.2 1.0 1.2"),
         "the values of frtb must lie within 0..1 (pair 2: 1.2)"},
        {"leaf fraction above 1", DetailedCropLines{}.set("fltb", "0.0 1.5"),
         "the values of fltb must lie within 0..1"},
        {"stem fraction above 1", DetailedCropLines{}.set("fstb", "0.0 2.0"),
         "the values of fstb must lie within 0..1"},
        {"storage fraction above 1", DetailedCropLines{}.set("fotb", "0.0 0.0 2.0 1.01"),
         "the values of fotb must lie within 0..1"},
        {"root death above 1 a day", DetailedCropLines{}.set("rdrrtb", "0.0 0.0 2.0 3.0"),
         "the values of rdrrtb must lie within 0..1"},
        {"stem death above 1 a day", DetailedCropLines{}.set("rdrstb", "0.0 1.5"),
         "the values of rdrstb must lie within 0..1"},
        {"stress heads out of order", DetailedCropLines{}.set("hlim1", "-30.0"),
         "hlim1 (-30) must not lie below"},
        {"adcrl above adcrh", DetailedCropLines{}.set("adcrl", "0.6"),
         "adcrl (0.6) must not lie above adcrh"},
        {"root density 0", DetailedCropLines{}.set("rdctb", "0.0 0.0 1.0 0.0"), "rdctb integrates to 0"},
        {"table over 15 pairs",
         DetailedCropLines{}.set("dtsmtb",
                                 [] {
                                     std::string t;
                                     // Gives "0.0 1.0 1.0 1.0 2.0 1.0" and so on up to "15.0 1.0":
                                     // 16 pairs, one more than the 15 allowed. The x values rise
                                     // throughout, so the number of pairs is the one thing wrong.
                                     for (int i = 0; i < 16; ++i) t += std::to_string(i) + ".0 1.0 ";
                                     return t;
                                 }()),
         "dtsmtb"},
        {"falling DVS", DetailedCropLines{}.set("slatb", "0.0 0.003 1.0 0.003 0.5 0.002"),
         "the x values of table slatb must not decrease"},
        {"missing dlo with idsl 1", DetailedCropLines{}.set("idsl", "1").set("dlc", "8.0"), "dlo"},
    };
    // Numbers the files bad1.crp, bad2.crp and so on, which lets the name check below tell which
    // file a message speaks of.
    int n = 0;
    for (const Case& c : cases) {
        // A run per case keeps the state left by one stop out of the next reading.
        DetailedCropRun run;
        const std::string name = "bad" + std::to_string(++n) + ".crp";
        run.dir.write(name, c.lines.text());
        crop::DetailedCropData crop;
        crop::CropParameters params;
        try {
            crop::RDCRPD(run.sim, name, crop, params);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases
            // still run. An exception other than Stop is not caught here and ends the whole test
            // as failed.
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const Stop& stop) {
            // The data-file library names files and keywords in capitals.
            const std::string message = upper(stop.what() + run.dir.read("orvan.log"));
            EXPECT_NE(message.find(upper(c.message)), std::string::npos) << c.what << ": " << message;
            // The extension is part of the search, so BAD1.CRP is not found in a message about
            // BAD10.CRP.
            EXPECT_NE(message.find(upper(name)), std::string::npos) << c.what;
        }
    }
}
