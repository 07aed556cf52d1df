/*
 * Checks the geometry, the solid composition and the initial water state of a soil column against
 * values worked out by hand. The fixtures fill a SoilProfile, computeGeometry derives positions,
 * distances and weights from the thicknesses, and INITSOL fills heads, water contents,
 * conductivities, ponding and storage in a SoilWaterState. Several state tests evaluate the node
 * functions again on the finished state, so profile and state must still agree after the call.
 * Compartments and layers count from 1, and INITSOL also writes derived values such as FMSLOPE
 * into the profile.
 */
#include "soil/initsol.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "model/hydraulics.hpp"
#include "soil_fixtures.hpp"

namespace orvan::soil {
namespace {

using testing::setFunctionLayer;
using testing::setTableLayer;
using testing::setUniformColumn;
using testing::VanGenuchten;

TEST(Geometry, TenCompartmentsOfOneCentimetre) {
    SoilProfile p;
    setUniformColumn(p, 10, 1.0);
    computeGeometry(p);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_DOUBLE_EQ(p.Z[i], -(i - 0.5)) << i;
        EXPECT_DOUBLE_EQ(p.DNODE[i], i == 1 ? 0.5 : 1.0) << i;
        if (i >= 2) {
            EXPECT_DOUBLE_EQ(p.WUP[i], 0.5) << i;
        }
        if (i <= 9) {
            EXPECT_DOUBLE_EQ(p.WDOWN[i], 0.5) << i;
        }
    }
    // One entry past the last compartment holds the distance from its centre to the bottom of the
    // profile, half of 1 cm.
    EXPECT_DOUBLE_EQ(p.DNODE[11], 0.5);
}

TEST(Geometry, UnequalCompartmentsAndLayers) {
    SoilProfile p;
    p.numnod = 4;
    p.numlay = 2;
    p.botcom[1] = 1;
    p.botcom[2] = 4;
    // Thicknesses 2, 4, 4 and 10 put the centres at -1, -4, -8 and -15 cm. A weight is the half
    // thickness on its own side over the distance between centres: 1/3 and 2/3 between
    // compartments 1 and 2, 2/7 and 5/7 between 3 and 4, so the two weights at an interface add up
    // to 1.
    const double dz[] = {0.0, 2.0, 4.0, 4.0, 10.0};
    for (int i = 1; i <= 4; ++i) p.dz[i] = dz[i];
    computeGeometry(p);
    EXPECT_DOUBLE_EQ(p.Z[2], -4.0);
    EXPECT_DOUBLE_EQ(p.Z[4], -15.0);
    EXPECT_DOUBLE_EQ(p.DNODE[2], 3.0);
    EXPECT_DOUBLE_EQ(p.DNODE[4], 7.0);
    EXPECT_DOUBLE_EQ(p.DNODE[5], 5.0);
    EXPECT_DOUBLE_EQ(p.WDOWN[1], 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(p.WUP[2], 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(p.WDOWN[3], 2.0 / 7.0);
    EXPECT_DOUBLE_EQ(p.WUP[4], 5.0 / 7.0);
    const int layers[] = {0, 1, 2, 2, 2};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.LAYER[i], layers[i]) << i;
}

TEST(SolidComposition, MineralSoil) {
    SoilLayer L;
    L.psand = 0.5, L.psilt = 0.3, L.pclay = 0.2;
    const SolidComposition c = solidComposition(L, 0.46);
    EXPECT_NEAR(c.dryBulkDensity, 1.459, 5e-4);
    EXPECT_DOUBLE_EQ(c.dryBulkDensity, 0.54 / 0.37);
    // The long literal is 2.7 in single precision widened to double. A plain 2.7 differs by about
    // 2e-8 relative, far beyond the few units in the last place this comparison allows.
    EXPECT_DOUBLE_EQ(c.sandSilt, 0.8 * (0.54 / 0.37) / 2.700000047683716);
    EXPECT_DOUBLE_EQ(c.clay, 0.2 * (0.54 / 0.37) / 2.700000047683716);
    EXPECT_EQ(c.organic, 0.0);
}

TEST(SolidComposition, OrganicSoilsStayFinite) {
    SoilLayer L;
    L.orgmat = 0.5;  // r = 1
    SolidComposition c = solidComposition(L, 0.5);
    // With r = 1 there is as much organic as mineral mass, so the mineral part is 0.5 / 1.084 =
    // 0.461 and the total twice that.
    const double mineral = 0.5 / (0.37 + 0.7139999866485596);
    EXPECT_DOUBLE_EQ(c.dryBulkDensity, 2.0 * mineral);
    EXPECT_DOUBLE_EQ(c.organic, mineral / 1.399999976158142);
    // Here the ratio of organic to mineral mass has a zero denominator, so the result has to come
    // from the organic terms alone: 0.5 / 0.714 = 0.700.
    L.orgmat = 1.0;  // organic solids only
    c = solidComposition(L, 0.5);
    EXPECT_DOUBLE_EQ(c.dryBulkDensity, 0.5 / 0.7139999866485596);
    EXPECT_DOUBLE_EQ(c.organic, c.dryBulkDensity / 1.399999976158142);
    EXPECT_EQ(c.sandSilt, 0.0);
}

// A column of 10 compartments of 10 cm in one function layer, hydrostatic start.
struct Start {
    SoilProfile p;
    SoilWaterState s;
    ErrorRegistry errors;
    Start() {
        setUniformColumn(p, 10, 10.0);
        setFunctionLayer(p.layers[1], VanGenuchten{0.05, 0.45, 10.0, 0.02, 0.5, 2.0, 0.04});
        p.swinco = 2;
    }
};

TEST(InitialState, HydrostaticHeadsBelowAGroundwaterLevel) {
    Start st;
    st.p.gwli = -100.0;
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 6, {}, 0.0));
    const SoilProfile& p = st.p;
    const SoilWaterState& s = st.s;
    EXPECT_DOUBLE_EQ(s.H[1], -95.0);
    EXPECT_DOUBLE_EQ(s.H[10], -5.0);
    EXPECT_EQ(s.POND, 0.0);
    double storage = 0.0;
    for (int i = 1; i <= 10; ++i) {
        EXPECT_DOUBLE_EQ(s.H[i], -100.0 - p.Z[i]);
        EXPECT_EQ(s.THETA[i], THENODE(p, s, i, s.H[i]));
        EXPECT_EQ(s.CAP[i], DMCNODE(p, s, i, s.H[i]));
        EXPECT_EQ(s.KC[i], HCONODE(p, s, st.errors, i, s.THETA[i]));
        EXPECT_EQ(s.HPREV[i], s.H[i]);
        EXPECT_EQ(s.THPREV[i], s.THETA[i]);
        EXPECT_EQ(s.BRANCH[i], -1);
        // With hysteresis off the drying alpha applies, not the wetting value 0.04 that the layer
        // also carries.
        EXPECT_EQ(s.ALPHAC[i], 0.02);
        EXPECT_EQ(s.FMOB[i], 1.0);
        EXPECT_EQ(s.DTHIMM[i], 0.0);
        if (i >= 2) {
            EXPECT_DOUBLE_EQ(s.KMEAN[i], 0.5 * (s.KC[i - 1] + s.KC[i]));
        }
        storage += 10.0 * s.THETA[i];
    }
    // Below the last compartment there is no neighbour to average with, so the bottom interface
    // takes the conductivity of compartment 10 unchanged.
    EXPECT_EQ(s.KMEAN[11], s.KC[10]);
    EXPECT_NEAR(s.storage, storage, 1e-12);
    EXPECT_EQ(s.storageBalanceStart, s.storage);
    EXPECT_DOUBLE_EQ(p.poreVolume, 100.0 * 0.45);
    EXPECT_DOUBLE_EQ(p.layers[1].dryBulkDensity, 0.55 / 0.37);
}

