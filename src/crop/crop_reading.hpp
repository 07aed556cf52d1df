#pragma once
// Checks that every crop reader makes beyond the range checks of the reading calls, each a stop
// naming the crop file (orvan::Stop after the message in the log and on the screen):
//   - stress heads out of order: hlim1 >= hlim2u, hlim2l >= hlim3h, hlim3l > hlim4 must hold
//     (hlim1 >= both hlim2, both hlim2 >= both hlim3, both hlim3 > hlim4);
//   - adcrl above adcrh;
//   - a root density table rdctb that integrates to 0 (it cannot be normalised).
// The root density is normalised: with S = sum over x = 0.05, 0.15, ..., 0.95 of 0.1 R(x)
// (midpoint rule over relative depth 0..1), every density is multiplied by 1/S.
#include <string>

#include "model/crop_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::crop {

// Stops the reading of the crop file on `unit` with " Fatal error in file: <file>: <what>".
[[noreturn]] void stopOnCropFile(Simulation& sim, int unit, const std::string& fileName,
                                 const std::string& what);

// The reading calls of a crop data file open on `unit`, with the checks the crops need.
struct CropFileReader {
    Simulation& sim;
    int unit;
    const std::string& fileName;

    // A real within min..max.
    double real(const char* name, double min, double max) const;
    // A real that a crop divides by: above 0, at most max.
    double positive(const char* name, double max) const;
    // A pair table of at most 15 pairs, every value within min..max.
    CropTable table(const char* name, double min, double max) const;
    // The same whose y values must lie above 0 (a crop divides by them).
    CropTable positiveTable(const char* name, double min, double max) const;
    // A table of fractions or relative rates: x within min..max, y within 0..1.
    CropTable fractions(const char* name, double min, double max) const;

    // The parameters of root water uptake every crop file ends with: hlim1, hlim2u, hlim2l,
    // hlim3h, hlim3l, hlim4 (checked in order), rsc, adcrh, adcrl (adcrl <= adcrh), ecmax,
    // ecslop, cofab, and the root density rdctb (normalised).
    void rootWaterUptake(CropParameters& c) const;
    // The same followed by the rooting depths the detailed crop and grass end with: the initial
    // depth rdi, its largest daily increase rri and the crop's maximum depth rdc.
    void rootWaterUptakeAndDepths(CropParameters& c, double& rdi, double& rri, double& rdc) const;
};

// A value as the stop messages show it.
std::string numberText(double v);

void checkStressHeads(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c);
void checkDemands(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c);
void normaliseRootDensity(Simulation& sim, int unit, const std::string& fileName, CropTable& rdctb);

// The midpoint-rule integral S of a root density table over relative depth 0..1.
double rootDensityIntegral(const CropTable& rdctb);

}  // namespace orvan::crop
