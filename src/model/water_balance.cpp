/*
 * Restarts the sub-run and output-period water sums in place, keeping the per-compartment arrays
 * at the size they have grown to.
 */
#include "model/water_balance.hpp"

#include <algorithm>

namespace orvan::soil {

void ZEROCUMU(CumulativeWaterSums& sums) {
    // Moved out first, since assigning a fresh struct below would replace the grown array with one
    // of the initial size.
    std::vector<double> perCompartment = std::move(sums.drainagePerCompartment);
    std::fill(perCompartment.begin(), perCompartment.end(), 0.0);
    sums = CumulativeWaterSums{};
    sums.drainagePerCompartment = std::move(perCompartment);
    growNodeArray(sums.drainagePerCompartment, kInitialNodeArraySize);  // kept as grown for the column
}

void ZEROINTR(int numnod, PeriodWaterSums& sums) {
    sums.rainGross = sums.rainNet = sums.irrigationGross = sums.irrigationNet = 0.0;
    sums.interception = sums.runoff = 0.0;
    sums.transpirationPotential = sums.transpirationActual = 0.0;
    sums.evaporationPotential = sums.evaporationActual = 0.0;
    sums.drainageTotal = sums.rapidDrainage = sums.bottomFlux = 0.0;
    sums.days = 0;
    const int n = std::clamp(numnod, 0, kMaxNodes);
    // The end is exclusive: numnod = 3 clears elements 0..4, 4 being the profile bottom, so the
    // array must already hold n + 2 entries.
    std::fill(sums.interfaceFlux.begin(), sums.interfaceFlux.begin() + n + 2, 0.0);
    std::fill(sums.rootExtraction.begin(), sums.rootExtraction.begin() + n + 1, 0.0);
    for (auto& level : sums.drainage) std::fill(level.begin(), level.begin() + n + 1, 0.0);
}

}  // namespace orvan::soil
