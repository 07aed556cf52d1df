#pragma once
// Checks that every crop reader makes beyond the range checks of the reading calls, each a fault
// located at its keyword of the crop file (datafile::faultInFile: the log keeps " Fatal error in
// file: <file>: <what>"; the run stops, or a check that collects faults reads on):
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

// Range of one column of a crop table.
struct TableRange {
    double min, max;
};

// The largest specific leaf area a crop table may give (ha/kg): 1000 m2 of leaf per kg, some ten
// times the thinnest leaves known.
inline constexpr double kMaxSpecificLeafArea = 0.1;
// The largest maximum leaf CO2 assimilation rate (kg CO2 per ha leaf per hour).
inline constexpr double kMaxAssimilationRate = 100.0;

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
    // A pair table whose columns have ranges of their own (x the DVS, crop day or temperature,
    // y the quantity): a y value in the range of x, such as a specific leaf area of 1.1 ha/kg
    // in a table over DVS 0..2, stops the run.
    CropTable columns(const char* name, TableRange x, TableRange y) const;
    // The same whose y values must lie above 0 (a crop divides by them).
    CropTable positiveTable(const char* name, TableRange x, TableRange y) const;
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

// The partitioning tables must add up where the crop uses them: for every x within xFrom..xTo,
// PARTSUM = fr + (fl + fs + fo)(1 - fr) = 1 within kPartitionTolerance (fo null for grass). The
// tables are linear between their x values, so PARTSUM - 1 is a quadratic on each interval of the
// union of their x values: it is tested at the ends and at the vertex of every interval. A table
// that fails stops the reading naming the x value, as the crop would stop on the day it reached it.
void checkPartitioning(Simulation& sim, int unit, const std::string& fileName, const CropTable& fr,
                       const CropTable& fl, const CropTable& fs, const CropTable* fo, double xFrom,
                       double xTo, const char* xName);

// A value as the stop messages show it.
std::string numberText(double v);

void checkStressHeads(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c);
void checkDemands(Simulation& sim, int unit, const std::string& fileName, const CropParameters& c);
void normaliseRootDensity(Simulation& sim, int unit, const std::string& fileName, CropTable& rdctb);

// The midpoint-rule integral S of a root density table over relative depth 0..1.
double rootDensityIntegral(const CropTable& rdctb);

}  // namespace orvan::crop
