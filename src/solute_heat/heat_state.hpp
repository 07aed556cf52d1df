#pragma once
// The soil heat part's state owned by the simulation: the soil temperatures that solute
// transport (temperature factor of decomposition) and the output files read.
#include <vector>

#include "soil/soil_profile.hpp"

namespace orvan::solute_heat {

// Soil temperature written where soil heat is not simulated (degrees C).
inline constexpr double kNoTemperature = -99.9;

struct HeatState {
    bool active = false;  // true while soil heat is simulated (swhea = 1)
    // Soil temperature per compartment 1..numnod (degrees C); kNoTemperature without heat flow.
    std::vector<double> TSOIL = std::vector<double>(soil::kNodeArraySize, kNoTemperature);
};

}  // namespace orvan::solute_heat
