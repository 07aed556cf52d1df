// Where the present crop meets the weather and the soil: the canopy parameters the weather
// part gets, and root water extraction with the crop's parameters and rooting depth.
#include "run/crop_binding.hpp"

#include <gtest/gtest.h>

#include <string>

#include "key_file_fixture.hpp"
#include "soil/initsol.hpp"

using namespace orvan;
using orvan::testing::KeyFileRun;

namespace {

// A 20 cm column of 10 compartments at -100 cm and a crop rooting down to `rd` cm.
void columnWithCrop(Simulation& sim, double rd) {
    soil::SoilProfile& p = sim.soil.profile;
    p.numnod = 10;
    p.numlay = 1;
    p.botcom[1] = 10;
    for (int i = 1; i <= 10; ++i) {
        p.dz[i] = 2.0;
        sim.soil.water.H[i] = -100.0;
    }
    soil::computeGeometry(p);
    crop::CropParameters& c = sim.crop.present;
    c.hlim1 = -10.0;
    c.hlim2u = c.hlim2l = -25.0;
    c.hlim3h = c.hlim3l = -400.0;
    c.hlim4 = -8000.0;
    c.adcrh = 0.5;
    c.adcrl = 0.1;
    c.rdctb.values = {0.0, 1.0, 1.0, 1.0};
    RunState& r = sim.run;
    r.RDMAX = rd;
    r.ZROOT = -rd;
    r.IRUN = 1;
    r.ICROP = 1;
    r.calendar.crops[1][1].cropFile = "maize";
    sim.soil.task.forcing.TRPOT = 0.3;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(CropBinding, RootsBelowTheProfileUseItAllAndAreLoggedOncePerCrop) {
    KeyFileRun run;
    run.openLog();
    columnWithCrop(run.sim, 35.0);
    for (int step = 0; step < 3; ++step) rootExtraction(run.sim);
    EXPECT_NEAR(run.sim.soil.water.QROSUM, 0.3, 1e-15);
    EXPECT_NEAR(run.sim.soil.water.QROOT[10], 0.03, 1e-15);
    run.sim.crop.rootsBelowProfileLogged = false;  // the next crop starts
    rootExtraction(run.sim);
    const std::string log = run.log();
    EXPECT_EQ(
        count(log,
              " WARNING from ROOTEX: the rooting depth of crop maize (35.0 cm) lies below the bottom of "
              "the soil profile (20.0 cm); the roots take up water from the whole profile"),
        2)
        << log;
}

TEST(CropBinding, BareSoilExtractsNothingAndSolutesOnlyWithSoluteTransport) {
    KeyFileRun run;
    columnWithCrop(run.sim, 10.0);
    run.sim.crop.present.ecmax = 1.0;
    run.sim.crop.present.ecslop = 10.0;
    for (int i = 1; i <= 10; ++i) {
        run.sim.soil.water.THETA[i] = 0.2;
        run.sim.solute.CML[i] = 4.0;  // EC = 1.492 x 4 x 0.2/0.4, above ecmax
    }
    run.sim.soil.profile.layers[1].THSAT = 0.4;
    rootExtraction(run.sim);
    EXPECT_NEAR(run.sim.soil.water.QROSUM, 0.3, 1e-15);
    run.sim.run.key.swsolu = 1;
    rootExtraction(run.sim);
    EXPECT_NEAR(run.sim.soil.water.QROSUM, 0.3 * (100.0 - (1.4919999837875366 * 2.0 - 1.0) * 10.0) / 100.0,
                1e-12);
    run.sim.run.ZROOT = 0.0;  // after the harvest
    rootExtraction(run.sim);
    EXPECT_EQ(run.sim.soil.water.QROSUM, 0.0);
}

TEST(CropBinding, WeatherTakesTheCanopyOfThePresentCropOnly) {
    KeyFileRun run;
    crop::CropParameters& c = run.sim.crop.present;
    c.kdif = 0.9;
    c.kdir = 0.7;
    c.cofab = 0.3;
    c.rsc = 50.0;
    c.swgc = 2;
    c.swcf = 2;
    c.idev = 1;
    run.sim.run.CROPFLAG = 2;
    const weather::CropWeatherParameters w = cropWeatherParameters(run.sim);
    EXPECT_EQ(w.kdif, 0.9);
    EXPECT_EQ(w.kdir, 0.7);
    EXPECT_EQ(w.cofab, 0.3);
    EXPECT_EQ(w.rsc, 50.0);
    EXPECT_EQ(w.swgc, 2);
    EXPECT_EQ(w.swcf, 2);
    EXPECT_EQ(w.idev, 1);
    run.sim.run.CROPFLAG = 1;  // after the harvest the parameters of the last crop stay behind
    const weather::CropWeatherParameters bare = cropWeatherParameters(run.sim);
    EXPECT_EQ(bare.cofab, 0.0);
    EXPECT_EQ(bare.swgc, 1);
}
