/*
 * Turns one day's weather, water uptake and canopy state into assimilation, dry matter growth,
 * root extension, leaf death and new leaf area. The results are returned or passed back by
 * reference, and the caller applies them to the organs; just the ratio TRREL is written straight
 * into the run state. The caller also links the steps: gross assimilation times TRREL, less
 * respiration, is the ASSNET that dryMatterGrowth converts, and the stress returned by
 * transpirationRatio feeds leafDeath. Bad partitioning or a missing conversion efficiency ends in
 * stopCrop.
 */
#include "crop/crop_growth.hpp"

#include <algorithm>
#include <cmath>

#include "crop/assimilation.hpp"
#include "crop/crop_reading.hpp"
#include "crop/crop_stop.hpp"
#include "core/dates.hpp"
#include "core/run_state.hpp"

namespace orvan::crop {

namespace {

constexpr double kCo2ToCh2o = 30.0 / 44.0;                 // kg CH2O per kg CO2
constexpr double kSelfShadingRate = 0.029999999329447746;  // maximum relative death rate (1/d)
constexpr double kCriticalLaiFactor = 3.200000047683716;   // CRITLAI = 3.2 / kdif
constexpr double kMaximumAgeTemperature = 35.0;            // degC: one physiological day per day
constexpr double kPartitionTolerance = 0.0001;
constexpr double kCarbonTolerance = 0.0001;
constexpr double kMinimumRootGrowthAssimilation = 1.0;  // kg CH2O/ha/d

// CONVF of the day's partitioning; stops on a positive fraction with a conversion efficiency 0.
double conversionFactor(Simulation& sim, const CropDayPlace& place, const Partitioning& p,
                        const ConversionEfficiencies& cv) {
    struct Term {
        const char* organ;
        const char* keyword;
        double fraction, efficiency;
    };
    // The shoot fractions refer to above-ground growth, so they are scaled to the whole: FRROOT
    // 0.2 and FRLEAF 0.5 put 0.4 of all growth into leaves.
    const double above = 1.0 - p.FRROOT;
    const Term terms[] = {{"leaves", "cvl", p.FRLEAF * above, cv.cvl},
                          {"stems", "cvs", p.FRSTEM * above, cv.cvs},
                          {"storage organs", "cvo", p.FRSO * above, cv.cvo},
                          {"roots", "cvr", p.FRROOT, cv.cvr}};
    double sum = 0.0;
    for (const Term& t : terms) {
        // Skipping an organ without growth lets its efficiency stay 0 and avoids 0 / 0.
        if (!(t.fraction > 0.0)) continue;
        if (!(t.efficiency > 0.0))
            stopCrop(sim, place.routine + " - Carbon balance error: " + place.where + ": a fraction " +
                              numberText(t.fraction) + " of the growth goes to the " + t.organ + " with " +
                              t.keyword + " = " + numberText(t.efficiency));
        sum += t.fraction / t.efficiency;
    }
    // Never a division by 0: the caller has checked that the fractions add up to 1, so at least
    // one term counted. Half to leaves at 1.0 and half to roots at 0.5 gives 1 / 1.5 = 0.667.
    return 1.0 / sum;
}

}  // namespace

double potentialAssimilation(int day, const weather::DayAstronomy& astro, double AMAXDAY, double eff,
                             double LAI, double kdif, double RADGLOB, double tmnf) {
    return TOTASS(day, astro.DAYLEN, AMAXDAY, eff, LAI, kdif, RADGLOB, astro.SINPROD, astro.COSPROD) * tmnf *
           kCo2ToCh2o;
}

double transpirationRatio(RunState& r) {
    if (!(r.TRPOT > 0.0)) return 0.0;
    r.TRREL = LIMITR8(0.0, 1.0, r.TRACT / r.TRPOT);
    return 1.0 - r.TRREL;
}

double maintenanceRespiration(double RM, double rfse, double q10, double TMEAN, double ASSACT) {
    // With q10 = 2, a day of 15 degC halves the rate at 25 degC. The cap keeps ASSACT - RESPM from
    // going negative.
    return std::min(ASSACT, RM * rfse * std::pow(q10, (TMEAN - 25.0) / 10.0));
}

double dryMatterGrowth(Simulation& sim, const CropDayPlace& place, const Partitioning& p,
                       const ConversionEfficiencies& cv, double ASSNET, double ASSACT) {
    // NaN fails both checks.
    const double PARTSUM = p.FRROOT + (p.FRLEAF + p.FRSTEM + p.FRSO) * (1.0 - p.FRROOT);
    // Must precede conversionFactor, which relies on a positive fraction.
    if (!(std::abs(PARTSUM - 1.0) <= kPartitionTolerance)) {
        const std::string storage = place.storage ? ", FRSO " + numberText(p.FRSO) : "";
        const std::string sum = place.storage ? "FRROOT + (FRLEAF + FRSTEM + FRSO)(1 - FRROOT)"
                                              : "FRROOT + (FRLEAF + FRSTEM)(1 - FRROOT)";
        stopCrop(sim, place.routine + " - Partitioning error: " + place.where + ": FRROOT " +
                          numberText(p.FRROOT) + ", FRLEAF " + numberText(p.FRLEAF) + ", FRSTEM " +
                          numberText(p.FRSTEM) + storage + ", " + sum + " = " + numberText(PARTSUM));
    }
    const double CONVF = conversionFactor(sim, place, p, cv);
    const double GROWTH = CONVF * ASSNET;
    // GROWTH / CONVF gives ASSNET back, so this is ASSNET (1 - PARTSUM) relative to ASSACT. The
    // floor 0.0001 avoids a division by 0 on a day without assimilation.
    const double CBAL = (ASSNET - PARTSUM * GROWTH / CONVF) / std::max(ASSACT, 0.0001);
    if (!(std::abs(CBAL) <= kCarbonTolerance))
        stopCrop(sim, place.routine + " - Carbon balance error: " + place.where + ": ASSNET " +
                          numberText(ASSNET) + ", GROWTH " + numberText(GROWTH) + ", CONVF " +
                          numberText(CONVF) + ", CBAL " + numberText(CBAL));
    return GROWTH;
}

double rootingDepthIncrease(double RDMAX, double RD, double rri, double FRROOT, double ASSPOT) {
    if (FRROOT <= 0.0 || ASSPOT < kMinimumRootGrowthAssimilation) return 0.0;
    // The outer max covers roots already deeper than RDMAX. With RDMAX 100, RD 99.5 and rri 1.2
    // the increase is 0.5.
    return std::max(0.0, std::min(RDMAX - RD, rri));
}

double leafDeath(double WLEAF, double waterStress, double perdl, double LAI, double kdif) {
    const double LEAFDIEW = WLEAF * waterStress * perdl;
    const double CRITLAI = kCriticalLaiFactor / kdif;
    // With kdif 0.8 CRITLAI is 4: LAI 6 gives a rate of 0.015, and from LAI 8 on it stays at 0.03.
    const double LEAFDIES =
        WLEAF * LIMITR8(0.0, kSelfShadingRate, kSelfShadingRate * (LAI - CRITLAI) / CRITLAI);
    return std::min(WLEAF, std::max(LEAFDIEW, LEAFDIES));
}

double ageIncrease(double TMEAN, double tbase) {
    // Needs tbase below 35. With tbase 10, a day of 22.5 degC counts 0.5; above 35 degC it counts
    // more than 1.
    return std::max(0.0, (TMEAN - tbase) / (kMaximumAgeTemperature - tbase));
}

NewLeaves newLeaves(double LAIEXPON, double rgrlai, double TMEAN, double tbase, double LEAFNEW, double sla) {
    NewLeaves n;
    n.SLANEW = sla;
    n.exponential = LAIEXPON < kExponentialPhaseEnd;
    if (n.exponential) {
        n.LAIEXPONINC = LAIEXPON * rgrlai * std::max(0.0, TMEAN - tbase);
        // Leaf area is limited by temperature or by assimilates, whichever gives less. An increase
        // of 0.05 against 40 kg at sla 0.002 (0.08) leaves 0.05, so SLANEW is 0.00125.
        const double area = std::min(n.LAIEXPONINC, LEAFNEW * sla);
        if (LEAFNEW > 0.0) n.SLANEW = area / LEAFNEW;
    }
    return n;
}

void addTranspiration(double& CUMTRPOT, double& CUMTRACT, double& CRT, double TRPOT, double TRACT) {
    CUMTRPOT += TRPOT;
    CUMTRACT += TRACT;
    // A ratio of sums, so days of high demand weigh more than in a mean of daily ratios.
    if (CUMTRPOT > 0.0) CRT = LIMITR8(0.0, 1.0, CUMTRACT / CUMTRPOT);
}

}  // namespace orvan::crop
