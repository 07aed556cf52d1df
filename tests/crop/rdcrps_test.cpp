// Reading of the simple crop's data file: keywords under their conditions, tables of exactly
// the values read, the normalised root density, and the stops on input the crop cannot use.
#include "crop/rdcrps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crop_fixture.hpp"
#include "core/stop.hpp"

using namespace orvan;
using orvan::testing::CropLines;
using orvan::testing::CropRun;

namespace {

struct Read {
    crop::SimpleCropState crop;
    crop::CropParameters params;
};

// Each file is parsed once per run (later readings recover its index), so every reading of a
// run gets a file of its own.
Read read(CropRun& run, const CropLines& lines, const std::string& name = "test.crp") {
    run.dir.write(name, lines.text());
    Read r;
    crop::RDCRPS(run.sim, name, r.crop, r.params);
    return r;
}

}  // namespace

TEST(SimpleCropFile, ReadsEveryKeywordAndNormalisesTheRootDensity) {
    CropRun run;
    const Read r = read(run, CropLines{}.set("rdctb", "0.0 3.0 0.5 3.0 1.0 1.0"));
    EXPECT_EQ(r.params.idev, 1);
    EXPECT_EQ(r.crop.lcc, 100);
    EXPECT_EQ(r.params.kdir, 0.75);
    EXPECT_EQ(r.params.cofab, 0.25);
    EXPECT_EQ(r.params.hlim3l, -800.0);
    EXPECT_EQ(r.params.ecslop, 12.0);
    // Tables hold the values read, no padding.
    EXPECT_EQ(r.crop.gctb.values, (std::vector<double>{0.0, 0.0, 1.0, 4.0, 2.0, 2.0}));
    EXPECT_EQ(r.crop.kytb.pairs(), 4);
    EXPECT_EQ(r.crop.rdtb.maxY(0.0), 50.0);
    // Midpoint rule: 5 x 0.1 x 3 + 0.1 x (2.8 + 2.4 + 2.0 + 1.6 + 1.2) = 2.5; densities / 2.5.
    ASSERT_EQ(r.params.rdctb.size(), 6);
    EXPECT_NEAR(r.params.rdctb.y(1), 3.0 / 2.5, 1e-7);
    EXPECT_NEAR(r.params.rdctb.y(3), 1.0 / 2.5, 1e-7);
    EXPECT_EQ(r.params.rdctb.x(2), 0.5);
    EXPECT_NEAR(crop::rootDensityIntegral(r.params.rdctb), 1.0, 1e-7);
}

TEST(SimpleCropFile, DevelopmentKeywordsFollowIdev) {
    CropRun run;
    // With temperature sums lcc is not read (absent here), with a fixed cycle the sums are not.
    const Read sums = read(run, CropLines{}.temperatureSums("800.0", "700.0", "5.0"));
    EXPECT_EQ(sums.params.idev, 2);
    EXPECT_EQ(sums.crop.tsumea, 800.0);
    EXPECT_EQ(sums.crop.tsumam, 700.0);
    EXPECT_EQ(sums.crop.tbase, 5.0);
    EXPECT_EQ(sums.crop.lcc, 0);
    // A soil cover table keeps its DVS up to 2 and its covers up to 1.
    const Read cover =
        read(run, CropLines{}.set("swgc", "2").set("gctb", "0.0 0.1 1.5 1.0 2.0 0.8"), "cover.crp");
    EXPECT_EQ(cover.crop.gctb.y(2), 1.0);
}

TEST(SimpleCropFile, StopsOnInputTheCropCannotUse) {
    struct Case {
        std::string what;
        CropLines lines;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"tsumea 0", CropLines{}.temperatureSums("0.0", "700.0", "5.0"), "tsumea and tsumam must be above 0"},
        {"tsumam 0", CropLines{}.temperatureSums("800.0", "0.0", "5.0"), "tsumea and tsumam must be above 0"},
        {"soil cover above 1", CropLines{}.set("swgc", "2").set("gctb", "0.0 0.5 1.0 1.2"),
         "the soil cover of gctb must lie within 0..1 with swgc = 2 (pair 2: 1.2)"},
        {"hlim1 below hlim2u", CropLines{}.set("hlim1", "-30.0"),
         "hlim1 (-30) must not lie below hlim2u or hlim2l"},
        {"hlim1 below hlim2l", CropLines{}.set("hlim2l", "-5.0"), "must not lie below hlim2u or hlim2l"},
        {"hlim2l below hlim3h", CropLines{}.set("hlim2l", "-500.0"), "must not lie below hlim3h or hlim3l"},
        {"hlim2u below hlim3l", CropLines{}.set("hlim3l", "-20.0"), "must not lie below hlim3h or hlim3l"},
        {"hlim3 equal to hlim4", CropLines{}.set("hlim4", "-400.0"),
         "hlim3h and hlim3l (-400, -800) must lie above hlim4 (-400)"},
        {"adcrl above adcrh", CropLines{}.set("adcrl", "0.6"), "adcrl (0.6) must not lie above adcrh (0.5)"},
        {"root density 0", CropLines{}.set("rdctb", "0.0 0.0 1.0 0.0"), "rdctb integrates to 0"},
        {"odd table", CropLines{}.set("kytb", "0.0 0.5 1.0"), "the table kytb holds an odd number of values"},
        {"falling DVS", CropLines{}.set("rdtb", "0.0 10.0 1.0 50.0 0.5 50.0"),
         "the x values of table rdtb must not decrease"},
    };
    for (const Case& c : cases) {
        CropRun run;
        run.dir.write("test.crp", c.lines.text());
        crop::SimpleCropState crop;
        crop::CropParameters params;
        try {
            crop::RDCRPS(run.sim, "test.crp", crop, params);
            ADD_FAILURE() << c.what << ": no stop";
        } catch (const Stop& stop) {
            EXPECT_NE(std::string(stop.what()).find(c.message), std::string::npos)
                << c.what << ": " << stop.what();
            EXPECT_NE(std::string(stop.what()).find("test.crp"), std::string::npos) << c.what;
        }
    }
}
