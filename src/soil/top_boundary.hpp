#pragma once
// Top boundary of the soil column: the daily limit of soil evaporation (REDUCEVA) and the
// flux- or head-controlled surface of every time step and solver iteration (BOCOTOP).
#include "core/error_registry.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

// Head of a soil surface in equilibrium with the atmosphere (cm).
inline constexpr double kHATM = -275000.0;

// REDUCEVA: maximum soil evaporation of the day (cm/d) from the potential PEVA (cm/d) and the
// day's net rainfall plus net irrigation P (cm/d). A reset happens when P > rsigni or when
// `newStateFirstDay` is set (first day of a run that starts a new soil state).
//   swredu 0: PEVA.
//   swredu 1: days since wetting T (1 on the reset day): min(PEVA, cofred (sqrt(T) - sqrt(T-1))).
//   swredu 2: cumulative potential Sp and actual Sa since the reset, b = cofred:
//     P < PEVA: Sp += PEVA - P; Sa' = Sp when Sp < b^2, else b sqrt(Sp); result P + Sa' - Sa.
//     else:     result PEVA; Sa = max(0, Sa - (P - PEVA)); Sp = Sa when Sa < b^2, else (Sa/b)^2.
double REDUCEVA(int swredu, double cofred, double rsigni, double PEVA, double P, bool newStateFirstDay,
                TopBoundaryState& top);

// Surface inputs of a time step.
struct TopBoundaryInput {
    double dt = 0.0, dtmin = 0.0;  // d
    double NETRAIN = 0.0;          // net rainfall rate of the step (cm/d)
    double IRRFLUX = 0.0;          // net irrigation rate (cm/d)
};

// BOCOTOP: the top boundary of the step. Potential flux
//   QTOP = EVAMAX - (NETRAIN + IRRFLUX)(1 - crack fraction) + correction - (POND - to cracks)/dt
// (the pond term only when POND > 1.0e-6 cm); limits qevmax = (H1 - HATM) Kav/DNODE1 - Kav,
// Kav = (K(HATM) + KC1)/2, and qinfmax = max(KSAT1, (POND - H1) KMEAN1/DNODE1 + KMEAN1),
// KMEAN1 = (KSAT1 + KC1)/2; the surface turns into a head (HSURF, KMEAN(1)) when the flux
// cannot pass or the profile cannot hold the water of the step. Sets RESTARTFLAG = 1 (the step
// is repeated with dtmin) on a sudden change from evaporation to strong infiltration on a dry
// surface, and when a saturated profile loses water with dt above dtmin. Returns false when a
// node function registered an error.
bool BOCOTOP(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, ErrorRegistry& errors,
             const TopBoundaryInput& in, int& RESTARTFLAG);

}  // namespace orvan::soil
