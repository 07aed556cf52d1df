#include "crop/crop_reading.hpp"

#include <algorithm>
#include <sstream>

#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "model/simulation.hpp"

namespace orvan::crop {

namespace {
constexpr double kMidpointWeight = 0.10000000149011612;  // 0.1, width of a relative-depth interval
}  // namespace

void stopOnCropFile(Simulation& sim, int unit, const std::string& fileName, const std::string& what) {
    datafile::stopReading(sim, unit,
                          {" Fatal error in file: " + datafile::messageFileName(fileName) + ": " + what});
}

double CropFileReader::real(const char* name, double min, double max) const {
    double v = 0.0;
    datafile::RDSDOR(sim, name, min, max, v);
    return v;
}

double CropFileReader::positive(const char* name, double max) const {
    const double v = real(name, 0.0, max);
    if (!(v > 0.0)) stopOnCropFile(sim, unit, fileName, std::string(name) + " must be above 0");
    return v;
}

CropTable CropFileReader::table(const char* name, double min, double max) const {
    return readCropTable(sim, unit, fileName, name, min, max, kMaxAssimilationTableValues);
}

CropTable CropFileReader::positiveTable(const char* name, double min, double max) const {
    CropTable t = table(name, min, max);
    for (int p = 1; p <= t.pairs(); ++p)
        if (!(t.y(p) > 0.0))
            stopOnCropFile(sim, unit, fileName,
                           "the values of " + std::string(name) + " must lie above 0 (pair " +
                               std::to_string(p) + ": " + numberText(t.y(p)) + ")");
    return t;
}

CropTable CropFileReader::fractions(const char* name, double min, double max) const {
    CropTable t = table(name, min, max);
    for (int p = 1; p <= t.pairs(); ++p)
        if (!(t.y(p) >= 0.0 && t.y(p) <= 1.0))
            stopOnCropFile(sim, unit, fileName,
                           "the values of " + std::string(name) + " must lie within 0..1 (pair " +
                               std::to_string(p) + ": " + numberText(t.y(p)) + ")");
    return t;
}

void CropFileReader::rootWaterUptake(CropParameters& c) const {
    c.hlim1 = real("hlim1", -100.0, 100.0);
    c.hlim2u = real("hlim2u", -1000.0, 100.0);
    c.hlim2l = real("hlim2l", -1000.0, 100.0);
    c.hlim3h = real("hlim3h", -10000.0, 100.0);
    c.hlim3l = real("hlim3l", -10000.0, 100.0);
    c.hlim4 = real("hlim4", -16000.0, 100.0);
    checkStressHeads(sim, unit, fileName, c);
    c.rsc = real("rsc", 0.0, 1000.0);
    c.adcrh = real("adcrh", 0.0, 5.0);
    c.adcrl = real("adcrl", 0.0, 5.0);
    checkDemands(sim, unit, fileName, c);
    c.ecmax = real("ecmax", 0.0, 20.0);
    c.ecslop = real("ecslop", 0.0, 40.0);
    c.cofab = real("cofab", 0.0, 1.0);
    c.rdctb = readCropTable(sim, unit, fileName, "rdctb", 0.0, 100.0, kMaxRootDensityValues);
    normaliseRootDensity(sim, unit, fileName, c.rdctb);
}

void CropFileReader::rootWaterUptakeAndDepths(CropParameters& c, double& rdi, double& rri,
                                              double& rdc) const {
    rootWaterUptake(c);
    rdi = real("rdi", 0.0, 1000.0);
    rri = real("rri", 0.0, 100.0);
    rdc = real("rdc", 0.0, 1000.0);
}

std::string numberText(double v) {
    std::ostringstream text;
    text << v;
    return text.str();
}

// The stress heads must describe a function that rises from hlim4 to 1 and falls to 0 at hlim1.
void checkStressHeads(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c) {
    const double hlim2Max = std::max(c.hlim2u, c.hlim2l), hlim2Min = std::min(c.hlim2u, c.hlim2l);
    const double hlim3Max = std::max(c.hlim3h, c.hlim3l), hlim3Min = std::min(c.hlim3h, c.hlim3l);
    if (c.hlim1 < hlim2Max)
        stopOnCropFile(sim, unit, fileName,
                       "hlim1 (" + numberText(c.hlim1) + ") must not lie below hlim2u or hlim2l");
    if (hlim2Min < hlim3Max)
        stopOnCropFile(sim, unit, fileName,
                       "hlim2u and hlim2l (" + numberText(c.hlim2u) + ", " + numberText(c.hlim2l) +
                           ") must not lie below hlim3h or hlim3l");
    if (!(hlim3Min > c.hlim4))
        stopOnCropFile(sim, unit, fileName,
                       "hlim3h and hlim3l (" + numberText(c.hlim3h) + ", " + numberText(c.hlim3l) +
                           ") must lie above hlim4 (" + numberText(c.hlim4) + ")");
}

void checkDemands(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c) {
    if (c.adcrl > c.adcrh)
        stopOnCropFile(
            sim, unit, fileName,
            "adcrl (" + numberText(c.adcrl) + ") must not lie above adcrh (" + numberText(c.adcrh) + ")");
}

double rootDensityIntegral(const CropTable& rdctb) {
    double S = 0.0;
    for (int i = 1; i <= 10; ++i) S += kMidpointWeight * rdctb.at((10.0 * i - 5.0) / 100.0);
    return S;
}

void normaliseRootDensity(Simulation& sim, int unit, const std::string& fileName, CropTable& rdctb) {
    const double S = rootDensityIntegral(rdctb);
    if (!(S > 0.0))
        stopOnCropFile(sim, unit, fileName, "the root density of rdctb integrates to 0 over the root zone");
    for (std::size_t k = 1; k < rdctb.values.size(); k += 2) rdctb.values[k] *= 1.0 / S;
}

}  // namespace orvan::crop
