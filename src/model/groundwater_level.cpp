/*
 * Finds the water table by scanning heads upward from the profile bottom, with the given level as
 * fallback.
 */
#include "model/groundwater_level.hpp"

#include "core/dates.hpp"

namespace orvan::soil {

double tableValue(const std::vector<double>& table, double x) {
    if (table.empty()) return 0.0;
    return AFGEN(table, static_cast<int>(table.size()), x);
}

double givenLevelAt(const BottomBoundary& b, double x) {
    return b.coupled.level ? *b.coupled.level : tableValue(b.gwlTable, x);
}

double groundwaterLevelOfHeads(const SoilProfile& p, const SoilWaterState& s, const BottomBoundary& b,
                               double t, int& saturatedIndex) {
    const int n = p.numnod;
    const auto& H = s.H;
    const auto& Z = p.Z;
    double gwl = kNoGroundwater;
    saturatedIndex = n + 1;
    // A saturated zone perched above an unsaturated bottom compartment yields no level.
    if (H[n] >= 0.0) {
        bool found = false;
        for (int i = n - 1; i >= 1; --i) {
            if (H[i] < 0.0) {
                // H[i] < 0 <= H[i + 1] keeps the divisor positive. With Z -95 and -105, dz 10 and
                // heads -4 and 6: -105 + 6/10 * 10 = -99.
                gwl = Z[i + 1] + H[i + 1] / (H[i + 1] - H[i]) * (p.dz[i] + p.dz[i + 1]) / 2.0;
                saturatedIndex = i;
                found = true;
                break;
            }
        }
        if (!found) {
            gwl = s.POND >= 1.0e-8 ? s.POND : Z[1] + H[1];
            saturatedIndex = 1;
        }
    }
    // The no-groundwater marker 999 passes this test.
    if (b.swbotb == 1 && gwl > 998.0) gwl = givenLevelAt(b, t + 1.0);
    return gwl;
}

}  // namespace orvan::soil
