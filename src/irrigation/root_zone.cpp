/*
 * Finds the compartment that holds a depth and sums the water of the root zone down to the rooting
 * depth. rootZoneWater takes its lower end from locateDepth, so both follow the same rule at
 * compartment boundaries.
 */
#include "irrigation/root_zone.hpp"

#include <algorithm>

#include "model/hydraulics.hpp"

namespace orvan::irrigation {

namespace {

constexpr double kDepthTolerance = 1.0e-6;     // cm
constexpr double kFieldCapacityHead = -100.0;  // cm

}  // namespace

// With three compartments of 10 cm, z = -25 gives node 3 and fraction (-20 + 25) / 10 = 0.5. The
// tolerance keeps a depth on a boundary, such as -20, in the upper compartment despite rounding.
DepthLocation locateDepth(const soil::SoilProfile& p, double z) {
    double top = 0.0;
    for (int i = 1; i <= p.numnod; ++i) {
        const double bottom = top - p.dz[i];
        if (bottom <= z + kDepthTolerance) return {i, std::clamp((top - z) / p.dz[i], 0.0, 1.0), false};
        top = bottom;
    }
    return {std::max(p.numnod, 1), 1.0, true};
}

RootZoneWater rootZoneWater(const soil::SoilProfile& p, const soil::SoilWaterState& s, double ZROOT,
                            double hlim3l, double hlim3h, double hlim4) {
    const DepthLocation root = locateDepth(p, ZROOT);
    const double H3 = 0.5 * (hlim3l + hlim3h);
    RootZoneWater w;
    // The second condition matters for a profile without compartments, where locateDepth still
    // returns node 1.
    for (int i = 1; i <= root.node && i <= p.numnod; ++i) {
        const double thickness = i == root.node ? root.fraction * p.dz[i] : p.dz[i];
        const double fc = soil::THENODE(p, s, i, kFieldCapacityHead);
        const double wilting = soil::THENODE(p, s, i, hlim4);
        const double actual = soil::THENODE(p, s, i, s.H[i]);
        w.AWFC += (fc - wilting) * thickness;
        w.AWH3 += (soil::THENODE(p, s, i, H3) - wilting) * thickness;
        w.AWACT += (actual - wilting) * thickness;
        w.DEFFC += (fc - actual) * thickness;
    }
    return w;
}

}  // namespace orvan::irrigation
