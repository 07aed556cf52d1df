/*
 * Spreads the flux of each drainage level over the compartments below the groundwater level.
 * DIVDRA sorts the active levels by spacing, scans the profile once for its saturated properties,
 * sums the flow weights from the narrowest level upward and then sets the zones from the widest
 * level downward. That last order is required, because each zone depends on the transmissivity
 * stored for the level before it. The two helpers translate between a depth and a transmissivity,
 * each walking the profile from the surface.
 */
#include "drainage/divdra.hpp"

#include <algorithm>
#include <cmath>

namespace orvan::drainage {

namespace {

constexpr double kActiveFlux = 1.0e-10;  // cm/d

// Transmissivity (cm2/d) of the zone from `top` down to `bottom` (depths, cm).
double zoneTransmissivity(const soil::SoilProfile& p, double top, double bottom) {
    double trans = 0.0, upper = 0.0;
    for (int i = 1; i <= p.numnod && upper < bottom; ++i) {
        const double lower = upper + p.dz[i];
        // Negative when the compartment lies wholly above `top`, hence the test that follows.
        const double inside = std::min(lower, bottom) - std::max(upper, top);
        if (inside > 0.0) trans += p.layerOf(i).KSAT * inside;
        upper = lower;
    }
    return trans;
}

// Depth (cm) at which the transmissivity summed downward from `top` reaches `required`;
// the profile bottom when it never does.
double depthOfTransmissivity(const soil::SoilProfile& p, double top, double required) {
    double sum = 0.0, upper = 0.0;
    for (int i = 1; i <= p.numnod; ++i) {
        const double lower = upper + p.dz[i];
        const double from = std::max(upper, top);
        if (lower > from) {
            const double kh = p.layerOf(i).KSAT;
            const double part = kh * (lower - from);
            // Interpolates inside the compartment: with top = 100, a compartment from 90 to 110,
            // KSAT = 10 and required = 50, the depth is 100 + 50 / 10 = 105. The test on kh
            // prevents 0 / 0 when nothing is required.
            if (sum + part >= required && kh > 0.0) return from + (required - sum) / kh;
            sum += part;
        }
        upper = lower;
    }
    return upper;
}

}  // namespace

void DIVDRA(const soil::SoilProfile& p, int NRLEVS, double GWL, const LevelValues& L,
            const LevelValues& QDRLEV, CompartmentFluxes& QDRA) {
    const int n = p.numnod;
    const int levels = std::clamp(NRLEVS, 0, kMaxLevels);
    // Clears every level before the early return below, so inactive levels keep no fluxes from an
    // earlier step.
    for (int l = 1; l <= kMaxLevels; ++l) std::fill(QDRA[l].begin() + 1, QDRA[l].begin() + n + 1, 0.0);

    // Active levels, in the order of the exchange sort by spacing, widest first.
    std::array<int, kMaxLevels + 1> order{};
    int active = 0;
    for (int l = 1; l <= levels; ++l)
        if (std::fabs(QDRLEV[l]) > kActiveFlux) order[++active] = l;
    if (active == 0) return;
    for (int a = 1; a < active; ++a)
        for (int b = a + 1; b <= active; ++b)
            if (L[order[a]] < L[order[b]]) std::swap(order[a], order[b]);

    // The saturated profile: its top DGWL, the compartment holding it, its transmissivity and
    // vertical resistance.
    const double DGWL = -std::min(GWL, 0.0);
    double PB = 0.0;
    int NGWL = 0;
    double TSAT = 0.0, RSAT = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double upper = PB;
        PB += p.dz[i];
        // Example: with DGWL = 95 a compartment from 90 to 100 has d = 5, and the one from 80 to
        // 90 has d = -5 and is skipped.
        const double d = PB - std::max(upper, DGWL);
        if (d > 0.0) {
            if (NGWL == 0) NGWL = i;
            const soil::SoilLayer& layer = p.layerOf(i);
            TSAT += layer.KSAT * d;
            RSAT += d / (layer.KSAT * layer.cofani);
        }
    }
    const double thickness = PB - DGWL;
    const int fallback = NGWL == 0 ? n : NGWL;
    const double ANIS = thickness > 0.0 ? std::sqrt((thickness / RSAT) / (TSAT / thickness)) : 0.0;

    std::array<double, kMaxLevels + 1> TRANS{}, CUMQL{};
    // Runs from the narrowest level, so the sum of the next narrower one is ready. Spacings 2000
    // and 500 with fluxes 0.1 and 0.2 give 300 and 100; the narrower level then needs a third of
    // the wider one's transmissivity.
    for (int a = active; a >= 1; --a) {
        const int k = order[a];
        CUMQL[k] = std::fabs(QDRLEV[k] * L[k]) + (a < active ? CUMQL[order[a + 1]] : 0.0);
    }
    for (int a = 1; a <= active; ++a) {
        const int k = order[a];
        // ANIS is not a number when the whole saturated zone has zero conductivity (0 / 0); the
        // profile bottom then serves as limit.
        const double zflow = std::isfinite(ANIS) ? std::min(DGWL + 0.25 * L[k] * ANIS, PB) : PB;
        double ZB = zflow;
        if (a >= 2) {
            const int j = order[a - 1];
            const double TREQ = CUMQL[j] > 0.0 ? TRANS[j] * CUMQL[k] / CUMQL[j] : 0.0;
            ZB = std::min(depthOfTransmissivity(p, DGWL, TREQ), zflow);
        }
        TRANS[k] = thickness > 0.0 ? zoneTransmissivity(p, DGWL, ZB) : 0.0;
        // The negated comparison also catches a value that is not a number.
        if (!(TRANS[k] > 0.0) || !std::isfinite(TRANS[k])) {
            QDRA[k][fallback] = QDRLEV[k];
            continue;
        }
        double upper = 0.0;
        for (int i = 1; i <= n && upper < ZB; ++i) {
            const double lower = upper + p.dz[i];
            const double inside = std::min(lower, ZB) - std::max(upper, DGWL);
            // TRANS sums the same overlaps, so the shares total 1: KSAT 10 and 30 over 10 cm each
            // split a flux of 0.2 into 0.05 and 0.15.
            if (inside > 0.0) QDRA[k][i] = QDRLEV[k] * p.layerOf(i).KSAT * inside / TRANS[k];
            upper = lower;
        }
    }
}

}  // namespace orvan::drainage
