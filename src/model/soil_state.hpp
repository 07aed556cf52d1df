#pragma once
// The state of the soil subsystem owned by the simulation: the column description read from
// the profile and soil hydraulic files, and the dynamic water state of the column.
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"

namespace orvan::soil {

struct SoilState {
    SoilProfile profile;
    SoilWaterState water;
    SoilTaskState task;  // the soil task routine: boundaries, solver, balance sums
};

}  // namespace orvan::soil
