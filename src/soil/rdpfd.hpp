#pragma once
// Reader of the profile data file: the solver settings, the discretisation of the column,
// the soil hydraulic file names, the soil composition and the optional soil processes.
#include <string>
#include <string_view>

#include "model/soil_profile.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::soil {

// The name of the profile data file: path and the file name of the key file, both without
// trailing blanks, followed by ".pfd".
std::string profileFileName(std::string_view path, std::string_view pfdfil);

// Reads the profile data file fileName into profile, every keyword in its order and under
// its condition, with the defaults of switched-off groups. Inconsistent combinations stop the
// run with their message (orvan::Stop): hysteresis with scaling, hysteresis with preferential
// flow, scaling with preferential flow; and, to keep the column sound, botcom values that are
// not strictly ascending or do not end at numnod, fewer fscale values than nscale, and equal
// pf1 and pf2 of a layer with preferential flow.
void RDPFD(Simulation& sim, const std::string& fileName, SoilProfile& profile);

}  // namespace orvan::soil
