/*
 * Connects the surface-water routines to the simulation: it gathers their inputs from the clock,
 * the soil state and the balance sums, and puts the results back where other parts read them.
 * Reading comes first, then the start of the output, which expects cumulative sums that are
 * already zeroed. During a step the exchange uses the levels as they stand, and the reservoir is
 * updated afterwards from the drainage fluxes of that step. The output functions pass copies of
 * the soil's sums to the writers.
 */
#include "drainage/surface_water_task.hpp"

#include <algorithm>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "drainage/bocodre.hpp"
#include "drainage/rddre.hpp"
#include "drainage/surface_water_output.hpp"
#include "drainage/wlevbal.hpp"
#include "model/output_files.hpp"
#include "core/dates.hpp"
#include "model/simulation.hpp"

namespace orvan::drainage {

namespace {

FieldDrainageSums fieldSums(const Simulation& sim) {
    const soil::CumulativeWaterSums& c = sim.soil.task.balance.cumulative;
    // The totals are copied, so the result does not follow later changes of the simulation and has
    // to be built anew for each output call.
    FieldDrainageSums f;
    for (int l = 1; l <= kMaxSurfaceLevels; ++l)
        f.CQD[static_cast<std::size_t>(l)] = c.drainagePerLevel[static_cast<std::size_t>(l)];
    f.CRUNO = c.runoff;
    f.CQDRAR = c.rapidDrainage;
    f.GWL = sim.soil.water.GWL;
    f.POND = sim.soil.water.POND;
    return f;
}

bool hasReservoir(const Simulation& sim) {
    return sim.drainage.surface.swsrf >= kSecondaryOnly;
}

}  // namespace

void readSurfaceWater(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    // Keeps the index into drfil within 1 and the number of sub-run slots, whatever IRUN holds.
    const int irun = std::clamp(sim.run.IRUN, 1, sim.run.subRunSlots());
    // A day number of 0 or less is replaced by 1, so the agricultural year starts from a valid
    // day.
    const datafile::AgriculturalYear year{sim.run.AGDAYNR > 0 ? sim.run.AGDAYNR : 1, sim.run.AGYEAR,
                                          key.fmay};
    DrainageState& d = sim.drainage;
    RDDRE(sim, surfaceWaterFileName(key.path, key.drfil[static_cast<std::size_t>(irun)]), year, sim.run.T,
          sim.soil.profile, d.surface, d.reservoir, d.L);
    // Takes the number of levels just read; OUTDRF later prints it in its header.
    sim.soil.task.NRLEVS = d.surface.nrsrf;
    d.QDRTOT = 0.0;
    // The clock gets the starting level here, and surfaceWaterStep refreshes it after each
    // reservoir step.
    sim.run.clockIn.rsro = d.surface.rsro;
    sim.run.clockIn.WLS = d.reservoir.WLS;
}

void startSurfaceWaterOutput(Simulation& sim) {
    DrainageState& d = sim.drainage;
    // The cumulative sums start again from 0: so do the values the increments are taken from.
    d.surfaceOutput.drfPrevious.fill(0.0);
    // Both arrays are cleared before the early returns below, because OUTDRF uses its own also
    // when no balance file is asked for.
    d.surfaceOutput.swbPrevious.fill(0.0);
    if (sim.run.key.swswb != 1 || sim.errors.GETERRORSTATUS() != 0) return;
    if (!hasReservoir(sim)) {
        datafile::MESSWRT(sim.io, "surface water",
                          "swswb = 1, but the surface-water file has no surface-water system (swsrf = 1): "
                          "no .swb file is written");
        return;
    }
    OUTSWB(sim.io, output::soilOutputContext(sim), d.surface, fieldSums(sim), d.reservoir, d.surfaceOutput,
           sim.errors);
}

void surfaceWaterExchange(Simulation& sim) {
    soil::SoilWaterState& w = sim.soil.water;
    DrainageState& d = sim.drainage;
    const ExchangeInputs in{w.GWL, w.POND, sim.soil.profile.pondmx, sim.run.DT, sim.run.T};
    // surfaceWaterStep sets QDRTOT to 0 and sums it again, so the reservoir does not take its
    // inflow from the value left here.
    BOCODRE(d.surface, d.L, in, d.reservoir, sim.errors, w.QDRLEV, d.QDRTOT);
}

void surfaceWaterStep(Simulation& sim) {
    DrainageState& d = sim.drainage;
    const SurfaceWaterSystem& sys = d.surface;
    const soil::SoilWaterState& w = sim.soil.water;
    // The inflow of the step is what the secondary levels drained after the bottom boundary
    // limited the fluxes of the saturated zone (0 when the profile held no groundwater).
    d.QDRTOT = 0.0;
    if (!hasReservoir(sim)) return;
    // Primary levels come first in the numbering and stay out of the sum: with NRPRI 1 and nrsrf
    // 3, levels 2 and 3 are added.
    for (int i = sys.NRPRI + 1; i <= sys.nrsrf; ++i) d.QDRTOT += w.QDRLEV[static_cast<std::size_t>(i)];

    const RunState& run = sim.run;
    SurfaceWaterReservoir& res = d.reservoir;
    // The primary level is read for the end of the step, on a time axis one day ahead of T: T = 10
    // and DT = 0.25 look up 11.25.
    if (sys.swsrf == kPrimaryAndSecondary)
        res.WLPRI = AFGEN(sys.WLPTAB, static_cast<int>(sys.WLPTAB.size()), run.T + run.DT + 1.0);
    ReservoirStepInputs in;
    in.T = run.T;
    in.dt = run.DT;
    in.QDRTOT = d.QDRTOT;
    // Bypass flow enters the balances as a rate (cm/d), runoff as the amount of the whole step
    // (cm), so only the first is multiplied by dt.
    in.QBYPASS = sim.soil.task.cracks.bypassFlow;
    in.RUNOFF = sim.soil.task.balance.runoffStep;
    in.GWL = w.GWL;
    in.DAYNR = run.DAYNR;
    in.IYEAR = run.IYEAR;
    // With swsec = 2 the level follows from the water balance and the weir; otherwise the level is
    // prescribed and supply or outflow follows from it.
    if (sys.swsec == 2)
        WLEVBAL(sys, in, sim.soil.profile, w, res, sim.errors);
    else
        WBALLEV(sys, in, res, sim.errors);
    sim.run.clockIn.WLS = res.WLS;
}

void surfaceWaterOutputDay(Simulation& sim) {
    const KeySettings& key = sim.run.key;
    DrainageState& d = sim.drainage;
    const output::OutputContext ctx = output::soilOutputContext(sim);
    const FieldDrainageSums field = fieldSums(sim);
    if (key.swdrf == 1)
        OUTDRF(sim.io, ctx, d.surface, sim.soil.task.NRLEVS, field, d.reservoir, d.surfaceOutput);
    if (key.swswb == 1 && hasReservoir(sim))
        OUTSWB(sim.io, ctx, d.surface, field, d.reservoir, d.surfaceOutput, sim.errors);
}

void resetSurfaceWaterOutput(Simulation& sim) {
    SurfaceWaterOutput& out = sim.drainage.surfaceOutput;
    // Forgets the file states without closing a unit; closeSurfaceWaterOutput closes them before
    // it calls this.
    out.drf = out.swb = out.man = output::OutputFileState{};
}

void closeSurfaceWaterOutput(Simulation& sim) {
    SurfaceWaterOutput& out = sim.drainage.surfaceOutput;
    for (output::OutputFileState* f : {&out.drf, &out.swb, &out.man})
        if (f->opened && f->unit != 0) datafile::closeUnit(sim.io, f->unit);
    resetSurfaceWaterOutput(sim);
}

}  // namespace orvan::drainage
