/*
 * Checks the soil water functions of a node (water content, head, capacity and conductivity) and
 * the profile routines built on them, against closed formulas, numerical derivatives and one
 * another. The small columns define their layers first, then the geometry, then the drying branch,
 * which gives each node its own curve limits and alpha in the state. From there a test follows the
 * order of a model step: heads, the mobile fraction where there is preferential flow, water
 * contents and capacities, and last the conductivities. Nodes and layers count from 1, and errors
 * are collected in a registry that the tests read back.
 */
#include "model/hydraulics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "soil_fixtures.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {
namespace {

using testing::setDryingBranch;
using testing::setFunctionLayer;
using testing::setTableLayer;
using testing::setUniformColumn;
using testing::VanGenuchten;

// A three-compartment column of 10 cm compartments, all in one layer.
struct Column {
    SoilProfile p;
    SoilWaterState s;
    ErrorRegistry errors;

    explicit Column(bool table, const VanGenuchten& v = {}) {
        setUniformColumn(p, 3, 10.0);
        if (table)
            setTableLayer(p.layers[1]);
        else
            setFunctionLayer(p.layers[1], v);
        computeGeometry(p);
        // Comes after the layer is filled, because the node functions read the limits and alpha
        // held in the state. A test that changes the layer afterwards has to call this again.
        setDryingBranch(p, s);
    }
};

// Relative saturation at which the node's water content is theta.
double thetaAtSe(const Column& c, double se) {
    // Uses the limits of node 1 as they stand in the state, so a test that overwrites RESWC or
    // SATWC gets a value on the changed curve. With 0.05 and 0.45, a relative saturation of 0.5
    // gives 0.25.
    return c.s.RESWC[1] + se * (c.s.SATWC[1] - c.s.RESWC[1]);
}

TEST(FunctionLayer, WorkedWaterContentAndItsHead) {
    Column c(false);
    const double theta = THENODE(c.p, c.s, 1, -100.0);
    // With alpha 0.02, n 2 and m 0.5, the head of -100 cm gives x = 2, so the relative saturation
    // is (1 + 4)^-0.5 = 0.447.
    EXPECT_NEAR(theta, 0.05 + 0.40 / std::sqrt(5.0), 1e-15);
    EXPECT_NEAR(theta, 0.2289, 5e-5);
    EXPECT_NEAR(PRHNODE(c.p, c.s, 1, theta), -100.0, 1e-9);
}

TEST(FunctionLayer, SaturationThresholdOfTheWaterContent) {
    Column c(false);
    EXPECT_EQ(THENODE(c.p, c.s, 1, -0.01), 0.45);
    EXPECT_EQ(THENODE(c.p, c.s, 1, 5.0), 0.45);
    // Just past the threshold of -0.01 cm the curve itself is used. There x = 2.2e-4, so the water
    // content is only about 1e-8 below 0.45, which is all the strict comparison below has to go
    // on.
    const double justBelow = THENODE(c.p, c.s, 1, -0.011);
    EXPECT_LT(justBelow, 0.45);
    EXPECT_NEAR(justBelow, 0.05 + 0.40 / std::sqrt(1.0 + std::pow(0.02 * 0.011, 2.0)), 1e-15);
}

TEST(NodeFunctions, SaturatedHeadContinuesHydrostaticallyFromAbove) {
    for (bool table : {false, true}) {
        Column c(table);
        c.s.H[2] = -3.0;
        const double sat = c.s.SATWC[3];
        // A saturated water content has no unique head, so the head is that of the node above plus
        // the distance DNODE between them. Only H[2] has to be set for node 3.
        EXPECT_DOUBLE_EQ(PRHNODE(c.p, c.s, 3, sat), -3.0 + c.p.DNODE[3]) << table;
        EXPECT_DOUBLE_EQ(PRHNODE(c.p, c.s, 3, sat - 0.5e-6), -3.0 + c.p.DNODE[3]) << table;
        // Node 1 has no node above it, so its saturated head is counted from zero.
        EXPECT_DOUBLE_EQ(PRHNODE(c.p, c.s, 1, sat), c.p.DNODE[1]) << table;
        EXPECT_LT(PRHNODE(c.p, c.s, 3, sat - 2e-6), 0.0) << table;
    }
}

TEST(FunctionLayer, HeadAtResidualWaterContent) {
    Column c(false);
    // The curve reaches the residual water content only at an infinitely negative head. Within
    // 1.0e-6 of it a fixed, very low head stands in, so no division by a vanishing relative
    // saturation occurs.
    EXPECT_EQ(PRHNODE(c.p, c.s, 1, 0.05), -1.0e12);
    EXPECT_EQ(PRHNODE(c.p, c.s, 1, 0.05 + 0.5e-6), -1.0e12);
}

TEST(NodeFunctions, RoundTripHeadWaterContentHead) {
    // Heads whose water content is not within 1.0e-6 of saturation (which PRHNODE treats as
    // saturated, continuing hydrostatically).
    const double heads[] = {-0.5, -1.0, -7.3, -33.0, -100.0, -420.0, -1000.0, -16000.0, -2.5e5};
    for (bool table : {false, true}) {
        Column c(table);
        for (double h : heads) {
            const double theta = THENODE(c.p, c.s, 2, h);
            const double back = PRHNODE(c.p, c.s, 2, theta);
            // The absolute part keeps the tolerance meaningful for heads close to zero, where the
            // relative part alone would shrink to the size of rounding.
            EXPECT_NEAR(back, h, 1e-8 * std::fabs(h) + 1e-10) << (table ? "table" : "function") << " h=" << h;
        }
    }
}

TEST(FunctionLayer, ConductivityNearSaturation) {
    Column c(false);
    const SoilLayer& L = c.p.layers[1];
    // Se exactly 0.99: still the Mualem formula, which is K99 by construction.
    const double theta99 = 0.495;  // residual 0, saturated 0.5
    // These limits make the quotient exactly 0.99 in floating point, which the assertion below
    // confirms. A quotient one rounding above 0.99 would fall under the linear rule instead.
    c.s.RESWC[1] = 0.0;
    c.s.SATWC[1] = 0.5;
    ASSERT_EQ((theta99 - 0.0) / 0.5, 0.99);
    const double mualem99 = L.KSAT * std::pow(0.99, L.vg.l) *
                            std::pow(1.0 - std::pow(1.0 - std::pow(0.99, 1.0 / L.vg.m), L.vg.m), 2.0);
    EXPECT_DOUBLE_EQ(HCONODE(c.p, c.s, c.errors, 1, theta99), mualem99);
    EXPECT_DOUBLE_EQ(L.K99, mualem99);
    // Just above: linear between K99 and KSAT with the single-precision width of 0.01.
    const double se = 0.995;
    // With K99 about 7.34 and KSAT 10, a relative saturation of 0.995 is halfway along the linear
    // part and gives about 8.67.
    const double k = HCONODE(c.p, c.s, c.errors, 1, thetaAtSe(c, se));
    // Recomputed from the water content, because this rounded quotient is what the conductivity is
    // based on, not the nominal 0.995.
    const double seUsed = thetaAtSe(c, se) / 0.5;
    EXPECT_DOUBLE_EQ(k, L.K99 + (L.KSAT - L.K99) * (seUsed - 0.99) / 0.009999999776482582);
    EXPECT_GT(k, L.K99);
    // Saturation: KSAT to within the rounding of that width.
    EXPECT_NEAR(HCONODE(c.p, c.s, c.errors, 1, 0.5), L.KSAT, 1e-7 * L.KSAT);
    EXPECT_EQ(c.errors.GETERRORSTATUS(), 0);
}

TEST(FunctionLayer, ConductivityOfDrySoilAndMualemRange) {
    Column c(false);
    const SoilLayer& L = c.p.layers[1];
    // Very dry soil has a fixed conductivity; the two values 0.0009 and 0.0011 enclose the
    // relative saturation at which the Mualem formula takes over.
    EXPECT_EQ(HCONODE(c.p, c.s, c.errors, 1, thetaAtSe(c, 0.0009)), 1.0e-10);
    for (double se : {0.0011, 0.2, 0.5, 0.9}) {
        const double theta = thetaAtSe(c, se);
        const double seUsed = (theta - 0.05) / 0.40;
        const double expected =
            10.0 * std::pow(seUsed, 0.5) * std::pow(1.0 - std::pow(1.0 - std::pow(seUsed, 2.0), 0.5), 2.0);
        // The tolerance is absolute, 1e-12 here. At 0.0011 the formula gives about 1.2e-13, so the
        // check still tells it from the fixed 1.0e-10 of dry soil.
        EXPECT_NEAR(HCONODE(c.p, c.s, c.errors, 1, theta), expected, 1e-13 * L.KSAT) << se;
    }
    // With preferential flow the Mualem value is scaled by the mobile fraction.
    c.p.swmobi = 1;
    // FMOB is set by hand and the curve limits are left unscaled, so the two calls see the same
    // relative saturation and differ only by the factor 0.4.
    c.s.FMOB[1] = 0.4;
    const double theta = thetaAtSe(c, 0.5);
    c.p.swmobi = 0;
    const double full = HCONODE(c.p, c.s, c.errors, 1, theta);
    c.p.swmobi = 1;
    EXPECT_DOUBLE_EQ(HCONODE(c.p, c.s, c.errors, 1, theta), 0.4 * full);
}

TEST(FunctionLayer, CapacityIsTheDerivativeOfTheWaterContent) {
    Column c(false);
    for (double h : {-2.0, -30.0, -100.0, -800.0, -5000.0}) {
        // The step grows with the head, so the error of the central difference stays small in
        // relation to the capacity. All the heads lie below -1 cm, where the floor cannot hide a
        // wrong derivative.
        const double dh = 1e-4 * std::fabs(h);
        const double numeric = (THENODE(c.p, c.s, 1, h + dh) - THENODE(c.p, c.s, 1, h - dh)) / (2 * dh);
        EXPECT_NEAR(DMCNODE(c.p, c.s, 1, h), numeric, 1e-6 * numeric) << h;
    }
}

TEST(NodeFunctions, CapacityFloorAboveMinusOneCentimetre) {
    // A very flat curve has capacities far below the floor in wet and in dry soil.
    Column c(false, VanGenuchten{0.05, 0.45, 10.0, 1.0e-5, 0.5, 1.5});
    EXPECT_EQ(DMCNODE(c.p, c.s, 1, 0.0), 1.0e-7);
    EXPECT_EQ(DMCNODE(c.p, c.s, 1, -0.5e-8), 1.0e-7);
    EXPECT_EQ(DMCNODE(c.p, c.s, 1, -0.5), 1.0e-7);
    const double dry = DMCNODE(c.p, c.s, 1, -2.0);
    EXPECT_GT(dry, 0.0);
    EXPECT_LT(dry, 1.0e-7);
    Column t(true);
    EXPECT_EQ(DMCNODE(t.p, t.s, 1, 0.0), 1.0e-7);
}

TEST(NodeFunctions, LayerScaledByAFactorZeroHasNoCapacity) {
    // Scaling factor 0: alpha 0, so x = |alpha h| = 0 and n m alpha x^(n-1) ... = 0; the floor
    // still applies above -1 cm.
    Column c(false);
    deriveFunctionLayer(c.p.layers[1], true, 0.0);
    // ALPHAC is held per node, so the zero alpha of the layer reaches the nodes only through this
    // call.
    setDryingBranch(c.p, c.s);
    ASSERT_EQ(c.s.ALPHAC[1], 0.0);
    const double heads[] = {-0.5, -50.0, -3000.0};
    for (int i = 1; i <= 3; ++i) c.s.H[i] = heads[i - 1];
    std::vector<double> terms(c.p.numnod + 2, 0.0);
    updateNodeWater(c.p, c.s, terms);
    for (int i = 1; i <= 3; ++i) {
        const double h = heads[i - 1];
        const double expected = h > -1.0 ? 1.0e-7 : 0.0;
        EXPECT_EQ(DMCNODE(c.p, c.s, i, h), expected) << h;
        EXPECT_EQ(waterContentAndCapacity(c.p, c.s, i, h).cap, expected) << h;
        EXPECT_EQ(c.s.CAP[i], expected) << h;
        // With x = 0 the relative saturation is 1 at each head, so even the node at -3000 cm stays
        // saturated.
        EXPECT_EQ(c.s.THETA[i], 0.45) << h;
    }
}

TEST(NodeFunctions, CombinedCallEqualsTheSeparateFunctions) {
    const double heads[] = {3.0, 0.0, -0.5e-8, -0.005, -0.5, -1.0, -12.0, -150.0, -3000.0, -9.0e5};
    for (int kind = 0; kind < 3; ++kind) {
        Column c(kind == 1);
        if (kind == 2) {  // preferential flow
            SoilLayer& L = c.p.layers[1];
            c.p.swmobi = 1;
            L.pf1 = 1.0, L.fm1 = 1.0, L.pf2 = 3.0, L.fm2 = 0.5;
            L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
        }
        for (double h : heads) {
            c.s.H[2] = h;
            // Scales the curve limits of the node by the fraction at H[2], so it has to follow the
            // new head and precede the water content.
            if (kind == 2) setMobileFraction(c.p, c.s, 2);
            const WaterContentAndCapacity w = waterContentAndCapacity(c.p, c.s, 2, h);
            // Stored before DMCNODE is called: with preferential flow the capacity is a difference
            // from the water content at h, so a value left from the previous head would not belong
            // to it.
            c.s.THETA[2] = THENODE(c.p, c.s, 2, h);
            // Exact equality is intended: the combined call may save work but must give the same
            // bits as the separate functions.
            EXPECT_EQ(w.theta, c.s.THETA[2]) << kind << " h=" << h;
            EXPECT_EQ(w.cap, DMCNODE(c.p, c.s, 2, h)) << kind << " h=" << h;
        }
    }
}

TEST(PreferentialFlow, MobileFractionLineAndLimits) {
    SoilLayer L;
    L.pf1 = 1.0, L.fm1 = 0.9, L.pf2 = 3.0, L.fm2 = 0.5;
    L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
    struct Case {
        double h, f;
    };
    // The slope is -0.2 per unit of pF, the logarithm of the suction in cm. At -100 cm pF is 2 and
    // the fraction 0.9 - 0.2 = 0.7. At -1 cm the line gives 1.1, limited to 1, and at -1.0e6 cm it
    // gives -0.1, limited to 0.3.
    const Case cases[] = {{-100.0, 0.7}, {-10.0, 0.9}, {-1.0, 1.0}, {-0.5, 1.0}, {5.0, 1.0}, {-1.0e6, 0.3}};
    for (const Case& k : cases) EXPECT_NEAR(mobileFraction(L, k.h), k.f, 1e-12) << k.h;
}

TEST(PreferentialFlow, CapacityIsAForwardDifferenceAcrossTheMobileFraction) {
    Column c(false);
    SoilLayer& L = c.p.layers[1];
    c.p.swmobi = 1;
    L.pf1 = 1.0, L.fm1 = 0.9, L.pf2 = 3.0, L.fm2 = 0.5;
    L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
    const double h = -100.0;
    c.s.H[1] = h;
    setMobileFraction(c.p, c.s, 1);
    EXPECT_NEAR(c.s.FMOB[1], 0.7, 1e-12);
    EXPECT_NEAR(c.s.SATWC[1], 0.7 * 0.45, 1e-12);
    c.s.THETA[1] = THENODE(c.p, c.s, 1, h);
    // The value 0.001 in single precision, widened to double. At -100 cm the step becomes 0.001 *
    // (1 + 0.1) = 0.0011 cm.
    const double step = 0.0010000000474974513;
    const double dh = step * (1.0 + step * 100.0);
    // The fraction is taken anew at the shifted head, so the capacity includes the change of the
    // mobile fraction as well as that along the curve. Keeping the fraction at 0.7 would miss the
    // first part.
    const double f2 = mobileFraction(L, h + dh);
    const double x = std::fabs(0.02 * (h + dh));
    const double theta2 = f2 * 0.05 + (f2 * 0.45 - f2 * 0.05) / std::pow(1.0 + x * x, 0.5);
    EXPECT_NEAR(DMCNODE(c.p, c.s, 1, h), (theta2 - c.s.THETA[1]) / dh, 1e-9);
    // Near saturation the step is reversed so that h + dh stays below zero.
    c.s.H[1] = -0.0005;
    setMobileFraction(c.p, c.s, 1);
    c.s.THETA[1] = THENODE(c.p, c.s, 1, -0.5e-3);
    // Both heads of the difference are above -0.01 cm, with a mobile fraction of 1, so the water
    // content does not change between them and the floor is the result.
    EXPECT_EQ(DMCNODE(c.p, c.s, 1, -0.5e-3), 1.0e-7);
}

TEST(TableLayer, RowsOfTheTable) {
    const Column c(true);
    const SoilLayer& L = c.p.layers[1];
    // Rows are 0.01 apart in water content and numbered by it: row 5 is 0.05, the driest, and row
    // 45 is 0.45, saturation.
    EXPECT_EQ(L.ITLO, 5);
    EXPECT_EQ(L.ITHI, 45);
    EXPECT_DOUBLE_EQ(L.THSAT, 0.45);
    EXPECT_DOUBLE_EQ(L.KSAT, 10.0);
    // The saturated row has no interval above it, so its middle head is 0 and its capacity is that
    // of the interval below.
    EXPECT_EQ(L.HMID[45], 0.0);
    EXPECT_EQ(L.CTAB[45], L.CTAB[44]);
    EXPECT_DOUBLE_EQ(L.HMID[10], 0.5 * (L.HTAB[10] + L.HTAB[11]));
    EXPECT_DOUBLE_EQ(L.CTAB[10], 0.01 / (L.HTAB[11] - L.HTAB[10]));
    // Two rows beyond saturation mirror the heads of rows 44 and 43 to positive values and repeat
    // the saturated conductivity.
    EXPECT_EQ(L.HTAB[46], -L.HTAB[44]);
    EXPECT_EQ(L.HTAB[47], -L.HTAB[43]);
    EXPECT_EQ(L.KTAB[46], L.KTAB[45]);
    EXPECT_EQ(L.KTAB[47], L.KTAB[45]);
}

TEST(TableLayer, WaterContentCapacityAndConductivityInterpolate) {
    Column c(true);
    const SoilLayer& L = c.p.layers[1];
    EXPECT_DOUBLE_EQ(THENODE(c.p, c.s, 1, L.HTAB[20]), 0.20);
    EXPECT_DOUBLE_EQ(THENODE(c.p, c.s, 1, 0.5 * (L.HTAB[20] + L.HTAB[21])), 0.205);
    EXPECT_DOUBLE_EQ(THENODE(c.p, c.s, 1, -2.0e6), 0.05);  // below the lowest row
    EXPECT_DOUBLE_EQ(THENODE(c.p, c.s, 1, -0.005), 0.45);
    // Capacity: at a mid-row head it is that interval's capacity, between two mid heads linear.
    EXPECT_DOUBLE_EQ(DMCNODE(c.p, c.s, 1, L.HMID[20]), L.CTAB[20]);
    const double h = 0.25 * L.HMID[20] + 0.75 * L.HMID[21];
    EXPECT_NEAR(DMCNODE(c.p, c.s, 1, h), 0.25 * L.CTAB[20] + 0.75 * L.CTAB[21], 1e-12 * L.CTAB[21]);
    // Conductivity: linear in theta between rows, the saturated row near saturation.
    EXPECT_NEAR(HCONODE(c.p, c.s, c.errors, 1, 0.203), 0.7 * L.KTAB[20] + 0.3 * L.KTAB[21], 1e-12);
    // Interpolation would mix in a twentieth of row 44 here; close to saturation the saturated row
    // is used as it is.
    EXPECT_EQ(HCONODE(c.p, c.s, c.errors, 1, 0.4495), L.KTAB[45]);
    EXPECT_EQ(c.errors.GETERRORSTATUS(), 0);
}

TEST(TableLayer, ConductivityBelowTheTableIsAFatalError) {
    Column c(true);
    EXPECT_NEAR(HCONODE(c.p, c.s, c.errors, 1, 0.05), c.p.layers[1].KTAB[5], 1e-12);
    EXPECT_EQ(c.errors.GETERRORSTATUS(), 0);
    // The returned value is ignored; what counts is the error entry. The lowest row itself, 0.05,
    // is still valid, as checked above.
    HCONODE(c.p, c.s, c.errors, 1, 0.0499);
    EXPECT_EQ(c.errors.GETERRORSTATUS(), 100);
    int code = 0;
    std::string summary, source;
    c.errors.GETFATALERROR(1, code, summary, source);
    EXPECT_EQ(code, 9999);
    EXPECT_EQ(textfmt::trimRight(summary), "calculated water content outside range");
    EXPECT_EQ(textfmt::trimRight(source), "HCONODE");
}

TEST(Conductivities, InterfaceMeansAndStopAtTheFirstError) {
    Column c(true);
    const double thetas[] = {0.0, 0.2, 0.3, 0.4};
    for (int i = 1; i <= 3; ++i) c.s.THETA[i] = thetas[i];
    ASSERT_TRUE(updateConductivities(c.p, c.s, c.errors));
    EXPECT_DOUBLE_EQ(c.s.KMEAN[2], 0.5 * (c.s.KC[1] + c.s.KC[2]));
    EXPECT_DOUBLE_EQ(c.s.KMEAN[3], 0.5 * (c.s.KC[2] + c.s.KC[3]));
    // Below the last node there is no neighbour to average with, so the bottom interface takes the
    // conductivity of that node.
    EXPECT_EQ(c.s.KMEAN[4], c.s.KC[3]);
    c.s.THETA[2] = 0.01;
    // A marker no conductivity can equal. That it survives shows that the loop ended at node 2,
    // whose water content of 0.01 lies below the table.
    c.s.KC[3] = -1.0;
    EXPECT_FALSE(updateConductivities(c.p, c.s, c.errors));
    EXPECT_EQ(c.s.KC[3], -1.0);  // not reached
}

// Four layers of six compartments: function layers with l = 1/2 and with other exponents, and a
// table layer between them (or a third function layer); heads from saturated to very dry in
// every layer.
struct LayeredColumn {
    SoilProfile p;
    SoilWaterState s;
    ErrorRegistry errors;
    std::vector<double> terms = std::vector<double>(kNodeArraySize, 0.0);

