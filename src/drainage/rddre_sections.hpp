#pragma once
// The sections of the surface-water file that describe the management of a controlled
// secondary system, read by RDDRE after the period table.
#include <string>
#include <string_view>
#include <vector>

#include "model/surface_water_state.hpp"
#include "model/soil_profile.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::drainage {

// The active file and what the checks need to stop with their messages.
struct SurfaceFileReader {
    Simulation& sim;
    int unit;
    const std::string& fileName;

    // A failed check: the lines go to the log and the screen, then the fault located at `keyword`
    // (element > 0: that value of its list), and the run stops; a check that collects faults
    // records it and the reader reads on.
    void fault(const std::vector<std::string>& lines, std::string_view keyword, std::string_view problem,
               std::string_view remedy, int element = 0) const;
    // The same for a fault that what is read next depends on: the run stops also in a check.
    [[noreturn]] void stop(const std::vector<std::string>& lines, std::string_view keyword,
                           std::string_view problem, std::string_view remedy) const;
};

// swqhr = 1: the area of the subcatchment and the weir of every period.
void readWeirFormula(const SurfaceFileReader& r, SurfaceWaterSystem& sys);
// swqhr = 2: the q-h table of every period, and its crest.
void readQhTables(const SurfaceFileReader& r, SurfaceWaterSystem& sys);
// At least one automatic weir: dropr and hdepth of every period, the phases of the automatic ones.
void readAutomaticWeirs(const SurfaceFileReader& r, const soil::SoilProfile& profile,
                        SurfaceWaterSystem& sys);

}  // namespace orvan::drainage
