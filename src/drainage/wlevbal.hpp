#pragma once
// The level balance of the secondary surface-water system, once per accepted soil step:
//
//   WLEVBAL  controlled system (swsec = 2): the target of the weir (the crest of a fixed weir,
//            or the phase of an automatic weir chosen on its adjustment days by the groundwater
//            level, the air volume of the profile and the head at hdepth), then the new storage
//            from the balance of the step,
//              WST(new) = WST + (QDRTOT + QBYPASS + QSUPP - QOUT) dt + RUNOFF,
//            with supply up to wscap while the level lies below the target minus wldip, and
//            outflow over the weir (Q = alphaw (h - hbweir)^betaw, or the q-h table) above it;
//   WBALLEV  given levels (swsec = 1): the new level from the series, supply or outflow from the
//            same balance.
//
// An automatic weir revises its target in the first step of the sub-run and once on every day
// whose index (T + 1) is a multiple of intwl; a falling target moves at most dropr intwl per
// adjustment. Both routines add the step to CQDRD, CQSUPP and CQOUT.
#include "model/surface_water_state.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_water_state.hpp"

namespace orvan {
class ErrorRegistry;
}

namespace orvan::drainage {

struct ReservoirStepInputs {
    double T = 0.0;        // start of the step, d since the start of the agricultural year
    double dt = 0.0;       // length of the step (d)
    double QDRTOT = 0.0;   // drainage of the secondary levels into the reservoir (cm/d)
    double QBYPASS = 0.0;  // rapid drainage out of the cracks (cm/d)
    double RUNOFF = 0.0;   // runoff of the step (cm)
    double GWL = 0.0;      // groundwater level (cm)
    int DAYNR = 1;         // the current day, for the date of the oscillation warning
    int IYEAR = 2000;
};

// Returns false when a fatal error was registered (the reservoir is then left as it was found
// by the failing check).
bool WLEVBAL(const SurfaceWaterSystem& system, const ReservoirStepInputs& in,
             const soil::SoilProfile& profile, const soil::SoilWaterState& water,
             SurfaceWaterReservoir& reservoir, ErrorRegistry& errors);
bool WBALLEV(const SurfaceWaterSystem& system, const ReservoirStepInputs& in,
             SurfaceWaterReservoir& reservoir, ErrorRegistry& errors);

}  // namespace orvan::drainage
