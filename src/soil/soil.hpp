#pragma once
// SOIL: the task routine of the soil column.
//
//   task 1  initialise the sub-run: read the bottom boundary file always and, for a new soil
//           state (first sub-run, or runs that do not continue one another), the soil hydraulic
//           files of every layer and the initial state; zero the balance sums.
//   task 2  one time step of length sim.run.DT from sim.run.T.
//   task 3  end of day: daily sums, output of output days, period sums.
//   task 4  end of sub-run: final balance, "hfinal.dat", closing of output files.
//
// What SOIL reads besides its own state (sim.soil):
//   sim.soil.profile            the profile data (RDPFD, before the run loop)
//   sim.soil.task.forcing       the day's forcing (filled by the caller every day, DayForcing)
//   sim.run.key                 path, bbcfil(IRUN), sw1fil, FLCONSEC, swdra, swsolu, swhea
//                               and the net rain rate of the step (NETRAIN, every step)
//   sim.run                     IRUN, T, DT, FLDAYSTART, FLOUTPUT, DTMINFLAG, AGDAYNR, AGYEAR,
//                               ESDAY, ESYEAR, clockIn.WLS/rsro
// What it writes for time control: sim.run.REDOFLAG, RESTARTFLAG, ITERNO (and QTOP, POND in
// sim.soil.water); for the crop: sim.run.TRACT (actual transpiration of the day so far).
//
// The processes that later parts of the model add (drainage, cracks, root extraction, soil
// heat, solute transport, surface water, output files) are reached through SoilProcesses,
// whose defaults are the switched-off processes (zero fluxes, no files).
#include <string>

#include "model/soil_processes.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::soil {

// The soil task routine with the given processes.
void SOIL(int task, Simulation& sim, SoilProcesses& processes);
// The soil task routine with every later process switched off.
void SOIL(int task, Simulation& sim);

// FLUXES: after an accepted step, the bottom flux of the head and seepage options from the
// balance of the profile, QBOT = QTOP + root extraction + drainage - crack inflow + dS/dt, the
// interface fluxes from the bottom upward,
//   QFLUX(i) = QFLUX(i+1) - (THETA(i) - THPREV(i) + DTHIMM(i)) dz(i)/dt - QROOT(i) - QDRA(., i) + QCRIN(i),
// and the evaporation from ponded water as the residual of the surface balance.
void FLUXES(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, double dt, double NETRAIN,
            double IRRFLUX);

// Settings of the balance that INTEGRAL needs besides the profile.
struct BalanceSettings {
    int swdra = 0;
    double WLS = 0.0;   // surface-water level (cm), swdra = 2
    double rsro = 0.0;  // runoff resistance (d), swdra = 2
};

// INTEGRAL: ponding, runoff (without the surface-water system: the pond above pondmx whenever
// no crack is open at the surface in the step), the daily, period and cumulative sums and the water balance
// error (with swbalance = 1 moved into the ponding and turned into a correction rate of the top flux for the
// rest of the day, -error/(trunc(t + 1) - t) cm/d) after an accepted step from t to t + dt. The error counts
// the water in the cracks: inflows - outflows + storage, pond and crack storage at the start of the sub-run -
// storage - POND - crack storage.
void INTEGRAL(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task,
              const BalanceSettings& settings, double t, double dt, double NETRAIN);

// The final-state file: the heads H(1..numnod) in records of 10 values, each F11.3.
void writeFinalHeads(Simulation& sim, const std::string& fileName);

}  // namespace orvan::soil