TEST(InitialState, GroundwaterAboveTheSurfacePonds) {
    Start st;
    st.p.gwli = 10.0;
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 6, {}, 0.0));
    EXPECT_EQ(st.s.POND, 10.0);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_GT(st.s.H[i], 0.0);
        EXPECT_EQ(st.s.THETA[i], 0.45);
    }
    // The balance starts from soil water plus ponding: 100 cm of saturated soil at 0.45 gives 45
    // cm, and the pond adds 10.
    EXPECT_NEAR(st.s.storageBalanceStart, 45.0 + 10.0, 1e-12);
}

TEST(InitialState, NewStateDoesNotInheritThePondOfAnEarlierRun) {
    // The state of an earlier run of the same simulation, ending with 3 cm of ponding water.
    struct Case {
        const char* label;
        int swinco;
    };
    for (const Case c : {Case{"hydrostatic start below the surface", 2}, Case{"given heads", 1}}) {
        SCOPED_TRACE(c.label);
        Start st;
        st.p.swinco = c.swinco;
        st.p.gwli = -100.0;
        for (int i = 1; i <= 10; ++i) st.p.hi[i] = -50.0;
        st.s.POND = 3.0;
        ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 6, {}, 0.0));
        EXPECT_EQ(st.s.POND, 0.0);
        // A pond carried over from the earlier run would make the balance start 3 cm larger than
        // the soil storage.
        EXPECT_EQ(st.s.storageBalanceStart, st.s.storage);
    }
}

