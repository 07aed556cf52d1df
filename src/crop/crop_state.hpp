#pragma once
// The crop part's state owned by the simulation, the same for every kind of crop (simple crop,
// detailed crop, grass):
//
//   CropParameters   the present crop's parameters, written by task 1 of the crop routine of the
//                    calendar entry and read by the weather part (canopy and development), root
//                    water extraction (stress heads, demand limits, salinity, root density) and
//                    irrigation scheduling.
//   CropOutputFile   the one crop output file (".CR1" .. ".CR3") that every kind writes.
//   a state per kind the crop routine of that kind keeps between its calls.
//
// The crop's daily interface values live in the run state, where the main program, the weather
// and soil parts exchange them (RunState: DVS, LAI, SOILCOVER, CFH, RD, RDMAX, TRREL,
// CROPSTATUS, with TRPOT and TRACT coming back); the crop routines write them.
#include <array>

#include "crop/crop_table.hpp"

namespace orvan::crop {

inline constexpr int kMaxTableValues = 72;        // gctb, cftb, rdtb, kytb: 36 pairs
inline constexpr int kMaxRootDensityValues = 22;  // rdctb: 11 pairs
inline constexpr int kMaxStages = 36;             // growth stages of kytb

// The kinds of crop of the crop calendar.
enum CropKind : int { kNoCrop = 0, kSimpleCrop = 1, kDetailedCrop = 2, kGrass = 3 };

struct CropParameters {
    // Canopy, for the weather part.
    double kdif = 0.0;   // extinction coefficient for diffuse light (-)
    double kdir = 0.0;   // extinction coefficient for direct light (-)
    double cofab = 0.0;  // interception coefficient (mm)
    double rsc = 0.0;    // minimum canopy resistance (s/m)
    int swgc = 1;        // 1 the crop gives its leaf area index, 2 its soil cover
    int swcf = 1;        // 1 CFH is a crop factor, 2 a crop height (cm)
    int idev = 2;        // simple crop: 1 fixed length of the cycle, 2 temperature sums

    // Root water uptake, for the soil part: pressure heads (cm) of the stress function,
    // demands (cm/d) at which hlim3h and hlim3l apply, salinity threshold and slope.
    double hlim1 = 0.0;   // above it uptake stops (too wet)
    double hlim2u = 0.0;  // below it uptake is optimal, first soil layer
    double hlim2l = 0.0;  // the same, deeper layers
    double hlim3h = 0.0;  // below it uptake is reduced, at high demand
    double hlim3l = 0.0;  // the same, at low demand
    double hlim4 = 0.0;   // below it uptake stops (wilting)
    double adcrh = 0.0;   // high transpiration demand (cm/d)
    double adcrl = 0.0;   // low transpiration demand (cm/d)
    double ecmax = 0.0;   // electrical conductivity above which salinity reduces uptake
    double ecslop = 0.0;  // reduction per unit of conductivity above ecmax (percent)
    // Relative root density against relative depth, normalised so that it integrates to 1.
    CropTable rdctb;
};

// The crop output file, shared by all crop kinds so that with one file for all sub-runs
// (sw1fil = 1) every crop writes on the same unit; the header is written again when a crop of
// another kind than the last header's starts writing.
struct CropOutputFile {
    int unit = 0;
    bool opened = false;
    int headerKind = kNoCrop;  // kind of crop whose header was written last
};

// The simple crop's data file and the state it keeps from day to day. DVS, LAI, SOILCOVER, CFH,
// RD, RDMAX and TRREL are in the run state.
struct SimpleCropState {
    // Crop data.
    int lcc = 0;          // length of the crop cycle (d), idev = 1
    double tsumea = 0.0;  // temperature sum from emergence to anthesis (degree-days), idev = 2
    double tsumam = 0.0;  // temperature sum from anthesis to maturity (degree-days), idev = 2
    double tbase = 0.0;   // base temperature of development (degrees C), idev = 2
    CropTable gctb;       // LAI (swgc 1) or soil cover (swgc 2) against DVS
    CropTable cftb;       // crop factor (swcf 1) or crop height in cm (swcf 2) against DVS
    CropTable rdtb;       // rooting depth (cm) against DVS
    CropTable kytb;       // yield response factor against the DVS at the start of each stage

    // State.
    double DEVRATE = 0.0;   // development rate (1/d)
    double CUMTRPOT = 0.0;  // potential transpiration since the crop started (cm)
    double CUMTRACT = 0.0;  // actual transpiration since the crop started (cm)
    double CRT = 1.0;       // CUMTRACT/CUMTRPOT within 0..1
    double RELY = 1.0;      // relative yield (-)
    // Per growth stage k = 1..36 (entry 0 unused): transpiration (cm) and its ratio (0..1).
    std::array<double, kMaxStages + 1> STAGETRPOT{}, STAGETRACT{}, STAGETRREL{};
};

struct CropState {
    CropParameters present;  // parameters of the present crop (the last one started)
    CropOutputFile output;   // the crop output file of all crop kinds
    // The rooting depth of the present crop has been found below the bottom of the profile
    // (root water extraction logs this once per crop).
    bool rootsBelowProfileLogged = false;
    SimpleCropState simple;  // CROPS
};

}  // namespace orvan::crop
