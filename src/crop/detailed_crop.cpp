#include "crop/detailed_crop.hpp"

#include <algorithm>
#include <cmath>

#include "crop/crop_growth.hpp"
#include "crop/crop_output.hpp"
#include "crop/crop_reading.hpp"
#include "crop/crop_task.hpp"
#include "crop/development.hpp"
#include "crop/rdcrpd.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"
#include "core/astro.hpp"

namespace orvan::crop {

namespace {

using textfmt::F;
using textfmt::I;

constexpr double kLeavesLostLai = 0.002;
constexpr double kLeavesLostStage = 0.5;

// "crop file <name>, crop day <n>, DVS <dvs>" for the crop's stops.
std::string where(const RunState& r, double dvs) {
    return "crop file " + cropDataFileName(r) + ", crop day " + std::to_string(r.DAYCROP) + ", DVS " +
           numberText(dvs);
}

void start(Simulation& sim) {
    RunState& r = sim.run;
    CropState& cs = sim.crop;
    DetailedCropState& s = cs.detailed;
    s = DetailedCropState{};
    cs.present = CropParameters{};
    cs.rootsBelowProfileLogged = false;
    RDCRPD(sim, cropDataFileName(r), s.data, cs.present);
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

    if (r.IPASS == 1) {
        cs.potential.PWTOTAL.clear(r.ICROP);
        cs.potential.PWSOPOT.clear(r.ICROP);
    }
    // A file of one crop (sw1fil = 0) is never carried over to the next crop.
    if (r.IPASS == 2) closeCropOutput(sim, true);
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
    // The day length weighs the degree-days before anthesis only.
    const double TSUMINC = d.dtsmtb.at(w.TMEAN);
    double DAYLFAC = 1.0;
    if (d.idsl >= 1) DAYLFAC = LIMITR8(0.0, 1.0, (astro.DAYLENP - d.dlc) / (d.dlo - d.dlc));
    const double newDVS = developedStage(DVS, TSUMINC, DAYLFAC, d.tsumea, d.tsumam);
    s.DEVRATE = newDVS - DVS;

    // Gross assimilation, water stress and maintenance respiration (kg CH2O/ha/d).
    const double AMAXDAY = d.amaxtb.at(DVS) * d.tmpftb.at(w.TDAYTIME);
    const double ASSPOT =
        potentialAssimilation(r.DAYNR, astro, AMAXDAY, d.eff, r.LAI, c.kdif, w.RADGLOB, d.tmnftb.at(w.TMIN7));
    const double waterStress = transpirationRatio(r);
    const double ASSACT = ASSPOT * r.TRREL;
    const double RESPM =
        maintenanceRespiration(d.rml * s.WLEAF + d.rmr * s.WROOT + d.rms * s.WSTEM + d.rmo * s.WSTORE,
                               d.rfsetb.at(DVS), d.q10, w.TMEAN, ASSACT);
    const double ASSNET = ASSACT - RESPM;

    // Partitioning and conversion into dry matter (kg/ha/d).
    const Partitioning part{d.frtb.at(DVS), d.fltb.at(DVS), d.fstb.at(DVS), d.fotb.at(DVS)};
    const double GROWTH = dryMatterGrowth(sim, {"CROPD", where(r, DVS), true}, part,
                                          {d.cvl, d.cvs, d.cvo, d.cvr}, ASSNET, ASSACT);

    // Roots.
    const double RDINC = rootingDepthIncrease(r.RDMAX, r.RD, d.rri, part.FRROOT, ASSPOT);
    const double GROWAG = (1.0 - part.FRROOT) * GROWTH;
    const double WROOTINC = part.FRROOT * GROWTH - s.WROOT * std::min(1.0, d.rdrrtb.at(DVS));

    // Leaves: growth, death by water stress and self-shading (at most the leaves there are),
    // death by age; the specific leaf area of the new leaves.
    const double LEAFNEW = part.FRLEAF * GROWAG;
    const double LEAFDIE = leafDeath(s.WLEAF, waterStress, d.perdl, r.LAI, c.kdif);
    const double LEAFDIEA = s.leaves.deathByAge(LEAFDIE, d.span);
    const double LEAFDEAD = LEAFDIE + LEAFDIEA;
    const double AGEINC = ageIncrease(w.TMEAN, d.tbase);
    const NewLeaves fresh = newLeaves(s.LAIEXPON, d.rgrlai, w.TMEAN, d.tbase, LEAFNEW, d.slatb.at(DVS));
    if (fresh.exponential) s.LAIEXPONINC = fresh.LAIEXPONINC;

    // Stems and storage organs.
    const double STEMDIE = s.WSTEM * std::min(1.0, d.rdrstb.at(DVS));
    const double WSTEMINC = part.FRSTEM * GROWAG - STEMDIE;
    const double WSTOREINC = part.FRSO * GROWAG;

    // States at the end of the day.
    r.DVS = newDVS;
    s.leaves.removeDead(LEAFDIE, d.span);
    s.leaves.ageAndAdd(AGEINC, LEAFNEW, fresh.SLANEW);
    s.WLEAF = s.leaves.weight();
    const double LEAFAREA = s.leaves.area();
    if (fresh.exponential) s.LAIEXPON += s.LAIEXPONINC;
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
    addTranspiration(s.CUMTRPOT, s.CUMTRACT, s.CRT0, r.TRPOT, r.TRACT);
    if (!beforeAnthesis(r.DVS)) {
        addTranspiration(s.CUMTRPOT1, s.CUMTRACT1, s.CRT1, r.TRPOT, r.TRACT);
    } else {
        s.CRT1 = 1.0;
    }

    // The potential pass keeps the dry matter of the day.
    if (r.IPASS == 1) {
        cs.potential.PWTOTAL.store(r.ICROP, r.DAYCROP, s.WTOTAL);
        cs.potential.PWSOPOT.store(r.ICROP, r.DAYCROP, s.WSTORE);
    }

    // End of the crop: harvest within the margin of dvsend, on the day the temperature sum
    // reaches it.
    if (r.DVS >= d.dvsend - kStageMargin) r.CROPSTATUS = 1;
    if (endDateReached(r)) r.CROPSTATUS = 2;
    if (r.LAI <= kLeavesLostLai && r.DVS > kLeavesLostStage) r.CROPSTATUS = 3;
}

void output(Simulation& sim) {
    const RunState& r = sim.run;
    if (!cropLineDue(r)) return;
    const DetailedCropState& s = sim.crop.detailed;
    const PotentialDryMatter& p = sim.crop.potential;
    // The potential of the crop day, or the last one the potential pass reached.
    const double potentialTotal = p.PWTOTAL.at(r.ICROP, r.DAYCROP);
    const double potentialStore = p.PWSOPOT.at(r.ICROP, r.DAYCROP);
    const std::string line = cropLineStart(r) + F(r.DVS, 5, 2) + F(r.LAI, 5, 2) + F(r.CFH, 6, 1) +
                             I(std::lround(r.RD), 4) + F(s.CRT0, 5, 2) + F(s.CRT1, 5, 2) +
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
    runCropTask(task, sim, start, day, output);
}

}  // namespace orvan::crop
