#pragma once
// The surface-water system (swdra = 2) as the soil task routine runs it, taking its inputs from
// the simulation (key settings, clock, profile, soil water state and balance sums):
//
//   task 1  readSurfaceWater          RDDRE of the sub-run's drfil: the levels (NRLEVS, spacings),
//                                     the reservoir's starting state, rsro and WLS for time control
//           startSurfaceWaterOutput   after the cumulative sums are zeroed: the writers' previous
//                                     values cleared, and OUTSWB's files and initial state
//   task 2  surfaceWaterExchange      BOCODRE, when the profile holds groundwater
//           surfaceWaterStep          after the balance of an accepted step: the reservoir inflow
//                                     from the level fluxes as the bottom boundary left them, the
//                                     primary level of the next step, WLEVBAL or WBALLEV
//   task 3  surfaceWaterOutputDay     OUTDRF (swdrf = 1) and OUTSWB (swswb = 1)
//   task 4  closeSurfaceWaterOutput   the writers' files (sw1fil = 0)
//
// A sub-run starts the reservoir again from the file's wlact (or its given levels), also when it
// continues the soil state of the previous sub-run: the surface-water file describes the water
// system of that sub-run, its own starting level included.
namespace orvan {
class Simulation;
}

namespace orvan::drainage {

void readSurfaceWater(Simulation& sim);
void startSurfaceWaterOutput(Simulation& sim);
void surfaceWaterExchange(Simulation& sim);
void surfaceWaterStep(Simulation& sim);
void surfaceWaterOutputDay(Simulation& sim);
void resetSurfaceWaterOutput(Simulation& sim);
void closeSurfaceWaterOutput(Simulation& sim);

}  // namespace orvan::drainage
