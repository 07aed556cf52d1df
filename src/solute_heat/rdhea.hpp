#pragma once
// Reader of the heat data file (".hea") and the check of the soil composition that the
// thermal properties are computed from.
#include <string>
#include <string_view>

#include "model/soil_profile.hpp"
#include "model/heat_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::solute_heat {

// The name of the heat data file: path and project, both without trailing blanks, and ".hea".
std::string heatFileName(std::string_view path, std::string_view project);

// RDHEA: reads swshf and, for the analytical method (1), tampli, tmean, ddamp and timref, for the
// numerical method (2), tempi with exactly numnod values. Reading errors stop the run in the
// data-file library; a damping depth of 0 with the analytical method stops the run with a message
// naming the file and the keyword (the wave would be undefined at every depth).
void RDHEA(Simulation& sim, const std::string& fileName, int numnod, HeatSettings& settings);

// A log warning for every layer whose sand, silt and clay fractions do not add up to 1 within
// 0.01, naming the profile data file and the layer; the solid volume fractions of the heat
// capacity and conductivity follow from these mass fractions.
void warnSolidFractions(Simulation& sim, const soil::SoilProfile& profile, const std::string& profileFile);

}  // namespace orvan::solute_heat
