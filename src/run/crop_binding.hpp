#pragma once
// Where the present crop meets the weather and the soil: the crop parameters the weather part
// takes, and root water extraction of a time step from the crop's rooting depth and stress
// parameters, the day's potential transpiration and the soil water (and solute) state.
#include "model/meteo_state.hpp"

namespace orvan {

class Simulation;

// The canopy parameters of the present crop while a crop is present; the bare-soil defaults
// otherwise.
weather::CropWeatherParameters cropWeatherParameters(const Simulation& sim);

// ROOTEX with the present crop: rooting depth ZROOT (-RD, 0 on bare soil), the day's TRPOT as
// rate and demand, the concentrations of the solute part when solute transport is on. A root
// zone below the profile bottom is logged once per crop.
void rootExtraction(Simulation& sim);

}  // namespace orvan