    explicit LayeredColumn(bool withTable) {
        p.numnod = 24;
        p.numlay = 4;
        for (int lay = 1; lay <= 4; ++lay) p.botcom[lay] = 6 * lay;
        for (int i = 1; i <= p.numnod; ++i) p.dz[i] = 5.0;
        setFunctionLayer(p.layers[1], VanGenuchten{0.02, 0.40, 15.0, 0.025, 0.5, 1.7});
        setFunctionLayer(p.layers[2], VanGenuchten{0.0, 0.50, 3.0, 0.01, -1.5, 1.3});
        if (withTable)
            setTableLayer(p.layers[3]);
        else
            setFunctionLayer(p.layers[3], VanGenuchten{0.1, 0.45, 1.0, 0.002, 0.5, 1.1});
        setFunctionLayer(p.layers[4], VanGenuchten{0.05, 0.35, 40.0, 0.05, 1.0, 2.5});
        computeGeometry(p);
        setDryingBranch(p, s);
        const double heads[] = {0.0, -0.005, -3.0, -60.0, -2000.0, -2.0e5};
        // Six heads for six compartments per layer, so each layer meets the whole range from
        // saturated to very dry.
        for (int i = 1; i <= p.numnod; ++i) s.H[i] = heads[(i - 1) % 6];
    }
};

TEST(NodeUpdate, TermsOfTheNodeUpdateGiveTheSameConductivities) {
    // Preferential flow scales the branch parameters of function layers only.
    for (int mobile = 0; mobile <= 1; ++mobile) {
        LayeredColumn c(mobile == 0);
        if (mobile == 1) {
            c.p.swmobi = 1;
            for (int lay = 1; lay <= 4; ++lay) {
                SoilLayer& L = c.p.layers[lay];
                L.pf1 = 1.0, L.fm1 = 1.0, L.pf2 = 4.0, L.fm2 = 0.6;
                L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
            }
        }
        updateNodeWater(c.p, c.s, c.terms);
        for (int i = 1; i <= c.p.numnod; ++i) {
            if (mobile == 0) {
                EXPECT_EQ(c.s.THETA[i], THENODE(c.p, c.s, i, c.s.H[i])) << i;
                EXPECT_EQ(c.s.CAP[i], DMCNODE(c.p, c.s, i, c.s.H[i])) << i;
            }
            // A negative term means that none was stored and the conductivity must be found from
            // the water content. That holds for table layers, preferential flow and saturated
            // nodes: node 1 at 0 cm has no term, node 2 at -0.005 cm has one.
            const bool computed = mobile == 0 && c.p.layerOf(i).isFunctionLayer() && c.s.H[i] < -1.0e-8;
            EXPECT_EQ(c.terms[i] >= 0.0, computed) << mobile << " i=" << i;
        }
        // The terms belong to the heads of the last node update; changing a head in between would
        // pair them with the wrong water content.
        ASSERT_TRUE(updateConductivities(c.p, c.s, c.errors, c.terms));
        for (int i = 1; i <= c.p.numnod; ++i) {
            const double k = HCONODE(c.p, c.s, c.errors, i, c.s.THETA[i]);
            EXPECT_NEAR(c.s.KC[i], k, 1e-9 * k) << mobile << " i=" << i << " h=" << c.s.H[i];
            EXPECT_NEAR(nodeConductivity(c.p, c.s, c.errors, i, c.terms), k, 1e-9 * k) << i;
            if (i > 1) {
                EXPECT_EQ(c.s.KMEAN[i], 0.5 * (c.s.KC[i - 1] + c.s.KC[i])) << i;
            }
        }
        EXPECT_EQ(c.s.KMEAN[c.p.numnod + 1], c.s.KC[c.p.numnod]);
        EXPECT_EQ(c.errors.GETERRORSTATUS(), 0);
    }
}

TEST(ConductivitySlopes, AnalyticSlopeIsTheDerivativeOfTheConductivity) {
    // Heads in every range of the layers: the linear rule above relative saturation 0.99, the
    // Mualem range, dry soil, table rows; with and without preferential flow, with the terms of
    // the node update and without them (preferential flow scales function layers only). The
    // slope is compared with a central difference of HCONODE(THENODE(h)), the mobile fraction
    // following h.
    const double heads[] = {-0.005, -0.05, -0.3, -3.0, -17.0, -60.0, -450.0, -2000.0};
    for (int mobile = 0; mobile <= 1; ++mobile) {
        for (bool withTable : {false, true}) {
            if (mobile == 1 && withTable) continue;
            SCOPED_TRACE(std::string(mobile ? "mobile" : "") + (withTable ? " table" : ""));
            LayeredColumn c(withTable);
            c.p.swmobi = mobile;
            if (mobile == 1) {
                for (int lay = 1; lay <= 4; ++lay) {
                    SoilLayer& L = c.p.layers[lay];
                    L.pf1 = 0.5, L.fm1 = 1.0, L.pf2 = 4.0, L.fm2 = 0.5;
                    L.FMSLOPE = (L.fm2 - L.fm1) / (L.pf2 - L.pf1);
                }
            }
            // Eight heads over layers of six compartments shift the series from layer to layer,
            // and the factors 1, 1.1 and 1.2 keep repeats apart: node 1 gets -0.005 cm, node 9
            // -0.0055 cm.
            for (int i = 1; i <= c.p.numnod; ++i) c.s.H[i] = heads[(i - 1) % 8] * (1.0 + 0.1 * ((i - 1) / 8));
            std::vector<double> shape(kNodeArraySize, 0.0), k(kNodeArraySize, 0.0), dk(kNodeArraySize, 0.0),
                dkFromHeads(kNodeArraySize, 0.0), dkOfKC(kNodeArraySize, 0.0);
            updateNodeWater(c.p, c.s, c.terms, shape);
            ASSERT_TRUE(updateConductivities(c.p, c.s, c.errors, c.terms));
            // The slopes are found in three ways that must agree: together with the
            // conductivities, from the heads alone (empty terms), and from known conductivities
            // with the stored terms.
            EXPECT_TRUE(conductivitiesAndSlopes(c.p, c.s, c.terms, shape, k, dk));
            conductivitySlopes(c.p, c.s, c.s.KC, {}, {}, dkFromHeads);
            conductivitySlopes(c.p, c.s, c.s.KC, c.terms, shape, dkOfKC);
            for (int i = 1; i <= c.p.numnod; ++i) {
                const double h = c.s.H[i];
                SCOPED_TRACE("i=" + std::to_string(i) + " h=" + std::to_string(h));
                EXPECT_NEAR(k[i], c.s.KC[i], 1e-12 * c.s.KC[i]);
                // A copy of the state to move the head of compartment i.
                SoilWaterState s = c.s;
                const auto conductivity = [&](double hh) {
                    s.H[i] = hh;
                    // The fraction must follow the shifted head before the water content is
                    // computed, or the difference would miss its share of the slope.
                    if (mobile == 1) setMobileFraction(c.p, s, i);
                    return HCONODE(c.p, s, c.errors, i, THENODE(c.p, s, i, hh));
                };
                // At least 1.0e-6 cm. At -0.005 cm both shifted heads stay in the saturated range,
                // the difference is 0, and the absolute part of the tolerance decides.
                const double e = 1.0e-6 * std::max(1.0, std::fabs(h));
                const double difference = (conductivity(h + e) - conductivity(h - e)) / (2.0 * e);
                const double tolerance = 1.0e-5 * std::fabs(difference) + 1.0e-12;
                EXPECT_NEAR(dk[i], difference, tolerance);
                EXPECT_NEAR(dkFromHeads[i], difference, tolerance);
                EXPECT_NEAR(dkOfKC[i], dk[i], 1.0e-12 * std::fabs(dk[i]));
            }
        }
    }
}

// Hysteresis: drying alpha 0.02, wetting alpha 0.04, tau 0.2 cm.
struct HystereticColumn : Column {
    HystereticColumn() : Column(false, VanGenuchten{0.05, 0.45, 10.0, 0.02, 0.5, 2.0, 0.04}) {
        p.swhyst = 2;
        p.tau = 0.2;
    }
    void setNode(int i, double hprev, double h) {
        s.HPREV[i] = hprev;
        s.H[i] = h;
        // The water content comes from the branch the node is on now, so a test that starts on the
        // wetting curve sets BRANCH and ALPHAC before calling this.
        s.THETA[i] = THENODE(p, s, i, h);
    }
};

TEST(Hysteresis, NoSwitchOutsideTheHeadWindow) {
    HystereticColumn c;
    c.setNode(1, -500.0, -5.0);       // wetted strongly, but wetter than -10 cm
    c.setNode(2, -90000.0, -2000.0);  // wetted strongly, but drier than -1000 cm
    c.setNode(3, -100.0, -99.9);      // inside the window, but less than tau
    UPDATE(c.p, c.s);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(c.s.BRANCH[i], -1) << i;
        EXPECT_EQ(c.s.ALPHAC[i], 0.02) << i;
    }
    c.s.BRANCH[1] = c.s.BRANCH[2] = 1;  // on the wetting branch, now drying strongly
    c.setNode(1, -5.0, -9.9);
    // The previous head lies on the edge of the window and the new one far outside it, so the
    // switch is refused because of the new head.
    c.setNode(2, -1000.0, -50000.0);
    UPDATE(c.p, c.s);
    EXPECT_EQ(c.s.BRANCH[1], 1);
    EXPECT_EQ(c.s.BRANCH[2], 1);
}

