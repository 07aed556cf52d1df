/*
 * Gives the states that hold per-compartment values one common array size, so that the same
 * compartment index fits them all.
 */
#include "run/node_arrays.hpp"

#include <algorithm>
#include <cstddef>

namespace orvan {

void growNodeArrays(Simulation& sim, int numnod) {
    // The clamp comes before the cast, because a negative count would become a huge unsigned size.
    // With numnod = 10 the size is 12, so index 11 is valid.
    const std::size_t size = static_cast<std::size_t>(std::max(numnod, 0)) + 2;
    sim.soil.profile.growNodeArrays(size);
    sim.soil.water.growNodeArrays(size);
    sim.soil.task.solver.growNodeArrays(size);
    sim.soil.task.balance.cumulative.growNodeArrays(size);
    sim.soil.task.balance.period.growNodeArrays(size);
    sim.externalOutput.sums.growNodeArrays(size);
    sim.externalOutput.seen.growNodeArrays(size);
    sim.heat.growNodeArrays(size);
    sim.solute.growNodeArrays(size);
}

}  // namespace orvan
