#pragma once
// Reader of the soil hydraulic file of one layer: Mualem-Van Genuchten parameters or a table
// of water contents, heads and conductivities.
#include <string>
#include <string_view>

#include "model/soil_profile.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::soil {

// The name of a layer's soil hydraulic file: path and solfil, both without trailing blanks,
// followed by ".sol".
std::string soilFileName(std::string_view path, std::string_view solfil);

// Reads the soil hydraulic file of layer lay (named by profile.layers[lay].solfil under path)
// for run number run (1-based; with scaling of this layer the run's fscale applies) and builds
// the layer's hydraulic description. Uses swhyst, swmobi, swscal, isclay and fscale of the
// profile. Stops the run (orvan::Stop) with its message for a table layer with hysteresis or
// with preferential flow, a table whose lowest head is above -990000 cm or whose highest head
// is below -1.0e-6 cm, heads that do not rise strictly from row to row, tabulated water
// contents not in steps of 0.01 or outside 0.01..0.97, and n not above 1.
void RDSOL(Simulation& sim, SoilProfile& profile, std::string_view path, int lay, int run);

}  // namespace orvan::soil
