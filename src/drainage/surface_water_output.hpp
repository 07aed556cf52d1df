#pragma once
// Writers of the extended drainage (swdra = 2), on the output days of the sub-run:
//   OUTDRF ".drf"  drainage per level, the inflow into the reservoir, runoff and rapid drainage:
//                  a line of increments since the previous record and a line of cumulative values
//   OUTSWB ".swb"  level, storage and water balance of the secondary reservoir; with a controlled
//                  system (swsec = 2) also ".man", the weir management of each output day
// OUTSWB is also called once at the start of the sub-run, after the cumulative sums are zeroed:
// it creates its files with their headers and the initial state (or, when one set of files
// serves all sub-runs and they are open already, writes the starting line of the new sub-run).
// All amounts in cm, levels relative to the soil surface.
#include <array>

#include "datafile/io_state.hpp"
#include "model/surface_water_state.hpp"
#include "model/output_files.hpp"

namespace orvan {
class ErrorRegistry;
}

namespace orvan::drainage {

// The soil part's cumulative terms the writers print (cm), and the groundwater and ponding.
struct FieldDrainageSums {
    std::array<double, kMaxSurfaceLevels + 1> CQD{};  // drainage per level 1..5
    double CRUNO = 0.0;                               // surface runoff
    double CQDRAR = 0.0;                              // rapid drainage out of the cracks
    double GWL = 0.0;                                 // groundwater level (cm)
    double POND = 0.0;                                // ponding depth (cm)
};

void OUTDRF(datafile::IoState& io, const output::OutputContext& ctx, const SurfaceWaterSystem& system,
            int NRLEVS, const FieldDrainageSums& field, const SurfaceWaterReservoir& reservoir,
            SurfaceWaterOutput& files);

// Returns false when no management period holds the day (a fatal error is registered and nothing
// is written).
bool OUTSWB(datafile::IoState& io, const output::OutputContext& ctx, const SurfaceWaterSystem& system,
            const FieldDrainageSums& field, const SurfaceWaterReservoir& reservoir, SurfaceWaterOutput& files,
            ErrorRegistry& errors);

// ERR = WST + CQOUT - (initial storage + CQDRD + CRUNO + CQDRAR + CQSUPP): water the reservoir
// holds or let out beyond what came in (cm).
double surfaceWaterBalanceError(const FieldDrainageSums& field, const SurfaceWaterReservoir& reservoir);

}  // namespace orvan::drainage