TEST(Hysteresis, SwitchToWettingPassesThroughTheCurrentPoint) {
    HystereticColumn c;
    c.setNode(2, -300.0, -200.0);
    const double theta = c.s.THETA[2];
    UPDATE(c.p, c.s);
    EXPECT_EQ(c.s.BRANCH[2], 1);
    EXPECT_EQ(c.s.ALPHAC[2], 0.04);
    EXPECT_EQ(c.s.SATWC[2], 0.45);
    // At -200 cm the drying curve gives 0.147 and the wetting curve a relative saturation of
    // 0.124. The residual that puts the wetting curve through this point is (0.147 - 0.45 * 0.124)
    // / (1 - 0.124), about 0.104.
    EXPECT_GT(c.s.RESWC[2], 0.05);
    EXPECT_EQ(c.s.H[2], -200.0);
    EXPECT_NEAR(THENODE(c.p, c.s, 2, -200.0), theta, 1e-14);
    EXPECT_EQ(c.s.CAP[2], DMCNODE(c.p, c.s, 2, -200.0));
}

TEST(Hysteresis, SwitchToDryingPassesThroughTheCurrentPoint) {
    HystereticColumn c;
    // On the main wetting curve, the head falls from -150 to -200 cm.
    c.s.BRANCH[2] = 1;
    c.s.ALPHAC[2] = 0.04;
    c.setNode(2, -150.0, -200.0);
    const double theta = c.s.THETA[2];
    UPDATE(c.p, c.s);
    EXPECT_EQ(c.s.BRANCH[2], -1);
    EXPECT_EQ(c.s.ALPHAC[2], 0.02);
    EXPECT_EQ(c.s.RESWC[2], 0.05);
    // Drying adjusts the other end. The point is at 0.0996, the relative saturation on the drying
    // curve 0.2425, so the saturated content becomes 0.05 + 0.0496 / 0.2425, about 0.255.
    EXPECT_LT(c.s.SATWC[2], 0.45);
    EXPECT_EQ(c.s.H[2], -200.0);
    EXPECT_NEAR(THENODE(c.p, c.s, 2, -200.0), theta, 1e-14);
}

