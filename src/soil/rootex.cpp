#include "soil/rootex.hpp"

#include <algorithm>
#include <cmath>

#include "core/dates.hpp"
#include "model/hydraulics.hpp"

namespace orvan::soil {

namespace {

constexpr double kNoRoots = 0.001;                          // cm: shallower roots take no water
constexpr double kDepthTolerance = 1.0e-6;                  // cm: a compartment bottom this close reaches RD
constexpr int kUniformMaxCompartments = 7;                  // a root zone of more compartments uses rdctb
constexpr double kEcPerConcentration = 1.4919999837875366;  // 1.492, EC per mg/cm3

}  // namespace

double dryThreshold(double demand, const RootUptakeParameters& c) {
    if (demand >= c.adcrh) return c.hlim3h;
    if (demand < c.adcrl) return c.hlim3l;
    return c.hlim3h + (c.hlim3l - c.hlim3h) * (c.adcrh - demand) / (c.adcrh - c.adcrl);
}

double waterStressFactor(double h, double hlim1, double hlim2, double hlim3, double hlim4) {
    double a = 1.0;
    if (hlim2 < h && h <= hlim1) a = (hlim1 - h) / (hlim1 - hlim2);
    if (hlim4 <= h && h <= hlim3) a = (hlim4 - h) / (hlim4 - hlim3);
    if (h > hlim1 || h < hlim4) a = 0.0;
    return a;
}

double salinityFactor(double EC, double ecmax, double ecslop) {
    if (EC < ecmax) return 1.0;
    return std::max(0.0, (100.0 - (EC - ecmax) * ecslop) / 100.0);
}

RootZone ROOTEX(const SoilProfile& p, SoilWaterState& s, const RootExtractionInput& in) {
    const int n = p.numnod;
    std::fill(s.QROOT.begin() + 1, s.QROOT.begin() + n + 1, 0.0);
    s.QROSUM = 0.0;
    RootZone zone;
    const double RD = -in.ZROOT;
    if (RD < kNoRoots) return zone;

    // Root-zone bottom compartment; a root zone deeper than the profile ends at its bottom.
    double depth = 0.0;
    for (int i = 1; i <= n; ++i) {
        depth += p.dz[i];
        if (depth >= RD - kDepthTolerance) {
            zone.bottom = i;
            break;
        }
    }
    zone.profileDepth = depth;
    double rd = RD;
    if (zone.bottom == 0) {
        zone.bottom = n;
        zone.belowProfile = true;
        rd = depth;
    }
    const int nr = zone.bottom;

    // Potential uptake per compartment.
    const RootUptakeParameters& c = in.crop;
    const bool byDensity = nr > kUniformMaxCompartments || RD >= c.RDMAX;
    const int tableSize = static_cast<int>(c.rdctb.size());
    const double rate = in.TRPOT / rd;
    double potential = 0.0;
    for (int i = 1; i <= nr; ++i) {
        const double a = std::abs(p.Z[i] + 0.5 * p.dz[i]);
        const double b = std::min(std::abs(p.Z[i] - 0.5 * p.dz[i]), rd);
        double q = (b - a) * rate;
        if (byDensity && tableSize >= 2) {
            const double density =
                (AFGEN(c.rdctb, tableSize, a / rd) + AFGEN(c.rdctb, tableSize, std::abs(p.Z[i]) / rd) +
                 AFGEN(c.rdctb, tableSize, b / rd)) /
                3.0;
            q *= density;
        }
        s.QROOT[i] = q;
        potential += q;
    }
    // The discrete distribution does not integrate the root density exactly (partial last
    // compartment, breakpoints inside a compartment): without stress the root zone takes up the
    // potential transpiration, neither less nor more.
    if (potential > 0.0) {
        const double scale = in.TRPOT / potential;
        for (int i = 1; i <= nr; ++i) s.QROOT[i] *= scale;
    }

    // Water and salinity stress.
    const double hlim3 = dryThreshold(in.TRPOT, c);
    const bool salinity = !in.concentration.empty();
    const int firstLayerBottom = p.botcom[1];
    double sum = 0.0;
    for (int i = 1; i <= nr; ++i) {
        const double hlim2 = i <= firstLayerBottom ? c.hlim2u : c.hlim2l;
        double q = s.QROOT[i] * waterStressFactor(s.H[i], c.hlim1, hlim2, hlim3, c.hlim4);
        if (salinity) {
            const double EC = kEcPerConcentration * in.concentration[static_cast<std::size_t>(i)] *
                              s.THETA[i] / p.layerOf(i).THSAT;
            q *= salinityFactor(EC, c.ecmax, c.ecslop);
        }
        if (q > 0.0 && in.dt > 0.0) {
            const double held = (s.THETA[i] - THENODE(p, s, i, c.hlim4)) * p.dz[i];
            q = std::min(q, std::max(0.0, held) / in.dt);
        }
        s.QROOT[i] = q;
        sum += q;
    }
    s.QROSUM = sum;
    return zone;
}

}  // namespace orvan::soil
