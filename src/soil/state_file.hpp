#pragma once
// The saved state of a run, for a later run to start from (profile file: swinco = 3, inifil).
//
// With key-file switch swstate = 1 every sub-run writes, at its end, outfil + ".state": the
// compartments (numnod, dz), and in full precision everything the soil column and its processes
// carry from one day to the next: heads, water contents and the branch parameters of every
// compartment, conductivities, the pond, the groundwater level and the levels it remembers, the
// soil evaporation reduction, the crack terms, the solver's conductivity slopes, and with soil
// heat the temperatures, with solute transport the concentrations and amounts. A run starting
// from it continues as the next sub-run of the run that wrote it would. A crop growing at the
// end is not carried (the file says so); the new run follows its own crop calendar.
//
// A restart may also read "hfinal.dat" (the heads only, to its printed precision): the other
// state then starts as with given heads (swinco = 1).
#include <string>
#include <utility>
#include <vector>

namespace orvan {

class Simulation;

struct SavedState {
    std::string fileName;
    bool full = false;          // a state file; false: the heads of "hfinal.dat"
    std::vector<double> heads;  // H(1..numnod), entry 0 unused
    // The records of a state file: name and values, in file order.
    std::vector<std::pair<std::string, std::vector<double>>> records;
};

// Reads the saved state path + inifil and checks it against the profile: the number of
// compartments (and, for a state file, their thicknesses). Stops with a message naming the
// file and the mismatch.
SavedState readSavedState(Simulation& sim, const std::string& fileName);

// Puts the saved soil water state and the soil task's carried state into the new state; for
// the state file of a run with soil heat or solute transport also the temperatures and the
// solute state (each only when the new run simulates it; a state file without it stops). The
// solute balance is then started again from the restored amounts by the caller.
void restoreSoilState(Simulation& sim, const SavedState& saved);
void restoreTemperatures(Simulation& sim, const SavedState& saved);
void restoreSolutes(Simulation& sim, const SavedState& saved);

// Writes the state at the end of the sub-run to `fileName`.
void writeSavedState(Simulation& sim, const std::string& fileName);

// path + outfil(IRUN) + ".state"
std::string stateFileName(const Simulation& sim);

}  // namespace orvan
