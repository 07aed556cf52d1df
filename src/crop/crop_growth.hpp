#pragma once
// The steps of a day that the crops growing from their assimilation share (detailed crop,
// grass). Weights in kg dry matter per ha, assimilates in kg CH2O per ha per day.
//
//   ASSPOT  = TOTASS(...) tmnf 30/44                      potential gross assimilation
//   ASSACT  = ASSPOT TRREL,  TRREL = TRACT / TRPOT        within 0..1
//   RESPM   = min(ASSACT, RM rfse q10^((TMEAN - 25)/10))  maintenance respiration, RM the
//             organs' weights times their maintenance coefficients
//   GROWTH  = CONVF (ASSACT - RESPM),
//   CONVF   = 1 / (FRROOT / cvr + (1 - FRROOT)(FRLEAF / cvl + FRSTEM / cvs + FRSO / cvo))
// The partitioning must add up, FRROOT + (FRLEAF + FRSTEM + FRSO)(1 - FRROOT) = 1 within 0.0001,
// and the carbon balance (ASSNET - PARTSUM GROWTH / CONVF) / max(ASSACT, 0.0001) must be 0
// within 0.0001; either failure stops the run (stopCrop) naming the routine, the crop and the
// values.
#include <string>

#include "core/astro.hpp"

namespace orvan {
class Simulation;
struct RunState;
}  // namespace orvan

namespace orvan::crop {

inline constexpr double kExponentialPhaseEnd = 6.0;  // LAIEXPON of the end of the exponential phase

// ASSPOT (kg CH2O/ha/d) of a canopy of leaf area index LAI on day of year `day` with maximum leaf
// assimilation AMAXDAY (kg CO2/ha leaf/h), reduced by the factor tmnf of the low minimum
// temperatures.
double potentialAssimilation(int day, const weather::DayAstronomy& astro, double AMAXDAY, double eff,
                             double LAI, double kdif, double RADGLOB, double tmnf);

// TRREL = TRACT / TRPOT within 0..1 in the run state; a day without potential transpiration
// keeps the ratio of the day before. Returns the day's water stress 1 - TRACT / TRPOT (0 on a
// day without potential transpiration).
double transpirationRatio(RunState& r);

// RESPM: RM (kg CH2O/ha/d at 25 degC) times rfse and q10^((TMEAN - 25)/10), at most ASSACT.
double maintenanceRespiration(double RM, double rfse, double q10, double TMEAN, double ASSACT);

// The day's partitioning of the dry matter increase (fractions 0..1): FRROOT of the whole
// increase, the others of the above-ground increase.
struct Partitioning {
    double FRROOT = 0.0, FRLEAF = 0.0, FRSTEM = 0.0, FRSO = 0.0;
};
// Conversion efficiencies of the assimilates into the organs (kg dry matter per kg CH2O).
struct ConversionEfficiencies {
    double cvl = 0.0, cvs = 0.0, cvo = 0.0, cvr = 0.0;
};

// Where a crop's stop happens: the routine ("CROPD", "GRASS"), the place ("crop file <name>,
// crop day <n>, ...") and whether the crop has storage organs (named in the messages).
struct CropDayPlace {
    std::string routine;
    std::string where;
    bool storage = true;
};

// GROWTH (kg dry matter/ha/d) of ASSNET after the partitioning and carbon balance checks. A
// fraction 0 takes no part in CONVF; a positive fraction with a conversion efficiency 0 stops.
double dryMatterGrowth(Simulation& sim, const CropDayPlace& place, const Partitioning& p,
                       const ConversionEfficiencies& cv, double ASSNET, double ASSACT);

// RDINC (cm/d) = min(RDMAX - RD, rri), not below 0; 0 without root partitioning or with ASSPOT
// below 1 kg CH2O/ha/d.
double rootingDepthIncrease(double RDMAX, double RD, double rri, double FRROOT, double ASSPOT);

// LEAFDIE (kg/ha/d), at most WLEAF: the larger of the death by water stress WLEAF stress perdl and
// by self-shading WLEAF LIMITR8(0, 0.03, 0.03 (LAI - CRITLAI) / CRITLAI), CRITLAI = 3.2 / kdif.
double leafDeath(double WLEAF, double waterStress, double perdl, double LAI, double kdif);

// AGEINC (physiological days per day) = max(0, (TMEAN - tbase) / (35 - tbase)).
double ageIncrease(double TMEAN, double tbase);

// The specific leaf area of the day's new leaves. In the exponential phase (LAIEXPON < 6) the
// phase grows by LAIEXPONINC = LAIEXPON rgrlai max(0, TMEAN - tbase) and the new leaf area is
// min(LAIEXPONINC, LEAFNEW sla): SLANEW = that area / LEAFNEW (sla itself without new leaves).
struct NewLeaves {
    double SLANEW = 0.0;       // ha/kg
    bool exponential = false;  // the exponential phase lasts
    double LAIEXPONINC = 0.0;  // its increase of the day (exponential phase only)
};
NewLeaves newLeaves(double LAIEXPON, double rgrlai, double TMEAN, double tbase, double LEAFNEW, double sla);

// Adds the day's transpiration (cm) to the sums since the crop started; CRT = CUMTRACT /
// CUMTRPOT within 0..1, kept while CUMTRPOT is 0.
void addTranspiration(double& CUMTRPOT, double& CUMTRACT, double& CRT, double TRPOT, double TRACT);

}  // namespace orvan::crop
