#include "crop/detailed_crop.hpp"

#include <algorithm>
#include <cmath>

#include "crop/assimilation.hpp"
#include "crop/crop_output.hpp"
#include "crop/crop_reading.hpp"
#include "crop/crop_stop.hpp"
#include "crop/rdcrpd.hpp"
#include "crop/rdcrps.hpp"
#include "run/dates.hpp"
#include "run/simulation.hpp"
#include "run/task.hpp"
#include "textfmt/fixed_format.hpp"
#include "weather/astro.hpp"

namespace orvan::crop {

namespace {

using textfmt::F;
using textfmt::I;

constexpr double kCo2ToCh2o = 30.0 / 44.0;                 // kg CH2O per kg CO2
constexpr double kSelfShadingRate = 0.029999999329447746;  // maximum relative death rate (1/d)
constexpr double kCriticalLaiFactor = 3.200000047683716;   // CRITLAI = 3.2 / kdif
constexpr double kMaximumAgeTemperature = 35.0;            // degC: one physiological day per day
constexpr double kExponentialPhaseEnd = 6.0;               // LAIEXPON of the end of the exponential phase
constexpr double kPartitionTolerance = 0.0001;
constexpr double kCarbonTolerance = 0.0001;
constexpr double kMinimumRootGrowthAssimilation = 1.0;  // kg CH2O/ha/d
constexpr double kLeavesLostLai = 0.002;
constexpr double kLeavesLostStage = 0.5;
// Development stages summed from daily rates end a hair off the exact sum (seven days of 1/7
// sum to 0.9999999999999998): a stage is reached within this margin, so that anthesis and
// harvest come on the day the temperature sum reaches tsumea and tsumam.
constexpr double kStageMargin = 1.0e-9;

bool beforeAnthesis(double dvs) {
    return dvs < 1.0 - kStageMargin;
}

const CalendarCrop& calendarEntry(const RunState& r) {
    return r.calendar.crop(r.IRUN, r.ICROP);
}

std::string cropFileName(const RunState& r) {
    return simpleCropFileName(r.key.path, calendarEntry(r).cropFile);
}

// The place of the crop (crop index, crop day) in the potential dry matter, 0 when outside.
int cropIndex(const RunState& r) {
    return r.ICROP >= 1 && r.ICROP <= kMaxCropsPerRun ? r.ICROP : 0;
}

// "crop file <name>, crop day <n>, DVS <dvs>" for the crop's stops.
std::string where(const RunState& r, double dvs) {
    return "crop file " + cropFileName(r) + ", crop day " + std::to_string(r.DAYCROP) + ", DVS " +
           numberText(dvs);
}

void start(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    DetailedCropState& s = cs.detailed;
    s = DetailedCropState{};
    cs.present = CropParameters{};
    cs.rootsBelowProfileLogged = false;
    RDCRPD(sim, cropFileName(r), s.data, cs.present);
    const DetailedCropData& d = s.data;
    CropParameters& c = cs.present;
    c.swgc = 1;  // the detailed crop gives its leaf area index, no soil cover

    r.RDMAX = std::max(d.rdi, std::min(sim.soil.profile.rds, d.rdc));
    r.RD = d.rdi;
    r.DVS = 0.0;
    const double FRROOT = d.frtb.at(0.0), FRLEAF = d.fltb.at(0.0), FRSTEM = d.fstb.at(0.0),
                 FRSO = d.fotb.at(0.0);
    s.WROOT = FRROOT * d.tdwi;
    const double WAG = (1.0 - FRROOT) * d.tdwi;
    s.WSTEM = WAG * FRSTEM;
    s.WSTORE = WAG * FRSO;
    s.WLEAF = WAG * FRLEAF;
    s.leaves.start(s.WLEAF, d.slatb.at(0.0));
    const double LAIEMERG = s.WLEAF * s.leaves.LCSLA(1);
    s.LAIEXPON = LAIEMERG;
    r.LAI = LAIEMERG + d.ssa * s.WSTEM + d.spa * s.WSTORE;
    s.WTOTAL = s.WLEAF + s.WSTEM + s.WSTORE;
    r.CFH = d.cftb.at(r.DVS);
    r.TRREL = 1.0;
    r.CROPSTATUS = 0;

    // The potential pass starts the crop's potential dry matter anew, so that the actual pass
    // never prints the potential of an earlier sub-run.
    const int k = cropIndex(r);
    if (r.IPASS == 1 && k > 0) {
        PotentialDryMatter& p = cs.potential;
        std::fill(p.PWTOTAL[k].begin(), p.PWTOTAL[k].end(), 0.0);
        std::fill(p.PWSOPOT[k].begin(), p.PWSOPOT[k].end(), 0.0);
        p.lastDay[k] = 0;
    }
    // A file of one crop (sw1fil = 0) is never carried over to the next crop.
    if (r.IPASS == 2) closeCropOutput(sim, true);
}

// The conversion factor CONVF (kg dry matter per kg CH2O) of the day's partitioning: terms of a
// fraction 0 take no part, a positive fraction with a conversion efficiency 0 stops.
double conversionFactor(Simulation& sim, double dvs, double FRROOT, double FRLEAF, double FRSTEM,
                        double FRSO) {
    const DetailedCropData& d = sim.crop.detailed.data;
    struct Term {
        const char* organ;
        const char* keyword;
        double fraction, efficiency;
    };
    const double above = 1.0 - FRROOT;
    const Term terms[] = {{"leaves", "cvl", FRLEAF * above, d.cvl},
                          {"stems", "cvs", FRSTEM * above, d.cvs},
                          {"storage organs", "cvo", FRSO * above, d.cvo},
                          {"roots", "cvr", FRROOT, d.cvr}};
    double sum = 0.0;
    for (const Term& t : terms) {
        if (!(t.fraction > 0.0)) continue;
        if (!(t.efficiency > 0.0))
            stopCrop(sim, "CROPD - Carbon balance error: " + where(sim.run, dvs) + ": a fraction " +
                              numberText(t.fraction) + " of the growth goes to the " + t.organ + " with " +
                              t.keyword + " = " + numberText(t.efficiency));
        sum += t.fraction / t.efficiency;
    }
    return 1.0 / sum;
}

void day(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    DetailedCropState& s = cs.detailed;
    const DetailedCropData& d = s.data;
    const CropParameters& c = cs.present;
    const weather::DailyForcing& w = sim.meteo.forcing;
    const double DVS = r.DVS;  // the stage at the start of the day

    // Astronomy and development.
    const weather::DayAstronomy astro = weather::ASTRO(r.DAYNR, r.key.lat);
    const double TSUMINC = d.dtsmtb.at(w.TMEAN);
    if (beforeAnthesis(DVS)) {
        double DAYLFAC = 1.0;
        if (d.idsl >= 1) DAYLFAC = LIMITR8(0.0, 1.0, (astro.DAYLENP - d.dlc) / (d.dlo - d.dlc));
        s.DEVRATE = DAYLFAC * TSUMINC / d.tsumea;
    } else {
        s.DEVRATE = TSUMINC / d.tsumam;
    }

    // Gross assimilation, water stress and maintenance respiration (kg CH2O/ha/d).
    const double AMAXDAY = d.amaxtb.at(DVS) * d.tmpftb.at(w.TDAYTIME);
    const double GROSSDAY = TOTASS(r.DAYNR, astro.DAYLEN, AMAXDAY, d.eff, r.LAI, c.kdif, w.RADGLOB,
                                   astro.SINPROD, astro.COSPROD) *
                            d.tmnftb.at(w.TMIN7);
    const double ASSPOT = GROSSDAY * kCo2ToCh2o;
    double waterStress = 0.0;  // 1 - TRACT/TRPOT of the day
    if (r.TRPOT > 0.0) {
        r.TRREL = LIMITR8(0.0, 1.0, r.TRACT / r.TRPOT);
        waterStress = 1.0 - r.TRREL;
    }
    const double ASSACT = ASSPOT * r.TRREL;
    const double RESPM =
        std::min(ASSACT, (d.rml * s.WLEAF + d.rmr * s.WROOT + d.rms * s.WSTEM + d.rmo * s.WSTORE) *
                             d.rfsetb.at(DVS) * std::pow(d.q10, (w.TMEAN - 25.0) / 10.0));
    const double ASSNET = ASSACT - RESPM;

    // Partitioning and conversion into dry matter (kg/ha/d). NaN fails both checks.
    const double FRROOT = d.frtb.at(DVS), FRLEAF = d.fltb.at(DVS), FRSTEM = d.fstb.at(DVS),
                 FRSO = d.fotb.at(DVS);
    const double PARTSUM = FRROOT + (FRLEAF + FRSTEM + FRSO) * (1.0 - FRROOT);
    if (!(std::abs(PARTSUM - 1.0) <= kPartitionTolerance))
        stopCrop(sim, "CROPD - Partitioning error: " + where(r, DVS) + ": FRROOT " + numberText(FRROOT) +
                          ", FRLEAF " + numberText(FRLEAF) + ", FRSTEM " + numberText(FRSTEM) + ", FRSO " +
                          numberText(FRSO) +
                          ", FRROOT + (FRLEAF + FRSTEM + FRSO)(1 - FRROOT) = " + numberText(PARTSUM));
    const double CONVF = conversionFactor(sim, DVS, FRROOT, FRLEAF, FRSTEM, FRSO);
    const double GROWTH = CONVF * ASSNET;
    const double CBAL = (ASSNET - PARTSUM * GROWTH / CONVF) / std::max(ASSACT, 0.0001);
    if (!(std::abs(CBAL) <= kCarbonTolerance))
        stopCrop(sim, "CROPD - Carbon balance error: " + where(r, DVS) + ": ASSNET " + numberText(ASSNET) +
                          ", GROWTH " + numberText(GROWTH) + ", CONVF " + numberText(CONVF) + ", CBAL " +
                          numberText(CBAL));

    // Roots.
    double RDINC = std::max(0.0, std::min(r.RDMAX - r.RD, d.rri));
    if (FRROOT <= 0.0 || ASSPOT < kMinimumRootGrowthAssimilation) RDINC = 0.0;
    const double GROWAG = (1.0 - FRROOT) * GROWTH;
    const double WROOTINC = FRROOT * GROWTH - s.WROOT * std::min(1.0, d.rdrrtb.at(DVS));

    // Leaves: growth, death by water stress and self-shading (at most the leaves there are),
    // death by age.
    const double LEAFNEW = FRLEAF * GROWAG;
    const double LEAFDIEW = s.WLEAF * waterStress * d.perdl;
    const double CRITLAI = kCriticalLaiFactor / c.kdif;
    const double LEAFDIES =
        s.WLEAF * LIMITR8(0.0, kSelfShadingRate, kSelfShadingRate * (r.LAI - CRITLAI) / CRITLAI);
    const double LEAFDIE = std::min(s.WLEAF, std::max(LEAFDIEW, LEAFDIES));
    const double LEAFDIEA = s.leaves.deathByAge(LEAFDIE, d.span);
    const double LEAFDEAD = LEAFDIE + LEAFDIEA;
    const double AGEINC = std::max(0.0, (w.TMEAN - d.tbase) / (kMaximumAgeTemperature - d.tbase));

    // Specific leaf area of the new leaves; in the exponential phase the new leaf area follows
    // the temperature-driven exponential growth when that is less.
    double SLANEW = d.slatb.at(DVS);
    const bool exponential = s.LAIEXPON < kExponentialPhaseEnd;
    if (exponential) {
        s.LAIEXPONINC = s.LAIEXPON * d.rgrlai * std::max(0.0, w.TMEAN - d.tbase);
        const double area = std::min(s.LAIEXPONINC, LEAFNEW * SLANEW);
        if (LEAFNEW > 0.0) SLANEW = area / LEAFNEW;
    }

    // Stems and storage organs.
    const double STEMDIE = s.WSTEM * std::min(1.0, d.rdrstb.at(DVS));
    const double WSTEMINC = FRSTEM * GROWAG - STEMDIE;
    const double WSTOREINC = FRSO * GROWAG;

    // States at the end of the day.
    r.DVS += s.DEVRATE;
    s.leaves.removeDead(LEAFDIE, d.span);
    s.leaves.ageAndAdd(AGEINC, LEAFNEW, SLANEW);
    s.WLEAF = s.leaves.weight();
    const double LEAFAREA = s.leaves.area();
    if (exponential) s.LAIEXPON += s.LAIEXPONINC;
    s.WROOT += WROOTINC;
    s.WSTEM += WSTEMINC;
    s.WSTORE += WSTOREINC;
    s.WDLEAF += LEAFDEAD;
    s.WDSTEM += STEMDIE;
    s.WTOTAL = s.WLEAF + s.WDLEAF + s.WSTEM + s.WDSTEM + s.WSTORE;
    r.LAI = LEAFAREA + d.ssa * s.WSTEM + d.spa * s.WSTORE;
    r.RD += RDINC;
    r.CFH = d.cftb.at(r.DVS);

    // Transpiration since the crop started and since anthesis.
    s.CUMTRPOT += r.TRPOT;
    s.CUMTRACT += r.TRACT;
    if (s.CUMTRPOT > 0.0) s.CRT0 = LIMITR8(0.0, 1.0, s.CUMTRACT / s.CUMTRPOT);
    if (!beforeAnthesis(r.DVS)) {
        s.CUMTRPOT1 += r.TRPOT;
        s.CUMTRACT1 += r.TRACT;
        if (s.CUMTRPOT1 > 0.0) s.CRT1 = LIMITR8(0.0, 1.0, s.CUMTRACT1 / s.CUMTRPOT1);
    } else {
        s.CRT1 = 1.0;
    }

    // The potential pass keeps the dry matter of the day.
    const int k = cropIndex(r);
    if (r.IPASS == 1 && k > 0 && r.DAYCROP >= 1 && r.DAYCROP <= kMaxCropDays) {
        PotentialDryMatter& p = cs.potential;
        p.PWTOTAL[k][static_cast<std::size_t>(r.DAYCROP)] = s.WTOTAL;
        p.PWSOPOT[k][static_cast<std::size_t>(r.DAYCROP)] = s.WSTORE;
        p.lastDay[k] = r.DAYCROP;
    }

    // End of the crop.
    if (r.DVS >= d.dvsend - kStageMargin) r.CROPSTATUS = 1;
    const CalendarDate& end = calendarEntry(r).end;
    if (r.IYEAR == end.year && r.DAYNR == end.daynr) r.CROPSTATUS = 2;
    if (r.LAI <= kLeavesLostLai && r.DVS > kLeavesLostStage) r.CROPSTATUS = 3;
}

void output(Simulation& sim) {
    RunState& r = sim.run;
    if (r.IPASS != 2) return;
    if (r.FLOUTPUT != 1 && r.CROPSTATUS <= 0) return;
    const DetailedCropState& s = sim.crop.detailed;
    const PotentialDryMatter& p = sim.crop.potential;
    // The potential of the crop day, or the last one the potential pass reached.
    double potentialTotal = 0.0, potentialStore = 0.0;
    const int k = cropIndex(r);
    if (k > 0) {
        const int day = std::min(r.DAYCROP, p.lastDay[k]);
        if (day >= 1) {
            potentialTotal = p.PWTOTAL[k][static_cast<std::size_t>(day)];
            potentialStore = p.PWSOPOT[k][static_cast<std::size_t>(day)];
        }
    }
    int month = 0, dayOfMonth = 0;
    NRTODA(r.IYEAR, r.DAYNR, month, dayOfMonth);
    const std::string line = I(dayOfMonth, 3) + "/" + I(month, 2, 2) + "/" + I(r.IYEAR, 4) +
                             I(std::lround(r.T), 4) + I(r.DAYCROP, 4) + F(r.DVS, 5, 2) + F(r.LAI, 5, 2) +
                             F(r.CFH, 6, 1) + I(std::lround(r.RD), 4) + F(s.CRT0, 5, 2) + F(s.CRT1, 5, 2) +
                             I(std::lround(potentialTotal), 6) + I(std::lround(s.WTOTAL), 6) +
                             I(std::lround(potentialStore), 6) + I(std::lround(s.WSTORE), 6);
    writeCropLine(sim, kDetailedCrop, detailedCropHeader(), line, r.CROPSTATUS > 0);
}

}  // namespace

const std::vector<std::string>& detailedCropHeader() {
    static const std::vector<std::string> header = {
        "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT0 CRT1 CPWDM CWDM  CPWSO CWSO *",
        "*dd/mm/yyyy  nr              -/cm  cm            kg/ha kg/ha kg/ha kg/ha*",
        "*<============><==><===><===><====><==><===><===><====><====><====><====>",
    };
    return header;
}

void CROPD(int task, Simulation& sim) {
    switch (task) {
        case kInitialise:
            start(sim);
            break;
        case kRates:
            day(sim);
            break;
        case kIntegrate:
            output(sim);
            break;
        default:
            break;
    }
}

}  // namespace orvan::crop
