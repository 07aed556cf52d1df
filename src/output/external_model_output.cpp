/*
 * Carries values from the simulation to the writers of the external model files and keeps the sums
 * they need between output days. A new soil state fixes the initial temperatures and clears the
 * sums, the end of a day adds that day's share, and an output day writes the daily block and
 * clears the sums again. On an output day the end-of-day step has to come first, since the block's
 * mean rates are sums divided by the days added. The sums, yesterday's copy of the period sums and
 * the file states live in the simulation's external output state.
 */
#include "output/external_model_output.hpp"

#include <algorithm>

#include "model/groundwater_level.hpp"
#include "model/hydraulics.hpp"
#include "model/simulation.hpp"
#include "output/external_output.hpp"

namespace orvan::output {

namespace {

constexpr double kHeadAt100 = -100.0;      // cm
constexpr double kHeadAt15849 = -15849.0;  // cm (wilting point)

bool stateFilesOn(const KeySettings& key) {
    return key.swafo > 0 || key.swaun > 0;
}

// Soil temperatures 1..numnod: those of the heat part with soil heat, otherwise -99.9.
std::vector<double> soilTemperatures(const Simulation& sim) {
    const int n = sim.soil.profile.numnod;
    // One element more than there are compartments, as index 0 is unused; the fill value remains
    // wherever no temperature is copied.
    std::vector<double> t(static_cast<std::size_t>(n) + 1, solute_heat::kNoTemperature);
    if (sim.run.key.swhea == 1)
        std::copy_n(sim.heat.TSOIL.begin() + 1, std::min<std::size_t>(n, sim.heat.TSOIL.size() - 1),
                    t.begin() + 1);
    return t;
}

// The values shared by the initial and the daily block.
ExternalColumn columnOf(const Simulation& sim, int variant) {
    const KeySettings& key = sim.run.key;
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::SoilWaterState& w = sim.soil.water;
    ExternalColumn c;
    c.variant = variant;
    c.SSYEAR = key.SSYEAR;
    c.ESYEAR = key.ESYEAR;
    c.SSDAY = key.SSDAY;
    c.ESDAY = key.ESDAY;
    c.period = key.period;
    c.numnod = p.numnod;
    c.numlay = p.numlay;
    c.NRLEVS = sim.soil.task.NRLEVS;
    c.botcom = p.botcom;
    c.dz = p.dz;
    c.THETA = w.THETA;
    c.H = w.H;
    c.GWL = w.GWL;
    c.POND = w.POND;
    c.WBAL = sim.soil.task.balance.balanceError;
    return c;
}

void writeStateFiles(Simulation& sim, ExternalColumn& column, ExternalBlockKind kind) {
    const KeySettings& key = sim.run.key;
    ExternalOutputFiles& ext = sim.externalOutput;
    // The block is built per file because the two switches may ask for different variants: swafo =
    // 1 with swaun = 2 gives a short text block and a long binary one from the same column.
    const auto blockOf = [&](int variant) {
        column.variant = variant;
        return kind == ExternalBlockKind::Initial ? initialBlock(column) : dailyBlock(column);
    };
    if (key.swafo > 0)
        OUTAFO(sim.io, externalFileName(key.path, key.afonam, key.swafo == 2 ? ".pfo" : ".afo"), key.basename,
               blockOf(key.swafo), key.swafo, ext.afo);
    if (key.swaun > 0)
        OUTAUN(sim.io, externalFileName(key.path, key.aunnam, key.swaun == 2 ? ".pun" : ".aun"), key.basename,
               blockOf(key.swaun), key.swaun, ext.aun);
}

ExternalDay dayOf(const Simulation& sim) {
    return {sim.run.IYEAR, sim.run.DAYNR, sim.run.DAYCUM};
}

// The day's share of the soil part's period sums added to the sums of the state and flux files.
void addDay(int numnod, const soil::PeriodWaterSums& now, ExternalOutputFiles& ext) {
    // The soil part sums over its own period, so the day's share is today's sum minus yesterday's
    // copy: 2.0 cm of rain yesterday and 2.5 cm today add 0.5. When the period has just restarted
    // the copy is zeroed first, so a sum of 0.3 adds 0.3 and not -2.2.
    soil::PeriodWaterSums& to = ext.sums;
    soil::PeriodWaterSums& seen = ext.seen;
    // The soil part's period began anew since yesterday (an output day or a new sub-run).
    if (now.days == 1) soil::ZEROINTR(numnod, seen);
    to.rainGross += now.rainGross - seen.rainGross;
    to.rainNet += now.rainNet - seen.rainNet;
    to.irrigationGross += now.irrigationGross - seen.irrigationGross;
    to.irrigationNet += now.irrigationNet - seen.irrigationNet;
    to.evaporationActual += now.evaporationActual - seen.evaporationActual;
    to.evaporationPotential += now.evaporationPotential - seen.evaporationPotential;
    to.transpirationPotential += now.transpirationPotential - seen.transpirationPotential;
    to.runoff += now.runoff - seen.runoff;
    // The fluxes belong to interfaces, one more than the compartments, hence the bound numnod + 1.
    for (int i = 1; i <= numnod + 1; ++i) to.interfaceFlux[i] += now.interfaceFlux[i] - seen.interfaceFlux[i];
    for (int i = 1; i <= numnod; ++i) to.rootExtraction[i] += now.rootExtraction[i] - seen.rootExtraction[i];
    for (std::size_t l = 1; l < now.drainage.size(); ++l)
        for (int i = 1; i <= numnod; ++i) to.drainage[l][i] += now.drainage[l][i] - seen.drainage[l][i];
    to.days += 1;
    // Has to follow all the differences above, which still need yesterday's values.
    seen = now;
}

}  // namespace

void writeInitialExternalOutput(Simulation& sim) {
    ExternalOutputFiles& ext = sim.externalOutput;
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::SoilWaterState& w = sim.soil.water;
    const int n = p.numnod;
    // The initial temperatures are kept whatever the files: ".ate" writes them later.
    ext.initialTemperature = soilTemperatures(sim);
    // Asks the next ".ate" output for an initial line, once for each new soil state.
    ext.ateInitialDue = true;
    soil::ZEROINTR(n, ext.sums);
    soil::ZEROINTR(n, ext.seen);
    if (!stateFilesOn(sim.run.key)) return;

    // The variant given here is provisional; writeStateFiles sets it for each file.
    ExternalColumn c = columnOf(sim, 1);
    // The groundwater level is found in the heads during a time step; before the first one it
    // follows from the initial heads.
    int saturatedIndex = 0;
    c.GWL = soil::groundwaterLevelOfHeads(p, w, sim.soil.task.bottom, sim.run.T, saturatedIndex);
    c.saturated.assign(static_cast<std::size_t>(p.numlay) + 1, 0.0);
    c.thetaAt100 = c.saturated;
    c.thetaAt15849 = c.saturated;
    for (int lay = 1; lay <= p.numlay; ++lay) {
        const int bottom = p.botcom[lay];
        c.saturated[lay] = w.SATWC[bottom];
        c.thetaAt100[lay] = soil::THENODE(p, w, bottom, kHeadAt100);
        c.thetaAt15849[lay] = soil::THENODE(p, w, bottom, kHeadAt15849);
    }
    c.initialTemperature = ext.initialTemperature;
    writeStateFiles(sim, c, ExternalBlockKind::Initial);
}

void externalEndOfDay(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    if (stateFilesOn(key)) addDay(sim.soil.profile.numnod, sim.soil.task.balance.period, sim.externalOutput);
    // Tested at the end of every day, not just on output days, so that no irrigation day is
    // skipped; 2.5 cm is written as 0.025 m.
    if (key.swair == 1 && sim.run.irrigationAmount > 0.0)
        OUTAIR(sim.io, externalFileName(key.path, key.airnam, ".air"), dayOf(sim), sim.run.irrigationAmount,
               sim.run.irrigationConcentration, sim.externalOutput.air);
}

void writeExternalOutputDay(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    ExternalOutputFiles& ext = sim.externalOutput;
    const bool ate = key.swate == 1;
    if (!ate && !stateFilesOn(key)) return;
    const std::vector<double> temperature = soilTemperatures(sim);
    const double TMEAN = sim.meteo.forcing.TMEAN;
    if (ate) {
        OUTATE(sim.io, externalFileName(key.path, key.atenam, ".ate"), dayOf(sim), sim.soil.profile.numnod,
               ext.initialTemperature, temperature, TMEAN, ext.ateInitialDue, ext.ate);
        // Cleared after the write, so that later days add only their own line.
        ext.ateInitialDue = false;
    }
    if (!stateFilesOn(key)) return;
    ExternalColumn c = columnOf(sim, 1);
    // The column points to the running sums, so they may be cleared only after both files are
    // written.
    c.sums = &ext.sums;
    c.DAYCUM = sim.run.DAYCUM;
    c.LAI = sim.run.LAI;
    c.CFH = sim.run.CFH;
    c.ZROOT = sim.run.ZROOT;
    c.TMEAN = TMEAN;
    c.temperature = temperature;
    writeStateFiles(sim, c, ExternalBlockKind::Daily);
    // The copy in ext.seen stays as it is, since it follows the soil part's period and not the
    // output of these files.
    soil::ZEROINTR(sim.soil.profile.numnod, ext.sums);
}

void closeExternalOutput(Simulation& sim) {
    closeExternalFiles(sim.io, sim.externalOutput);
}

}  // namespace orvan::output
