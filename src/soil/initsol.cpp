/*
 * Sets up the soil column for a new run: compartment geometry first, then parameters and solids
 * per compartment, then heads, and from the heads the water contents, capacities, conductivities
 * and storage. INITSOL drives the sequence and the order matters, since initial heads need the
 * depths from computeGeometry and the node functions need the heads. Profile and state arrays
 * count from 1, with layer values reached through the LAYER index.
 */
#include "soil/initsol.hpp"

#include "core/dates.hpp"
#include "soil/cracks.hpp"
#include "model/hydraulics.hpp"

namespace orvan::soil {

namespace {
// Inverse densities and densities of the solids, in their single-precision form where the
// model uses it (g/cm3).
constexpr double kInvDensityMineral = 0.37;
// Not the exact reciprocal of the density below (1/1.4 is about 0.7143), so replacing it by a
// division shifts the computed composition slightly.
constexpr double kInvDensityOrganic = 0.7139999866485596;
constexpr double kDensityMineral = 2.700000047683716;
constexpr double kDensityOrganic = 1.399999976158142;
}  // namespace

void computeGeometry(SoilProfile& p) {
    const int n = p.numnod;
    const auto& dz = p.dz;
    p.Z[1] = -0.5 * dz[1];
    p.DNODE[1] = 0.5 * dz[1];
    for (int i = 2; i <= n; ++i) {
        p.Z[i] = p.Z[i - 1] - 0.5 * (dz[i - 1] + dz[i]);
        p.DNODE[i] = p.Z[i - 1] - p.Z[i];
    }
    // Set before the weights because a column of one compartment reads DNODE[2] in the next
    // statement.
    p.DNODE[n + 1] = 0.5 * dz[n];
    // The weights on both sides of an interface add up to 1: thicknesses 2 and 4 give DNODE[2] =
    // 3, WDOWN[1] = 1/3 and WUP[2] = 2/3.
    p.WDOWN[1] = 0.5 * dz[1] / p.DNODE[2];
    for (int i = 2; i <= n - 1; ++i) {
        p.WUP[i] = 0.5 * dz[i] / p.DNODE[i];
        p.WDOWN[i] = 0.5 * dz[i] / p.DNODE[i + 1];
    }
    p.WUP[n] = 0.5 * dz[n] / p.DNODE[n];

    int layer = 1;
    for (int i = 1; i <= n; ++i) {
        // One step per compartment is enough because botcom rises strictly: with botcom 3 and 5,
        // compartment 4 moves to layer 2. The test on numlay keeps the index within the layers.
        if (p.botcom[layer] < i && layer < p.numlay) ++layer;
        p.LAYER[i] = layer;
    }
}

SolidComposition solidComposition(const SoilLayer& L, double thsat) {
    const double o = L.orgmat;
    double mineral, bulk, organic;
    // At orgmat = 1 the ratio r would divide by zero, hence the separate branch. Example: orgmat
    // 0.2 and thsat 0.4 give r = 0.25, mineral 0.6/0.5485 = 1.094 and bulk 1.367.
    if (o < 1.0) {
        const double r = o / (1.0 - o);
        mineral = (1.0 - thsat) / (kInvDensityMineral + kInvDensityOrganic * r);
        bulk = (1.0 + r) * mineral;
        organic = r * mineral / kDensityOrganic;
    } else {
        // Solids of organic matter only: the limit of the same relations for r -> infinity.
        mineral = 0.0;
        bulk = (1.0 - thsat) / kInvDensityOrganic;
        organic = bulk / kDensityOrganic;
    }
    return {bulk, (L.psand + L.psilt) * mineral / kDensityMineral, L.pclay * mineral / kDensityMineral,
            organic};
}

bool INITSOL(SoilProfile& p, SoilWaterState& s, ErrorRegistry& errors, int swbotb,
             std::span<const double> gwlTable, double t) {
    const int n = p.numnod;
    computeGeometry(p);

    if (p.swmobi == 1) {
        for (int lay = 1; lay <= p.numlay; ++lay) {
            SoilLayer& L = p.layers[lay];
            // Needs pf1 and pf2 to differ.
            L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
        }
    } else {
        for (int i = 1; i <= n; ++i) s.FMOB[i] = 1.0;
    }

    for (int i = 1; i <= n; ++i) {
        s.DTHIMM[i] = 0.0;
        SoilLayer& L = p.layers[p.LAYER[i]];
        s.BRANCH[i] = p.swhyst == 1 ? 1 : -1;
        if (L.isFunctionLayer()) {
            s.SATWC[i] = L.cofgen[2];
            s.RESWC[i] = L.cofgen[1];
            s.ALPHAC[i] = p.swhyst == 1 ? L.cofgen[8] : L.cofgen[4];
        } else {
            s.SATWC[i] = L.THSAT;
        }
        const SolidComposition c = solidComposition(L, s.SATWC[i]);
        // Stored per layer though computed per compartment; compartments of one layer share the
        // same saturated content, so rewriting it gives the same value.
        L.dryBulkDensity = c.dryBulkDensity;
        p.fractionSandSilt[i] = c.sandSilt;
        p.fractionClay[i] = c.clay;
        p.fractionOrganic[i] = c.organic;
    }

    // A new soil state starts without ponding water unless its groundwater level is above the
    // surface: a later run of a multi-run simulation does not inherit the previous run's pond.
    s.POND = 0.0;
    // A restart (swinco 3) has put the saved heads into hi.
    if (p.swinco == 1 || p.swinco == 3) {
        for (int i = 1; i <= n; ++i) s.H[i] = p.hi[i];
    } else {
        const double g = (swbotb == 1 && !gwlTable.empty())
                             ? AFGEN(gwlTable, static_cast<int>(gwlTable.size()), t + 1.0)
                             : p.gwli;
        if (g > 0.0) s.POND = g;
        // Hydrostatic equilibrium, H + Z equal to g everywhere: a level of -100 gives H = -99 at Z
        // = -1.
        for (int i = 1; i <= n; ++i) s.H[i] = g - p.Z[i];
    }

    if (p.swmobi == 1)
        for (int i = 1; i <= n; ++i) setMobileFraction(p, s, i);

    double pores = 0.0;
    for (int i = 1; i <= n; ++i) {
        s.THETA[i] = THENODE(p, s, i, s.H[i]);
        pores += p.dz[i] * p.layerOf(i).THSAT;
        s.THPREV[i] = s.THETA[i];
        s.HPREV[i] = s.H[i];
    }
    p.poreVolume = pores;

    for (int i = 1; i <= n; ++i) s.CAP[i] = DMCNODE(p, s, i, s.H[i]);
    // Returning here leaves the crack terms, storage and level history unset.
    if (!updateConductivities(p, s, errors)) return false;

    if (p.swcrack == 1) {
        initialCrackState(p, s);
    } else {
        for (int i = 1; i <= n; ++i) s.QCRIN[i] = 0.0;
        s.crackStorage = 0.0;
        s.crackStoragePrevious = 0.0;
    }

    WATCON(p, s);
    // Ponded water counts in the starting storage of the balance.
    s.storageBalanceStart = s.storage + s.POND;
    s.gwlHistory.fill(0.0);
    return true;
}

}  // namespace orvan::soil