TEST(InitialState, LevelOfTheBottomBoundaryTableAtTheNextDay) {
    Start st;
    st.p.gwli = -500.0;                                            // ignored with bottom option 1
    const std::vector<double> table = {1.0, -40.0, 11.0, -140.0};  // (day, level) pairs
    // The table is read one day after the start time 4.0: -40 - 10 x (5 - 1) = -80 cm, which gives
    // -80 + 5 = -75 cm at the first centre. Reading it at day 4 would give -65.
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 1, table, 4.0));    // day 5: level -80 cm
    EXPECT_DOUBLE_EQ(st.s.H[1], -75.0);
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 2, table, 4.0));  // other options: gwli
    EXPECT_DOUBLE_EQ(st.s.H[1], -495.0);
}

TEST(InitialState, GivenHeadsAndTheWettingStart) {
    Start st;
    st.p.swinco = 1;
    st.p.swhyst = 1;
    for (int i = 1; i <= 10; ++i) st.p.hi[i] = -10.0 * i;
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 6, {}, 0.0));
    for (int i = 1; i <= 10; ++i) {
        EXPECT_EQ(st.s.H[i], -10.0 * i);
        EXPECT_EQ(st.s.BRANCH[i], 1);
        EXPECT_EQ(st.s.ALPHAC[i], 0.04);
        EXPECT_EQ(st.s.THETA[i], THENODE(st.p, st.s, i, st.s.H[i]));
    }
}

TEST(InitialState, PreferentialFlowScalesTheBranchParameters) {
    Start st;
    st.p.swmobi = 1;
    st.p.gwli = -1000.0;
    SoilLayer& L = st.p.layers[1];
    L.pf1 = 1.0, L.fm1 = 1.0, L.pf2 = 3.0, L.fm2 = 0.6;
    L.thetim = 0.1;
    ASSERT_TRUE(INITSOL(st.p, st.s, st.errors, 6, {}, 0.0));
    // The fraction follows a line through (pf1, fm1) and (pf2, fm2): (0.6 - 1.0) / (3.0 - 1.0) =
    // -0.2.
    EXPECT_DOUBLE_EQ(L.FMSLOPE, -0.2);
    double storage = 0.0;
    for (int i = 1; i <= 10; ++i) {
        const double f = mobileFraction(L, st.s.H[i]);
        EXPECT_EQ(st.s.FMOB[i], f);
        EXPECT_DOUBLE_EQ(st.s.SATWC[i], f * 0.45);
        EXPECT_DOUBLE_EQ(st.s.RESWC[i], f * 0.05);
        // THETA holds only the mobile water, so the immobile share comes on top; at a fraction of
        // 0.6 it adds 0.4 x 0.1 = 0.04.
        storage += 10.0 * (st.s.THETA[i] + (1.0 - f) * 0.1);
    }
    // Guards against a fraction of 1 throughout, with which the scaling checks above would hold
    // trivially.
    EXPECT_LT(st.s.FMOB[1], 1.0);
    EXPECT_NEAR(st.s.storage, storage, 1e-12);
}

TEST(InitialState, TableLayerDrierThanItsTableStops) {
    SoilProfile p;
    SoilWaterState s;
    ErrorRegistry errors;
    setUniformColumn(p, 3, 1.0);
    setTableLayer(p.layers[1]);
    p.swinco = 1;
    p.hi[1] = p.hi[2] = -100.0;
    p.hi[3] = -1.0e9;  // below the lowest tabulated head: water content 0.05 is still accepted
    ASSERT_TRUE(INITSOL(p, s, errors, 6, {}, 0.0));
    EXPECT_EQ(s.SATWC[1], 0.45);
    EXPECT_EQ(errors.GETERRORSTATUS(), 0);
    // Preferential flow scales the saturated water content of a table layer by cofgen(2),
    // which such a layer does not have: a saturated compartment falls below the table.
    p.swmobi = 1;
    // Moves pf2 away from pf1, since the slope of the mobile-fraction line divides by their
    // difference.
    p.layers[1].pf2 = 1.0;
    p.hi[2] = 0.0;
    EXPECT_FALSE(INITSOL(p, s, errors, 6, {}, 0.0));
    EXPECT_EQ(errors.GETERRORSTATUS(), 100);
}

}  // namespace
}  // namespace orvan::soil
