#pragma once
// BOCODRE: the exchange of the saturated soil with each drainage level of the surface-water
// system in one time step (swdra = 2), against the water in the level's channel or its bottom:
//   DH = GWL - WLEV  (with the groundwater at the surface, GWL > -0.1 cm: max(GWL, POND) - WLEV)
//   open channel: QDRLEV = DH / (R + RX L / WETPER),  drain pipe: QDRLEV = DH / R
// with R, RX the drainage and entry resistances when DH > 0 and the infiltration and exit
// resistances otherwise, and WETPER = widthr + 2 sqrt(d^2 + (d / taludr)^2) for a water depth d.
// Infiltration does not grow once the groundwater lies below gwlinf. QDRLEV > 0 leaves the soil.
//
// Without surface water (swsrf = 1) the levels only drain. With a controlled secondary system
// (swsec = 2) the infiltration from the secondary levels is scaled down to what the storage and
// the supply the level balance grants can deliver in the step.
#include <array>

#include "model/surface_water_state.hpp"

namespace orvan {
class ErrorRegistry;
}

namespace orvan::drainage {

struct ExchangeInputs {
    double GWL = 0.0;     // groundwater level (cm)
    double POND = 0.0;    // ponding depth (cm)
    double pondmx = 0.0;  // ponding depth above which water runs off (cm)
    double dt = 0.0;      // length of the step (d)
    double T = 0.0;       // start of the step, d since the start of the agricultural year
};

// Computes QDRLEV[1..nrsrf] and QDRTOT, the flux into the secondary system (cm/d), from the
// state of the reservoir at the start of the step; records each level's wetted perimeter and
// exchange level in `reservoir`. A day outside the management periods, or a scaling that cannot
// be met, registers a fatal error and returns false.
bool BOCODRE(const SurfaceWaterSystem& system, const std::array<double, kMaxSurfaceLevels + 1>& L,
             const ExchangeInputs& in, SurfaceWaterReservoir& reservoir, ErrorRegistry& errors,
             std::array<double, kMaxSurfaceLevels + 1>& QDRLEV, double& QDRTOT);

}  // namespace orvan::drainage
