/*
 * Gathers values from the simulation and hands them to the routines that write the soil files. The
 * key switches choose the optional files, and the extras bring in what the solute and heat parts
 * supply. The writers share the file state in sim.soilOutput, so reset, writing and closing have
 * to work on the same simulation. NetCDF output comes after the text files on output days, at the
 * final balance and at closing.
 */
#include "output/soil_output.hpp"

#include <algorithm>

#include "model/simulation.hpp"
#include "output/netcdf_output.hpp"

namespace orvan::output {

namespace {

ProfileColumns profileColumns(Simulation& sim, const SoilOutputExtras& extras) {
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::SoilWaterState& w = sim.soil.water;
    ProfileColumns c;
    c.numnod = p.numnod;
    c.Z = p.Z;
    c.THETA = w.THETA;
    c.H = w.H;
    c.QFLUX = w.QFLUX;
    if (sim.run.key.swsolu == 1) c.concentration = extras.concentration;
    c.temperature = extras.temperature;
    // An empty temperature span forces 0 even with swhea = 1, so a nonzero switch in the columns
    // comes with temperatures.
    c.swhea = extras.temperature.empty() ? 0 : sim.run.key.swhea;
    return c;
}

}  // namespace

void resetSoilOutput(Simulation& sim) {
    resetSoilOutputFiles(sim.soilOutput);
}

void writeInitialSoilOutput(Simulation& sim, const SoilOutputExtras& extras) {
    if (sim.run.key.swvap == 1)
        OUTVAP(sim.io, soilOutputContext(sim), profileColumns(sim, extras), ProfileBlock::Initial,
               sim.soilOutput.vap);
}

void writeSoilOutputDay(Simulation& sim, const SoilOutputExtras& extras) {
    const OutputContext ctx = soilOutputContext(sim);
    const KeySettings& key = sim.run.key;
    const soil::WaterBalanceSums& sums = sim.soil.task.balance;
    OUTWBA(sim.io, ctx, sums.cumulative, profileWaterStatus(sim.soil.water, sums), sim.soilOutput.wba);
    OUTINC(sim.io, ctx, sums.period, sim.soilOutput.inc);
    if (key.swhea == 1) OUTTEP(sim.io, ctx, sim.soil.profile.numnod, extras.temperature, sim.soilOutput.tep);
    if (key.swvap == 1)
        OUTVAP(sim.io, ctx, profileColumns(sim, extras), ProfileBlock::OutputDay, sim.soilOutput.vap);
    if (key.swsolu == 1) {
        // Stands in when the solute part supplied no terms, so the file is still written.
        const SoluteBalanceValues none;
        OUTSBA(sim.io, ctx, extras.solute ? *extras.solute : none, sim.soilOutput.sba);
    }
    writeNetcdfOutputDay(sim, extras);
}

void writeSoilFinalBalance(Simulation& sim, const SoilOutputExtras& extras) {
    const RunState& r = sim.run;
    const soil::SoilProfile& p = sim.soil.profile;
    const soil::WaterBalanceSums& sums = sim.soil.task.balance;
    const BalancePeriodStart start{r.AGDAYNR, r.AGYEAR, r.key.SSDAY, r.key.SSYEAR};
    const DrainageLevels levels{r.key.swdra, sim.soil.task.NRLEVS};
    const SoluteBalanceValues none;
    // Three cases: a null pointer with solute transport off, the supplied terms with it on, and
    // the default terms when none were supplied. OUTBAL gets a pointer, so the default object has
    // to live until that call returns.
    const SoluteBalanceValues* solute = r.key.swsolu == 1 ? (extras.solute ? extras.solute : &none) : nullptr;
    OUTBAL(sim.io, soilOutputContext(sim), start, profileBottomDepth(p.numnod, p.dz, p.Z),
           profileWaterStatus(sim.soil.water, sums), sums.cumulative, levels, solute, sim.soilOutput.bal);
    finishNetcdfSubRun(sim);
}

void closeSoilOutput(Simulation& sim) {
    closeSoilOutputFiles(sim.io, sim.soilOutput);
    closeNetcdfOutput(sim);
}

}  // namespace orvan::output
