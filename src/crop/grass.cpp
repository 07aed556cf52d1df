#include "crop/grass.hpp"

#include <algorithm>
#include <cmath>

#include "crop/crop_growth.hpp"
#include "crop/crop_output.hpp"
#include "crop/crop_task.hpp"
#include "crop/rdgrass.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"
#include "core/astro.hpp"

namespace orvan::crop {

namespace {

using textfmt::F;
using textfmt::I;

constexpr double kCutDryMatter = 4200.0;      // kg/ha: the sward is cut above it ...
constexpr double kLateCutDryMatter = 3700.0;  // ... and above this late in the year
constexpr int kLateCutDay = 210;              // crop day after which the lower threshold holds
constexpr double kRootGrowthLimit = 2500.0;   // kg/ha: the roots stop growing above it

// "crop file <name>, crop day <n>" for the crop's stops.
std::string where(const RunState& r) {
    return "crop file " + cropDataFileName(r) + ", crop day " + std::to_string(r.DAYCROP);
}

// One class of leaves of leaf area laiem with the specific leaf area of crop day x; the
// exponential phase starts from it.
void newSward(GrassState& s, double x) {
    const GrassData& d = s.data;
    const double sla = d.slatb.at(x);
    s.leaves.start(d.laiem / sla, sla);
    s.WLEAF = s.leaves.LCW(1);
    s.LEAFAREA = s.LAIEXPON = d.laiem;
}

void start(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    GrassState& s = cs.grass;
    s = GrassState{};
    cs.present = CropParameters{};
    cs.rootsBelowProfileLogged = false;
    RDGRASS(sim, cropDataFileName(r), s.data, cs.present);
    const GrassData& d = s.data;
    CropParameters& c = cs.present;
    c.swgc = 1;  // grass gives its leaf area index, no soil cover
    c.swcf = 1;  // CFH is a crop factor

    const double x = r.DAYCROP;
    r.RDMAX = std::max(d.rdi, std::min(sim.soil.profile.rds, d.rdc));
    r.RD = d.rdi;
    r.DVS = 0.0;
    const double FR = d.frtb.at(x), FS = d.fstb.at(x);
    s.WROOT = FR * d.tdwi;
    s.WSTEM = (1.0 - FR) * FS * d.tdwi;
    newSward(s, x);  // the leaves follow from the leaf area, not from tdwi
    r.LAI = d.ssa * s.WSTEM + s.LEAFAREA;
    s.STDM = s.WLEAF + s.WSTEM;
    r.CFH = 1.0;
    r.TRREL = 1.0;
    r.CROPSTATUS = 0;

    if (r.IPASS == 1) {
        cs.grassPotential.PSTDM.clear(r.ICROP);
        cs.grassPotential.PHADM.clear(r.ICROP);
    }
    // A file of one crop (sw1fil = 0) is never carried over to the next crop.
    if (r.IPASS == 2) closeCropOutput(sim, true);
}

// Mows the sward on crop day x whose partitioning gives fl and fs; returns the harvest (kg/ha).
double cut(GrassState& s, double x, double fl, double fs) {
    const double before = s.STDM, stemsBefore = s.WSTEM;
    newSward(s, x);
    // A day without leaf growth (fl 0) keeps the stems; no cut adds stems.
    s.WSTEM = fl > 0.0 ? std::min(stemsBefore, s.WLEAF * fs / fl) : stemsBefore;
    s.WDLEAF = s.WDSTEM = 0.0;
    return std::max(0.0, before - s.WSTEM - s.WLEAF);
}

// The rates of the day (crop day x), the cut when the sward is due, the leaf classes.
void grow(Simulation& sim, double waterStress) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    GrassState& s = cs.grass;
    const GrassData& d = s.data;
    const CropParameters& c = cs.present;
    const weather::DailyForcing& w = sim.meteo.forcing;
    const double x = r.DAYCROP;

    // Gross assimilation, water stress and maintenance respiration (kg CH2O/ha/d).
    const weather::DayAstronomy astro = weather::ASTRO(r.DAYNR, r.key.lat);
    const double AMAXDAY = d.amaxtb.at(x) * d.tmpftb.at(w.TDAYTIME);
    const double ASSPOT =
        potentialAssimilation(r.DAYNR, astro, AMAXDAY, d.eff, r.LAI, c.kdif, w.RADGLOB, d.tmnftb.at(w.TMIN7));
    const double ASSACT = ASSPOT * r.TRREL;
    const double RESPM = maintenanceRespiration(d.rmr * s.WROOT + d.rml * s.WLEAF + d.rms * s.WSTEM,
                                                d.rfsetb.at(x), d.q10, w.TMEAN, ASSACT);
    const double ASSNET = ASSACT - RESPM;

    // Partitioning and conversion into dry matter (kg/ha/d).
    const Partitioning part{d.frtb.at(x), d.fltb.at(x), d.fstb.at(x), 0.0};
    const double GROWTH =
        dryMatterGrowth(sim, {"GRASS", where(r), false}, part, {d.cvl, d.cvs, 0.0, d.cvr}, ASSNET, ASSACT);

