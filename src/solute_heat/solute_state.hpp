#pragma once
// The solute part's state owned by the simulation: the concentrations that root water
// extraction (salinity stress) and the output files read.
#include <vector>

#include "soil/soil_profile.hpp"

namespace orvan::solute_heat {

struct SoluteState {
    bool active = false;  // true while solute transport is simulated (swsolu = 1)
    // Solute concentration in the soil water per compartment 1..numnod (mg/cm3); 0 without
    // solute transport.
    std::vector<double> CML = std::vector<double>(soil::kNodeArraySize, 0.0);
};

}  // namespace orvan::solute_heat
