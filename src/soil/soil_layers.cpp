/*
 * Derives the hydraulic quantities of one soil layer, either in closed form from its parameters or
 * as a table indexed by 100 times the water content. The function route overwrites some of its
 * inputs with derived values. The table route checks its columns before and while it fills the
 * rows, and stops at the first check that fails.
 */
#include "soil/soil_layers.hpp"

#include <algorithm>
#include <cmath>

namespace orvan::soil {

namespace {
constexpr double kStepTolerance = 1.0e-5;  // cm3/cm3
// Adding 0.5 before the cut rounds to the nearest row, so 0.43 gives row 43 even if the product
// comes out as 42.9999.
int nearestRow(double theta) {
    return static_cast<int>(100.0 * theta + 0.5);
}
}  // namespace

void deriveFunctionLayer(SoilLayer& L, bool scaled, double f) {
    auto& c = L.cofgen;
    const double n = c[6];
    const double m = 1.0 - 1.0 / n;
    c[7] = m;
    // Overwrites the exponent, so a second call on the same layer would transform it twice. With l
    // = 0.5 and n = 2, m is 0.5 and c[5] becomes 1.25; 1.25 / 0.5 - 2 below gives l back.
    c[5] = (c[5] + 2.0) * m;
    if (scaled) {
        c[3] *= f * f;
        c[4] *= f;
    }
    L.THSAT = c[2];
    L.KSAT = c[3];
    L.vg.n = n;
    L.vg.m = m;
    L.vg.l = c[5] / m - 2.0;
    L.vg.invN = 1.0 / n;
    L.vg.invM = 1.0 / m;
    L.vg.nm = n * m;
    L.vgTable.reset(n, m);
    const double t = 1.0 - std::pow(1.0 - std::pow(0.99, L.vg.invM), m);
    L.K99 = L.KSAT * std::pow(0.99, L.vg.l) * t * t;
}

TableCheck deriveTableLayer(SoilLayer& L, std::span<const double> thetb, std::span<const double> hbuf,
                            std::span<const double> kbuf) {
    const int count = static_cast<int>(thetb.size());
    // No rows (a reading that failed in a check that reads on past faults): outside the rows.
    if (count < 1 || hbuf.size() < thetb.size() || kbuf.size() < thetb.size())
        return TableCheck::kOutsideRows;
    for (int j = 1; j < count; ++j)
        if (std::fabs(thetb[j] - thetb[j - 1] - 0.01) > kStepTolerance) return TableCheck::kNotInSteps;
    const int lo = nearestRow(thetb.front());
    const int hi = nearestRow(thetb.back());
    if (lo < 1 || hi > kTableRows - 2) return TableCheck::kOutsideRows;

    L.HTAB.fill(0.0);
    L.KTAB.fill(0.0);
    L.HMID.fill(0.0);
    L.CTAB.fill(0.0);
    L.ITLO = lo;
    L.ITHI = hi;
    L.THSAT = thetb.back();
    L.KSAT = kbuf[count - 1];
    // Deviations within the tolerance can add up over many steps and shift the rounded end row, so
    // the entry count also limits the copy.
    const int rows = std::min(hi - lo + 1, count);
    for (int j = 1; j <= rows; ++j) {
        L.HTAB[lo + j - 1] = hbuf[j - 1];
        L.KTAB[lo + j - 1] = kbuf[j - 1];
    }
    if (L.HTAB[lo] > -990000.0) return TableCheck::kLowestHead;
    if (L.HTAB[hi] < -1.0e-6) return TableCheck::kHighestHead;
    // The negated comparison also rejects a NaN head.
    for (int k = lo; k < hi; ++k)
        if (!(L.HTAB[k + 1] > L.HTAB[k])) return TableCheck::kHeadsNotAscending;
    for (int k = lo; k < hi; ++k) {
        L.HMID[k] = 0.5 * (L.HTAB[k] + L.HTAB[k + 1]);
        L.CTAB[k] = 0.01 / (L.HTAB[k + 1] - L.HTAB[k]);
    }
    L.HMID[hi] = 0.0;
    L.CTAB[hi] = L.CTAB[hi - 1];
    L.HTAB[hi + 1] = -L.HTAB[hi - 1];
    L.HTAB[hi + 2] = -L.HTAB[hi - 2];
    L.KTAB[hi + 1] = L.KTAB[hi];
    L.KTAB[hi + 2] = L.KTAB[hi];
    return TableCheck::kOk;
}

}  // namespace orvan::soil
