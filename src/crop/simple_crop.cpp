#include "crop/simple_crop.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "crop/crop_output.hpp"
#include "crop/crop_task.hpp"
#include "crop/development.hpp"
#include "crop/rdcrps.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::crop {

namespace {

using textfmt::F;
using textfmt::I;

constexpr double kMatureStage = 2.0;
// DVS summed from 2/lcc ends a little below 2 for many lcc (6, 7, 10, 120, ...): the crop is
// mature within this margin, so that it lives exactly lcc days.
constexpr double kMaturityMargin = 1.0e-9;
constexpr double kLaiPerSoilCover = 3.0;

// Leaf area (or soil cover), crop factor or height, and rooting depth at the present DVS.
void setCanopy(RunState& r, const SimpleCropState& s, const CropParameters& c) {
    const double gc = s.gctb.at(r.DVS);
    r.LAI = gc;
    if (c.swgc == 2) {
        r.SOILCOVER = gc;
        r.LAI = kLaiPerSoilCover * r.SOILCOVER;
    }
    r.CFH = s.cftb.at(r.DVS);
    r.RD = std::min(s.rdtb.at(r.DVS), r.RDMAX);
}

// Growth stage of kytb that the given DVS lies in (1 at or below the first breakpoint).
int growthStage(const CropTable& kytb, double dvs) {
    std::array<double, kMaxStages> breakpoints{};
    const int n = std::min(kytb.pairs(), kMaxStages);
    for (int p = 1; p <= n; ++p) breakpoints[static_cast<std::size_t>(p - 1)] = kytb.x(p);
    return STEPNR(breakpoints, n, dvs);
}

void start(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    SimpleCropState& s = cs.simple;
    s = SimpleCropState{};
    cs.present = CropParameters{};
    cs.rootsBelowProfileLogged = false;
    RDCRPS(sim, cropDataFileName(r), s, cs.present);

    r.DVS = 0.0;
    r.RDMAX = std::min(s.rdtb.maxY(0.0), sim.soil.profile.rds);
    setCanopy(r, s, cs.present);
    // A new crop starts without a deficit: the ratios of the crop before it do not carry over.
    s.STAGETRREL.fill(1.0);
    r.TRREL = 1.0;
    s.CRT = 1.0;
    s.RELY = 1.0;
    r.CROPSTATUS = 0;
    // A file of one crop (sw1fil = 0) is never carried over to the next crop.
    if (r.IPASS == 2) closeCropOutput(sim, true);
}

void day(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    SimpleCropState& s = cs.simple;
    const CropParameters& c = cs.present;

    const double TEFF = std::max(0.0, sim.meteo.forcing.TMEAN - s.tbase);
    const double newDVS =
        c.idev == 1 ? r.DVS + 2.0 / s.lcc : developedStage(r.DVS, TEFF, 1.0, s.tsumea, s.tsumam);
    s.DEVRATE = newDVS - r.DVS;
    const int k = growthStage(s.kytb, r.DVS);
    if (r.TRPOT > 0.0) r.TRREL = LIMITR8(0.0, 1.0, r.TRACT / r.TRPOT);

    r.DVS = newDVS;
    setCanopy(r, s, c);

    s.CUMTRPOT += r.TRPOT;
    s.CUMTRACT += r.TRACT;
    if (s.CUMTRPOT > 0.0) s.CRT = LIMITR8(0.0, 1.0, s.CUMTRACT / s.CUMTRPOT);
    s.STAGETRPOT[k] += r.TRPOT;
    s.STAGETRACT[k] += r.TRACT;
    if (s.STAGETRPOT[k] > 0.0) s.STAGETRREL[k] = LIMITR8(0.0, 1.0, s.STAGETRACT[k] / s.STAGETRPOT[k]);

    // Each stage's factor lies within 0..1: with a large ky two negative factors would
    // otherwise multiply to a positive yield.
    double rely = 1.0;
    for (int j = 1; j <= k; ++j) rely *= LIMITR8(0.0, 1.0, 1.0 - s.kytb.y(j) * (1.0 - s.STAGETRREL[j]));
    s.RELY = rely;

    if (r.DVS >= kMatureStage - kMaturityMargin) r.CROPSTATUS = 1;
    if (endDateReached(r)) r.CROPSTATUS = 2;
}

void output(Simulation& sim) {
    const RunState& r = sim.run;
    if (!cropLineDue(r)) return;
    const SimpleCropState& s = sim.crop.simple;
    const std::string line = cropLineStart(r) + F(r.DVS, 5, 2) + F(r.LAI, 5, 2) + F(r.CFH, 6, 1) +
                             I(std::lround(r.RD), 4) + F(s.CRT, 5, 2) + F(s.RELY, 5, 2);
    writeCropLine(sim, kSimpleCrop, simpleCropHeader(), line, r.CROPSTATUS > 0);
}

}  // namespace

const std::vector<std::string>& simpleCropHeader() {
    static const std::vector<std::string> header = {
        "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT  RELY*",
        "*dd/mm/yyyy  nr              -/cm  cm           *",
        "*<============><==><===><===><====><==><===><===>",
    };
    return header;
}

void CROPS(int task, Simulation& sim) {
    runCropTask(task, sim, start, day, output);
}

}  // namespace orvan::crop
