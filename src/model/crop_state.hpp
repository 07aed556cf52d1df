#pragma once
// The crop part's state owned by the simulation, the same for every kind of crop (simple crop,
// detailed crop, grass):
//
//   CropParameters   the present crop's parameters, written by task 1 of the crop routine of the
//                    calendar entry and read by the weather part (canopy and development), root
//                    water extraction (stress heads, demand limits, salinity, root density) and
//                    irrigation scheduling.
//   CropOutputFile   the one crop output file (".CR1" .. ".CR3") that every kind writes.
//   the potential pass's dry matter of the detailed crops and of grass, by crop and crop day.
//   a state per kind the crop routine of that kind keeps between its calls.
//
// The crop's daily interface values live in the run state, where the main program, the weather
// and soil parts exchange them (RunState: DVS, LAI, SOILCOVER, CFH, RD, RDMAX, TRREL,
// CROPSTATUS, with TRPOT and TRACT coming back); the crop routines write them.
#include <array>
#include <vector>

#include "model/crop_table.hpp"
#include "model/leaf_classes.hpp"
#include "model/potential_by_day.hpp"

namespace orvan::crop {

inline constexpr int kMaxTableValues = 72;              // gctb, cftb, rdtb, kytb: 36 pairs
inline constexpr int kMaxRootDensityValues = 22;        // rdctb: 11 pairs
inline constexpr int kMaxStages = 36;                   // growth stages of kytb
inline constexpr int kMaxAssimilationTableValues = 30;  // tables of the detailed crop and grass: 15 pairs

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

// The detailed crop's data file (RDCRPD), apart from the parameters it shares with every crop
// kind (CropParameters: kdif, kdir, swcf, stress heads, rsc, cofab, rdctb ...).
struct DetailedCropData {
    CropTable cftb;       // crop factor (swcf 1) or crop height in cm (swcf 2) against DVS
    int idsl = 0;         // 0 development by temperature only, 1 and 2 also by day length
    double dlo = 0.0;     // optimum day length (h), idsl 1 and 2
    double dlc = 0.0;     // critical day length (h), idsl 1 and 2
    double tsumea = 0.0;  // temperature sum from emergence to anthesis (degree-days)
    double tsumam = 0.0;  // temperature sum from anthesis to maturity (degree-days)
    CropTable dtsmtb;     // daily increase of the temperature sum against TMEAN (degree-days)
    double dvsend = 0.0;  // development stage of harvest
    double tdwi = 0.0;    // initial total dry weight (kg/ha)
    double laiem = 0.0;   // leaf area index at emergence as read (replaced by the one of tdwi)
    double rgrlai = 0.0;  // maximum relative increase of LAI (1/degree-day)
    CropTable slatb;      // specific leaf area (ha/kg) against DVS
    double spa = 0.0;     // specific pod area (ha/kg)
    double ssa = 0.0;     // specific stem area (ha/kg)
    double span = 0.0;    // life span of leaves (physiological days)
    double tbase = 0.0;   // base temperature of leaf ageing and exponential leaf growth (degC)
    double eff = 0.0;     // initial light-use efficiency (kg CO2/ha/h per J/m2/s)
    CropTable amaxtb;     // maximum leaf CO2 assimilation (kg CO2/ha leaf/h) against DVS
    CropTable tmpftb;     // reduction factor of amax against TDAYTIME
    CropTable tmnftb;     // reduction factor of gross assimilation against TMIN7
    double cvl = 0.0, cvo = 0.0, cvr = 0.0, cvs = 0.0;  // conversion efficiencies (kg DM/kg CH2O)
    double q10 = 0.0;                                   // increase of respiration per 10 degC
    double rml = 0.0, rmo = 0.0, rmr = 0.0, rms = 0.0;  // maintenance respiration (kg CH2O/kg DM/d)
    CropTable rfsetb;    // reduction factor of maintenance respiration against DVS
    CropTable frtb;      // fraction of the dry matter increase to the roots against DVS
    CropTable fltb;      // fraction of the above-ground increase to the leaves
    CropTable fstb;      // ... to the stems
    CropTable fotb;      // ... to the storage organs
    double perdl = 0.0;  // maximum relative death rate of leaves by water stress (1/d)
    CropTable rdrrtb;    // relative death rate of roots (1/d) against DVS
    CropTable rdrstb;    // relative death rate of stems (1/d) against DVS
    double rdi = 0.0;    // initial rooting depth (cm)
    double rri = 0.0;    // maximum daily increase of the rooting depth (cm/d)
    double rdc = 0.0;    // maximum rooting depth of the crop (cm)
};

// The potential (pass 1) dry matter of each detailed crop of the calendar by crop day.
struct PotentialDryMatter {
    PotentialByCropDay PWTOTAL;  // total above-ground dry matter (kg/ha)
    PotentialByCropDay PWSOPOT;  // storage organs (kg/ha)
};

// The potential (pass 1) dry matter of each grass crop of the calendar by crop day.
struct PotentialGrass {
    PotentialByCropDay PSTDM;  // standing dry matter (kg/ha)
    PotentialByCropDay PHADM;  // dry matter harvested since the crop started (kg/ha)
};

// The detailed crop's data and the state it keeps from day to day. DVS, LAI, CFH, RD, RDMAX and
// TRREL are in the run state.
struct DetailedCropState {
    DetailedCropData data;

