// Division of the level fluxes over the compartments.
#include "drainage/divdra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace orvan::drainage {
namespace {

// One soil layer of a test profile, described by its number of equal compartments and their
// thickness dz in cm. profile() turns a list of these, ordered from the surface down, into the
// 1-based arrays DIVDRA works on.
struct Layer {
    int compartments;
    double dz, ksat, cofani;
};

// The compartment counter i runs on across the layers, so botcom[lay] is the last compartment of a
// layer and numnod the total: two layers of 10 compartments give botcom 10 and 20 and numnod 20.
// The total must fit the arrays of SoilProfile.
soil::SoilProfile profile(const std::vector<Layer>& layers) {
    soil::SoilProfile p;
    int i = 0;
    p.numlay = static_cast<int>(layers.size());
    for (int lay = 1; lay <= p.numlay; ++lay) {
        const Layer& L = layers[static_cast<std::size_t>(lay - 1)];
        p.layers[lay].KSAT = L.ksat;
        p.layers[lay].cofani = L.cofani;
        for (int k = 0; k < L.compartments; ++k) {
            ++i;
            p.dz[i] = L.dz;
            p.LAYER[i] = lay;
        }
        p.botcom[lay] = i;
    }
    p.numnod = i;
    return p;
}

// Every row gets the full node array size, so the indexes 1..numnod exist for each level,
// including levels above the number passed to DIVDRA.
CompartmentFluxes freshFluxes() {
    CompartmentFluxes q;
    for (auto& row : q) row.assign(soil::kNodeArraySize, 123.0);  // DIVDRA must overwrite
    return q;
}

// 20 compartments of 10 cm, KSAT 10 cm/d; the groundwater at 50 cm depth.
const soil::SoilProfile uniform = profile({{20, 10.0, 10.0, 1.0}});

// With a flux of 1 the expected values are the shares of the compartments, and each expected
// vector sums to 1.
TEST(DIVDRA, OneLevelOverItsFlowZone) {
    struct Case {
        const char* label;
        soil::SoilProfile p;
        double gwl;
        std::vector<double> expected;  // QDRA(1, 1..numnod) for QDRLEV = 1
    };
    // Index 0 is unused padding, so expected[i] lines up with qdra[1][i]; entries not set below
    // stay 0 and stand for compartments outside the flow zone.
    std::vector<double> whole(21, 0.0), anisotropic(21, 0.0), ponded(21, 0.0);
    // Isotropic: ANIS = 1, ZFLOW = min(50 + 2000/4, 200) = 200: the whole saturated profile,
    // 150 cm of equal transmissivity, 10 cm per compartment.
    for (int i = 6; i <= 20; ++i) whole[i] = 10.0 / 150.0;
    // cofani 0.01: ANIS = sqrt(KV / KH) = 0.1, ZFLOW = 50 + 500 * 0.1 = 100: compartments 6..10.
    for (int i = 6; i <= 10; ++i) anisotropic[i] = 0.2;
    // Water on the surface: the zone starts at the surface.
    for (int i = 1; i <= 20; ++i) ponded[i] = 0.05;
    // The limited zone is 50 cm thick, so each of its compartments takes 10 / 50 = 0.2. With
    // ponded water the depth is taken as 0 and the zone is all 200 cm, so each compartment takes
    // 10 / 200 = 0.05.
    const Case cases[] = {
        {"whole saturated profile", uniform, -50.0, whole},
        {"zone limited by anisotropy", profile({{20, 10.0, 10.0, 0.01}}), -50.0, anisotropic},
        {"groundwater above the surface", uniform, 3.0, ponded},
    };
    LevelValues L{}, q{};
    L[1] = 2000.0;
    q[1] = 1.0;
    for (const Case& c : cases) {
        CompartmentFluxes qdra = freshFluxes();
        DIVDRA(c.p, 1, c.gwl, L, q, qdra);
        for (int i = 1; i <= 20; ++i) EXPECT_NEAR(qdra[1][i], c.expected[i], 1e-14) << c.label << " " << i;
        // Levels beyond the one passed must be cleared to exactly zero, not left at the fill
        // value.
        for (int l = 2; l <= kMaxLevels; ++l)
            for (int i = 1; i <= 20; ++i) EXPECT_EQ(qdra[l][i], 0.0) << c.label;
    }
}

// The limit from the spacing, 50 + 2000/4 = 550 cm, lies below the profile here, so only the
// required transmissivity bounds the narrow zone.
TEST(DIVDRA, NarrowerLevelTakesAShallowerZone) {
    // Spacings 2000 and 10000 cm with equal fluxes (given narrowest first). The wide level takes
    // the whole saturated profile, TRANS = 10 * 150 = 1500; the narrow one the zone of
    // TREQ = 1500 * 2000 / (10000 + 2000) = 250 cm2/d, from 50 cm down to 75 cm.
    LevelValues L{}, q{};
    L[1] = 2000.0;
    L[2] = 10000.0;
    q[1] = q[2] = 0.6;
    CompartmentFluxes qdra = freshFluxes();
    DIVDRA(uniform, 2, -50.0, L, q, qdra);
    for (int i = 1; i <= 20; ++i) {
        // Compartments 6 and 7 each hold 10 * 10 = 100 of the 250 cm2/d and compartment 8 only its
        // upper half, 50. The shares are 0.24, 0.24 and 0.12, together the flux of 0.6.
        const double narrow = i == 6 || i == 7 ? 0.6 * 100.0 / 250.0 : i == 8 ? 0.6 * 50.0 / 250.0 : 0.0;
        EXPECT_NEAR(qdra[1][i], narrow, 1e-14) << i;
        EXPECT_NEAR(qdra[2][i], i >= 6 ? 0.6 * 100.0 / 1500.0 : 0.0, 1e-14) << i;
    }
}

// When no zone can carry the flux, it must not be lost or become NaN: the whole of it goes into
// one compartment.
TEST(DIVDRA, UnusableZoneGoesToTheCompartmentOfTheGroundwaterLevel) {
    struct Case {
        const char* label;
        soil::SoilProfile p;
        double gwl;
        int compartment;
    };
    // A level of -55 lies inside compartment 6; a level of -50 is on the boundary of 5 and 6 and
    // counts as the lower one. At or below the bottom the last compartment is used. In the last
    // case compartments 6 to 10 still conduct, yet all flux is expected in 6.
    const Case cases[] = {
        {"groundwater below the profile", uniform, -250.0, 20},
        {"groundwater at the profile bottom", uniform, -200.0, 20},
        {"cofani 0", profile({{20, 10.0, 10.0, 0.0}}), -55.0, 6},
        {"no conductivity", profile({{20, 10.0, 0.0, 1.0}}), -55.0, 6},
        {"impervious layer below", profile({{10, 10.0, 10.0, 1.0}, {10, 10.0, 0.0, 1.0}}), -50.0, 6},
    };
    LevelValues L{}, q{};
    L[1] = 2000.0;
    L[2] = 500.0;
    // Fluxes of opposite sign with different spacings show that the rule holds for each level and
    // for either direction.
    q[1] = 0.4;
    q[2] = -0.1;
    for (const Case& c : cases) {
        CompartmentFluxes qdra = freshFluxes();
        DIVDRA(c.p, 2, c.gwl, L, q, qdra);
        // The flux is placed unsplit, so the comparison is exact.
        for (int l = 1; l <= 2; ++l)
            for (int i = 1; i <= c.p.numnod; ++i)
                EXPECT_EQ(qdra[l][i], i == c.compartment ? q[l] : 0.0)
                    << c.label << " level " << l << " " << i;
    }
}

// Checks rules that hold for any profile instead of computed values: finite fluxes, nothing above
// the groundwater, and compartment fluxes that add up to the level flux. The fixed seed repeats
// the samples, although the standard library may map the generator to other values on another
// platform.
TEST(DIVDRA, RandomProfilesKeepEveryLevelFluxBelowTheGroundwater) {
    std::mt19937 rng(20161);
    auto uniformIn = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto count = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int sample = 0; sample < 300; ++sample) {
        std::vector<Layer> layers;
        // The number of layers is drawn once, at the start of the loop. Values in a braced list
        // are evaluated from left to right, so the order of the draws is fixed. At most 6 * 15 =
        // 90 compartments arise.
        for (int lay = count(1, 6); lay > 0; --lay)
            layers.push_back(
                {count(1, 15), uniformIn(0.5, 12.0), uniformIn(0.01, 200.0), uniformIn(0.05, 20.0)});
        const soil::SoilProfile p = profile(layers);
        double PB = 0.0;
        for (int i = 1; i <= p.numnod; ++i) PB += p.dz[i];
        // The factor 0.999 keeps the groundwater inside the profile; positive values put water on
        // the surface.
        const double gwl = uniformIn(-0.999 * PB, 5.0);
        const int nrlevs = count(1, kMaxLevels);
        LevelValues L{}, q{};
        for (int l = 1; l <= nrlevs; ++l) {
            L[l] = count(0, 3) == 0 ? 2000.0 : uniformIn(100.0, 100000.0);  // some equal spacings
            q[l] = count(0, 5) == 0 ? 0.0 : uniformIn(-1.0, 2.0);
        }
        CompartmentFluxes qdra = freshFluxes();
        DIVDRA(p, nrlevs, gwl, L, q, qdra);
        const double dgwl = -std::min(gwl, 0.0);
        for (int l = 1; l <= kMaxLevels; ++l) {
            double sum = 0.0, lower = 0.0;
            for (int i = 1; i <= p.numnod; ++i) {
                lower += p.dz[i];
                ASSERT_TRUE(std::isfinite(qdra[l][i])) << sample;
                // Here lower is the depth of the bottom of compartment i. The compartment that
                // contains the groundwater level has its bottom deeper than dgwl and may therefore
                // receive flux.
                if (lower <= dgwl) {
                    EXPECT_EQ(qdra[l][i], 0.0) << "sample " << sample << " above the groundwater";
                }
                sum += qdra[l][i];
            }
            // The tolerance is relative, so a level with zero flux, including those above nrlevs,
            // must sum to exactly zero.
            EXPECT_NEAR(sum, q[l], 1e-12 * std::fabs(q[l])) << "sample " << sample << " level " << l;
        }
    }
}

}  // namespace
}  // namespace orvan::drainage
