#pragma once
// Sizing of the per-compartment arrays of the whole simulation for the column just read.
#include "model/simulation.hpp"

namespace orvan {

// Grows every per-compartment array of the simulation's states to numnod + 2 entries
// (compartments 1..numnod and interface numnod+1); arrays are never shrunk, so that a later
// sub-run with fewer compartments keeps its room.
void growNodeArrays(Simulation& sim, int numnod);

}  // namespace orvan