    double DEVRATE = 0.0;      // development rate of the last day (1/d)
    double WLEAF = 0.0;        // living leaves (kg/ha)
    double WSTEM = 0.0;        // living stems (kg/ha)
    double WROOT = 0.0;        // roots (kg/ha)
    double WSTORE = 0.0;       // storage organs (kg/ha)
    double WDLEAF = 0.0;       // dead leaves (kg/ha)
    double WDSTEM = 0.0;       // dead stems (kg/ha)
    double WTOTAL = 0.0;       // total above-ground dry matter, living and dead (kg/ha)
    double LAIEXPON = 0.0;     // leaf area index of the exponential phase (-)
    double LAIEXPONINC = 0.0;  // its last increase (-)
    LeafClasses leaves;        // the living leaves by age

    double CUMTRPOT = 0.0, CUMTRACT = 0.0, CRT0 = 1.0;    // since the crop started (cm, cm, -)
    double CUMTRPOT1 = 0.0, CUMTRACT1 = 0.0, CRT1 = 1.0;  // since anthesis (cm, cm, -)
};

// The grass crop's data file (RDGRASS), apart from the parameters it shares with every crop
// kind (CropParameters). Its tables run against the crop day, not a development stage.
struct GrassData {
    double tdwi = 0.0;    // initial total dry weight (kg/ha)
    double laiem = 0.0;   // leaf area index at the start and left after every cut (-)
    double rgrlai = 0.0;  // maximum relative increase of LAI (1/degree-day)
    CropTable slatb;      // specific leaf area (ha/kg) against the crop day
    double ssa = 0.0;     // specific stem area (ha/kg)
    double span = 0.0;    // life span of leaves (physiological days)
    double tbase = 0.0;   // base temperature of leaf ageing and exponential leaf growth (degC)
    double eff = 0.0;     // initial light-use efficiency (kg CO2/ha/h per J/m2/s)
    CropTable amaxtb;     // maximum leaf CO2 assimilation (kg CO2/ha leaf/h) against the crop day
    CropTable tmpftb;     // reduction factor of amax against TDAYTIME
    CropTable tmnftb;     // reduction factor of gross assimilation against TMIN7
    double cvl = 0.0, cvr = 0.0, cvs = 0.0;  // conversion efficiencies (kg DM/kg CH2O)
    double q10 = 0.0;                        // increase of respiration per 10 degC
    double rml = 0.0, rmr = 0.0, rms = 0.0;  // maintenance respiration (kg CH2O/kg DM/d)
    CropTable rfsetb;    // reduction factor of maintenance respiration against the crop day
    CropTable frtb;      // fraction of the dry matter increase to the roots against the crop day
    CropTable fltb;      // fraction of the above-ground increase to the leaves
    CropTable fstb;      // ... to the stems
    double perdl = 0.0;  // maximum relative death rate of leaves and stems by water stress (1/d)
    CropTable rdrrtb;    // relative death rate of roots (1/d): read, the roots of grass do not die
    CropTable rdrstb;    // relative death rate of stems (1/d) against the crop day
    double rdi = 0.0;    // initial rooting depth (cm)
    double rri = 0.0;    // maximum daily increase of the rooting depth (cm/d)
    double rdc = 0.0;    // maximum rooting depth of the crop (cm)
};

// The rates of the last day whose rates grass computed (kg/ha/d, cm/d): a sward regrowing after a
// cut keeps them until growth resumes.
struct GrassRates {
    double WROOTINC = 0.0;  // root growth
    double WSTEMINC = 0.0;  // stem growth less stem death
    double LEAFDEAD = 0.0;  // leaf death (to the dead leaves)
    double STEMDIE = 0.0;   // stem death (to the dead stems)
    double RDINC = 0.0;     // increase of the rooting depth
};

// The grass crop's data and the sward's state from day to day. DVS (0 throughout), LAI, CFH
// (1.0), RD, RDMAX and TRREL are in the run state.
struct GrassState {
    GrassData data;

    double WLEAF = 0.0;        // living leaves (kg/ha)
    double WSTEM = 0.0;        // living stems (kg/ha)
    double WROOT = 0.0;        // roots (kg/ha)
    double WDLEAF = 0.0;       // dead leaves (kg/ha)
    double WDSTEM = 0.0;       // dead stems (kg/ha)
    double STDM = 0.0;         // standing dry matter WLEAF + WDLEAF + WSTEM + WDSTEM (kg/ha)
    double HADM = 0.0;         // dry matter harvested since the crop started (kg/ha)
    double LEAFAREA = 0.0;     // leaf area index of the living leaves (-)
    double LAIEXPON = 0.0;     // leaf area index of the exponential phase, laiem after a cut (-)
    double LAIEXPONINC = 0.0;  // its last increase (-)
    int REGROWDAY = 0;         // crop day from which the sward grows again after a cut
    LeafClasses leaves;        // the living leaves by age
    GrassRates rates;          // of the last day whose rates were computed

    double CUMTRPOT = 0.0, CUMTRACT = 0.0, CRT0 = 1.0;  // since the crop started (cm, cm, -)
};

struct CropState {
    CropParameters present;  // parameters of the present crop (the last one started)
    CropOutputFile output;   // the crop output file of all crop kinds
    // The rooting depth of the present crop has been found below the bottom of the profile
    // (root water extraction logs this once per crop).
    bool rootsBelowProfileLogged = false;
    SimpleCropState simple;         // CROPS
    DetailedCropState detailed;     // CROPD
    GrassState grass;               // GRASS
    PotentialDryMatter potential;   // CROPD: the potential pass's dry matter by crop and day
    PotentialGrass grassPotential;  // GRASS: the potential pass's standing and harvested dry matter
};

}  // namespace orvan::crop