TEST(Hysteresis, LimitedScanningCurveRecomputesTheHead) {
    HystereticColumn c;
    // A water content near residual at -500 cm: the wetting curve through it would need a
    // residual below cofgen(1); the limit moves the head onto the limited curve.
    c.s.HPREV[2] = -900.0;
    c.s.H[2] = -500.0;
    // Set directly, since the drying curve would give about 0.09 at this head. The wetting curve
    // through 0.06 needs a residual of about 0.0395; held at 0.05, it meets 0.06 near -1000 cm
    // instead.
    c.s.THETA[2] = 0.06;
    UPDATE(c.p, c.s);
    EXPECT_EQ(c.s.BRANCH[2], 1);
    EXPECT_EQ(c.s.RESWC[2], 0.05);
    EXPECT_NE(c.s.H[2], -500.0);
    EXPECT_NEAR(THENODE(c.p, c.s, 2, c.s.H[2]), 0.06, 1e-12);
}

TEST(Hysteresis, EqualAlphasNeverSwitch) {
    HystereticColumn c;
    // Element 8 is the wetting alpha. A difference of 0.5e-4 from the drying alpha counts as none,
    // so the heads that cause a switch in the earlier test leave the branch alone here.
    c.p.layers[1].cofgen[8] = 0.02 + 0.5e-4;
    c.setNode(2, -300.0, -200.0);
    UPDATE(c.p, c.s);
    EXPECT_EQ(c.s.BRANCH[2], -1);
    EXPECT_EQ(c.s.ALPHAC[2], 0.02);
}

TEST(Storage, MobileAndImmobileWater) {
    Column c(false);
    c.p.layers[1].thetim = 0.1;
    const double theta[] = {0.0, 0.3, 0.2, 0.1};
    const double fmob[] = {0.0, 1.0, 0.5, 0.4};
    for (int i = 1; i <= 3; ++i) c.s.THETA[i] = theta[i], c.s.FMOB[i] = fmob[i];
    c.s.storage = 7.0;
    WATCON(c.p, c.s);
    EXPECT_EQ(c.s.storagePrevious, 7.0);
    // Each node adds its mobile water and the immobile content times the remaining fraction. Node
    // 3 gives 0.1 + 0.6 * 0.1 = 0.16, and the column 10 * 0.71 = 7.1 cm.
    EXPECT_NEAR(c.s.storage, 10.0 * (0.3 + 0.2 + 0.05 + 0.1 + 0.06), 1e-12);
}

}  // namespace
}  // namespace orvan::soil