    GrassRates& rate = s.rates;
    rate.RDINC = rootingDepthIncrease(r.RDMAX, r.RD, d.rri, part.FRROOT, ASSPOT);
    rate.WROOTINC = s.WROOT > kRootGrowthLimit ? 0.0 : part.FRROOT * GROWTH;
    const double GROWAG = (1.0 - part.FRROOT) * GROWTH;

    // Leaves: growth, death by water stress, self-shading and age, the new leaves' area.
    const double LEAFNEW = part.FRLEAF * GROWAG;
    const double LEAFDIE = leafDeath(s.WLEAF, waterStress, d.perdl, r.LAI, c.kdif);
    rate.LEAFDEAD = LEAFDIE + s.leaves.deathByAge(LEAFDIE, d.span);
    const double AGEINC = ageIncrease(w.TMEAN, d.tbase);
    const NewLeaves fresh = newLeaves(s.LAIEXPON, d.rgrlai, w.TMEAN, d.tbase, LEAFNEW, d.slatb.at(x));
    if (fresh.exponential) s.LAIEXPONINC = fresh.LAIEXPONINC;

    // Stems die by their death rate and by water stress, at most the stems there are.
    rate.STEMDIE = std::min(s.WSTEM, s.WSTEM * d.rdrstb.at(x) + s.WSTEM * waterStress * d.perdl);
    rate.WSTEMINC = part.FRSTEM * GROWAG - rate.STEMDIE;

    // The cut, on the standing dry matter the day starts with.
    if (s.STDM > kCutDryMatter || (r.DAYCROP > kLateCutDay && s.STDM > kLateCutDryMatter)) {
        const double HARVEST = cut(s, x, part.FRLEAF, part.FRSTEM);
        rate.WROOTINC = rate.WSTEMINC = rate.STEMDIE = rate.LEAFDEAD = 0.0;
        s.HADM += HARVEST;
        s.REGROWDAY = r.DAYCROP + regrowthDelay(HARVEST) + 1;
        return;
    }

    s.leaves.removeDead(LEAFDIE, d.span);
    s.leaves.ageAndAdd(AGEINC, LEAFNEW, fresh.SLANEW);
    s.WLEAF = s.leaves.weight();
    s.LEAFAREA = s.leaves.area();
    if (fresh.exponential) s.LAIEXPON += s.LAIEXPONINC;
}

void day(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    GrassState& s = cs.grass;
    const GrassData& d = s.data;

    // TRREL every day: irrigation scheduling reads it also while the sward rests after a cut.
    const double waterStress = transpirationRatio(r);
    const bool resting = r.DAYCROP != 0 && r.DAYCROP < s.REGROWDAY;
    if (!resting) grow(sim, waterStress);

    // States at the end of the day, by the rates of the last day whose rates were computed.
    const GrassRates& rate = s.rates;
    s.WROOT += rate.WROOTINC;
    s.WSTEM += rate.WSTEMINC;
    s.WDLEAF += rate.LEAFDEAD;
    s.WDSTEM += rate.STEMDIE;
    s.STDM = s.WSTEM + s.WDSTEM + s.WLEAF + s.WDLEAF;
    r.LAI = d.ssa * s.WSTEM + s.LEAFAREA;
    // The cut day's increase, kept while the sward rests, deepens the roots no further than RDMAX.
    r.RD = std::min(r.RDMAX, r.RD + rate.RDINC);
    r.CFH = 1.0;
    addTranspiration(s.CUMTRPOT, s.CUMTRACT, s.CRT0, r.TRPOT, r.TRACT);

    if (r.IPASS == 1) {
        cs.grassPotential.PSTDM.store(r.ICROP, r.DAYCROP, s.STDM);
        cs.grassPotential.PHADM.store(r.ICROP, r.DAYCROP, s.HADM);
    }
    if (endDateReached(r)) r.CROPSTATUS = 2;
}

void output(Simulation& sim) {
    const RunState& r = sim.run;
    if (!cropLineDue(r)) return;
    const GrassState& s = sim.crop.grass;
    const PotentialGrass& p = sim.crop.grassPotential;
    const std::string line = cropLineStart(r) + F(r.LAI, 5, 2) + I(std::lround(r.RD), 4) + F(s.CRT0, 5, 2) +
                             I(std::lround(p.PSTDM.at(r.ICROP, r.DAYCROP)), 6) + I(std::lround(s.STDM), 6) +
                             I(std::lround(p.PHADM.at(r.ICROP, r.DAYCROP)), 6) + I(std::lround(s.HADM), 6);
    writeCropLine(sim, kGrass, grassHeader(), line, r.CROPSTATUS > 0);
}

}  // namespace

int regrowthDelay(double HARVEST) {
    static constexpr double bounds[] = {2000.0, 2500.0, 3000.0, 3500.0, 4000.0};
    int delay = 1;
    for (const double b : bounds)
        if (HARVEST >= b) ++delay;
    return delay;
}

const std::vector<std::string>& grassHeader() {
    static const std::vector<std::string> header = {
        "*DATE       DAY ID LAI  RD  CRT0 PSTDM STDM  PHADM HADM *",
        "*dd/mm/yyyy  nr         cm       kg/ha kg/ha kg/ha kg/ha*",
        "*<============><==><===><==><===><====><====><====><====>",
    };
    return header;
}

void GRASS(int task, Simulation& sim) {
    runCropTask(task, sim, start, day, output);
}

}  // namespace orvan::crop
