#include "crop/rdcrps.hpp"

#include <algorithm>
#include <sstream>

#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "run/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::crop {

namespace {

constexpr double kMidpointWeight = 0.10000000149011612;  // 0.1, width of a relative-depth interval

[[noreturn]] void stopOn(Simulation& sim, int unit, const std::string& fileName, const std::string& what) {
    datafile::stopReading(sim, unit,
                          {" Fatal error in file: " + datafile::messageFileName(fileName) + ": " + what});
}

std::string number(double v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

// The stress heads must describe a function that rises from hlim4 to 1 and falls to 0 at hlim1,
// and the demands must not be crossed.
void checkStressHeads(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c) {
    const double hlim2Max = std::max(c.hlim2u, c.hlim2l), hlim2Min = std::min(c.hlim2u, c.hlim2l);
    const double hlim3Max = std::max(c.hlim3h, c.hlim3l), hlim3Min = std::min(c.hlim3h, c.hlim3l);
    if (c.hlim1 < hlim2Max)
        stopOn(sim, unit, fileName, "hlim1 (" + number(c.hlim1) + ") must not lie below hlim2u or hlim2l");
    if (hlim2Min < hlim3Max)
        stopOn(sim, unit, fileName,
               "hlim2u and hlim2l (" + number(c.hlim2u) + ", " + number(c.hlim2l) +
                   ") must not lie below hlim3h or hlim3l");
    if (!(hlim3Min > c.hlim4))
        stopOn(sim, unit, fileName,
               "hlim3h and hlim3l (" + number(c.hlim3h) + ", " + number(c.hlim3l) +
                   ") must lie above hlim4 (" + number(c.hlim4) + ")");
}

}  // namespace

std::string simpleCropFileName(std::string_view path, std::string_view cropFile) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(cropFile)) + ".crp";
}

double rootDensityIntegral(const CropTable& rdctb) {
    double S = 0.0;
    for (int i = 1; i <= 10; ++i) S += kMidpointWeight * rdctb.at((10.0 * i - 5.0) / 100.0);
    return S;
}

void RDCRPS(Simulation& sim, const std::string& fileName, SimpleCropState& s, CropParameters& c) {
    using namespace datafile;
    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, sim.run.logUnit, fileName);

    RDSINR(sim, "idev", 1, 2, c.idev);
    if (c.idev == 1) {
        RDSINR(sim, "lcc", 1, 366, s.lcc);
    } else {
        RDSDOR(sim, "tsumea", 0.0, 10000.0, s.tsumea);
        RDSDOR(sim, "tsumam", 0.0, 10000.0, s.tsumam);
        RDSDOR(sim, "tbase", -10.0, 20.0, s.tbase);
        if (!(s.tsumea > 0.0) || !(s.tsumam > 0.0))
            stopOn(sim, unit, fileName, "tsumea and tsumam must be above 0 with idev = 2");
    }
    RDSDOR(sim, "kdif", 0.0, 2.0, c.kdif);
    RDSDOR(sim, "kdir", 0.0, 2.0, c.kdir);
    RDSINR(sim, "swgc", 1, 2, c.swgc);
    s.gctb = readCropTable(sim, unit, fileName, "gctb", 0.0, c.swgc == 1 ? 12.0 : 2.0, kMaxTableValues);
    if (c.swgc == 2) {
        for (int p = 1; p <= s.gctb.pairs(); ++p)
            if (s.gctb.y(p) > 1.0)
                stopOn(sim, unit, fileName,
                       "the soil cover of gctb must lie within 0..1 with swgc = 2 (pair " +
                           std::to_string(p) + ": " + number(s.gctb.y(p)) + ")");
    }
    RDSINR(sim, "swcf", 1, 2, c.swcf);
    s.cftb = readCropTable(sim, unit, fileName, "cftb", 0.0, c.swcf == 1 ? 2.0 : 5000.0, kMaxTableValues);
    s.rdtb = readCropTable(sim, unit, fileName, "rdtb", 0.0, 1000.0, kMaxTableValues);
    s.kytb = readCropTable(sim, unit, fileName, "kytb", 0.0, 5.0, kMaxTableValues);
    RDSDOR(sim, "hlim1", -100.0, 100.0, c.hlim1);
    RDSDOR(sim, "hlim2u", -1000.0, 100.0, c.hlim2u);
    RDSDOR(sim, "hlim2l", -1000.0, 100.0, c.hlim2l);
    RDSDOR(sim, "hlim3h", -10000.0, 100.0, c.hlim3h);
    RDSDOR(sim, "hlim3l", -10000.0, 100.0, c.hlim3l);
    RDSDOR(sim, "hlim4", -16000.0, 100.0, c.hlim4);
    checkStressHeads(sim, unit, fileName, c);
    RDSDOR(sim, "rsc", 0.0, 1000.0, c.rsc);
    RDSDOR(sim, "adcrh", 0.0, 5.0, c.adcrh);
    RDSDOR(sim, "adcrl", 0.0, 5.0, c.adcrl);
    if (c.adcrl > c.adcrh)
        stopOn(sim, unit, fileName,
               "adcrl (" + number(c.adcrl) + ") must not lie above adcrh (" + number(c.adcrh) + ")");
    RDSDOR(sim, "ecmax", 0.0, 20.0, c.ecmax);
    RDSDOR(sim, "ecslop", 0.0, 40.0, c.ecslop);
    RDSDOR(sim, "cofab", 0.0, 1.0, c.cofab);
    c.rdctb = readCropTable(sim, unit, fileName, "rdctb", 0.0, 100.0, kMaxRootDensityValues);
    const double S = rootDensityIntegral(c.rdctb);
    if (!(S > 0.0))
        stopOn(sim, unit, fileName, "the root density of rdctb integrates to 0 over the root zone");
    for (std::size_t k = 1; k < c.rdctb.values.size(); k += 2) c.rdctb.values[k] *= 1.0 / S;

    closeUnit(sim.io, unit);
}

}  // namespace orvan::crop
