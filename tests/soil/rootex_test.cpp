// Root water extraction: the distribution of the potential transpiration over the root zone,
// the water stress factor, the dry threshold of the day's demand, the layer switch of the
// optimal-uptake head and salinity stress.
#include "soil/rootex.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "soil/initsol.hpp"
#include "soil_fixtures.hpp"

namespace orvan::soil {
namespace {

// A column with the given compartment thicknesses (cm); layer 1 down to compartment
// firstLayerBottom, layer 2 below; heads of -100 cm everywhere.
struct Column {
    SoilProfile p;
    SoilWaterState s;

    explicit Column(const std::vector<double>& dz, int firstLayerBottom = 0) {
        const int n = static_cast<int>(dz.size());
        p.numnod = n;
        for (int i = 1; i <= n; ++i) p.dz[i] = dz[static_cast<std::size_t>(i - 1)];
        if (firstLayerBottom > 0 && firstLayerBottom < n) {
            p.numlay = 2;
            p.botcom[1] = firstLayerBottom;
            p.botcom[2] = n;
        } else {
            p.numlay = 1;
            p.botcom[1] = n;
        }
        for (int lay = 1; lay <= p.numlay; ++lay) p.layers[lay].THSAT = 0.4;
        computeGeometry(p);
        for (int i = 1; i <= n; ++i) {
            s.H[i] = -100.0;
            s.THETA[i] = 0.3;
        }
    }
    double rootExtractionSum(int from, int to) const {
        double sum = 0.0;
        for (int i = from; i <= to; ++i) sum += s.QROOT[i];
        return sum;
    }
};

// Stress heads that leave a head of -100 cm unstressed.
RootUptakeParameters unstressed(const std::vector<double>& rdctb, double rdmax) {
    RootUptakeParameters c;
    c.hlim1 = -10.0;
    c.hlim2u = c.hlim2l = -25.0;
    c.hlim3h = -400.0;
    c.hlim3l = -800.0;
    c.hlim4 = -8000.0;
    c.adcrh = 0.5;
    c.adcrl = 0.1;
    c.rdctb = rdctb;
    c.RDMAX = rdmax;
    return c;
}

std::vector<double> repeat(int n, double v) {
    return std::vector<double>(static_cast<std::size_t>(n), v);
}

std::vector<double> join(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Normalised root densities (midpoint rule over 0..1 gives 1).
const std::vector<double> kUniform = {0.0, 1.0, 1.0, 1.0};
const std::vector<double> kTriangle = {0.0, 2.0, 1.0, 0.0};
// Dense topsoil, breakpoints not on compartment boundaries.
const std::vector<double> kBent = {0.0, 1.8, 0.33, 1.5, 0.7, 0.4, 1.0, 0.1};

TEST(RootExtraction, PotentialUptakeOfTheRootZoneIsThePotentialTranspiration) {
    struct Case {
        std::string what;
        std::vector<double> dz;
        std::vector<double> rdctb;
        double RD, RDMAX;
        int bottom;  // expected root-zone bottom compartment
        bool belowProfile;
    };
    const std::vector<double> fine = repeat(50, 1.0);
    const std::vector<double> mixed = join(join(repeat(10, 1.0), repeat(10, 2.0)), repeat(10, 5.0));
    const std::vector<Case> cases = {
        {"fine, triangle, mid-compartment", fine, kTriangle, 23.5, 40.0, 24, false},
        {"fine, bent, on a boundary", fine, kBent, 30.0, 40.0, 30, false},
        {"mixed, triangle, mid-compartment", mixed, kTriangle, 27.0, 40.0, 19, false},
        {"mixed, bent, in the 5 cm compartments", mixed, kBent, 43.7, 60.0, 23, false},
        {"mixed, bent, at RDMAX", mixed, kBent, 60.0, 60.0, 26, false},
        {"coarse, bent, at RDMAX (few compartments)", repeat(6, 10.0), kBent, 45.0, 45.0, 5, false},
        {"coarse, uniform below RDMAX: uniform distribution", repeat(6, 10.0), kTriangle, 35.0, 60.0, 4,
         false},
        {"coarse, deeper than the profile", repeat(6, 10.0), kTriangle, 75.0, 80.0, 6, true},
        {"mixed, bent, deeper than the profile", mixed, kBent, 95.0, 100.0, 30, true},
        {"within 1e-6 cm of a boundary", fine, kUniform, 20.0000005, 40.0, 20, false},
    };
    for (const Case& c : cases) {
        Column col(c.dz);
        RootExtractionInput in;
        in.ZROOT = -c.RD;
        in.TRPOT = 0.4;
        in.crop = unstressed(c.rdctb, c.RDMAX);
        const RootZone zone = ROOTEX(col.p, col.s, in);
        EXPECT_EQ(zone.bottom, c.bottom) << c.what;
        EXPECT_EQ(zone.belowProfile, c.belowProfile) << c.what;
        EXPECT_NEAR(col.rootExtractionSum(1, zone.bottom), 0.4, 1e-14) << c.what;
        EXPECT_NEAR(col.s.QROSUM, 0.4, 1e-14) << c.what;
        EXPECT_EQ(col.rootExtractionSum(zone.bottom + 1, col.p.numnod), 0.0) << c.what;
        for (int i = 1; i <= zone.bottom; ++i)
            EXPECT_GE(col.s.QROOT[i], 0.0) << c.what << " compartment " << i;
    }
}

TEST(RootExtraction, DistributionFollowsTheRootDensityOrTheThickness) {
    // Uniform: 20 cm of roots in 5 cm compartments, four compartments of 0.125 cm/d each.
    {
        Column col(repeat(10, 5.0));
        RootExtractionInput in{-20.0, 0.5, unstressed(kTriangle, 60.0), {}};
        ROOTEX(col.p, col.s, in);
        for (int i = 1; i <= 4; ++i) EXPECT_NEAR(col.s.QROOT[i], 0.125, 1e-15) << i;
        EXPECT_EQ(col.s.QROOT[5], 0.0);
    }
    // A root zone ending in the middle of a compartment takes half of it.
    {
        Column col(repeat(10, 5.0));
        RootExtractionInput in{-17.5, 0.35, unstressed(kUniform, 60.0), {}};
        ROOTEX(col.p, col.s, in);
        EXPECT_NEAR(col.s.QROOT[1], 0.1, 1e-15);
        EXPECT_NEAR(col.s.QROOT[4], 0.05, 1e-15);
    }
    // Triangular density in 1 cm compartments: uptake falls linearly with depth, 2 TRPOT/RD at
    // the top and nearly 0 at the root-zone bottom.
    {
        Column col(repeat(40, 1.0));
        RootExtractionInput in{-20.0, 0.4, unstressed(kTriangle, 20.0), {}};
        ROOTEX(col.p, col.s, in);
        EXPECT_NEAR(col.s.QROOT[1], 0.4 / 20.0 * 2.0 * (1.0 - 0.5 / 20.0), 1e-12);
        EXPECT_NEAR(col.s.QROOT[20], 0.4 / 20.0 * 2.0 * (0.5 / 20.0), 1e-12);
        for (int i = 2; i <= 20; ++i) EXPECT_LT(col.s.QROOT[i], col.s.QROOT[i - 1]) << i;
    }
    // Breakpoints of the density inside compartments and a root zone ending 3.7 cm into a 5 cm
    // compartment: each compartment takes (b - a) TRPOT/RD times the mean of the density at its
    // top, its centre and its bottom (the centre of the last one lies below RD), the whole root
    // zone TRPOT. Values evaluated from these equations apart from the model.
    {
        Column col(join(join(repeat(10, 1.0), repeat(10, 2.0)), repeat(10, 5.0)));
        RootExtractionInput in{-43.7, 0.4, unstressed(kBent, 60.0), {}};
        ROOTEX(col.p, col.s, in);
        struct Expected {
            int i;
            double q;
        };
        for (Expected e : {Expected{1, 0.016866367970627884}, Expected{10, 0.015101816419519484},
                           Expected{11, 0.029615448988669503}, Expected{17, 0.01727274472274351},
                           Expected{20, 0.009578664085478064}, Expected{21, 0.0172081222171891},
                           Expected{23, 0.0047904764400863485}})
            EXPECT_NEAR(col.s.QROOT[e.i], e.q, 1e-15) << "compartment " << e.i;
        EXPECT_EQ(col.s.QROOT[24], 0.0);
    }
}

TEST(RootExtraction, NoRootsNoUptake) {
    for (double zroot : {0.0, -0.0009}) {
        Column col(repeat(10, 5.0));
        col.s.QROOT[1] = 1.0;  // left over from the last step of the crop before
        col.s.QROSUM = 1.0;
        RootExtractionInput in{zroot, 0.5, unstressed(kUniform, 60.0), {}};
        EXPECT_EQ(ROOTEX(col.p, col.s, in).bottom, 0);
        EXPECT_EQ(col.s.QROSUM, 0.0);
        EXPECT_EQ(col.s.QROOT[1], 0.0);
    }
}

TEST(RootExtraction, WaterStressFactorAtAndAroundEachLimitingHead) {
    const double hlim1 = -10.0, hlim2 = -25.0, hlim3 = -400.0, hlim4 = -8000.0;
    struct Case {
        double h, factor;
    };
    const std::vector<Case> cases = {
        {5.0, 0.0},
        {-9.99, 0.0},
        {-10.0, 0.0},
        {-17.5, 0.5},
        {-24.99, 14.99 / 15.0},
        {-25.0, 1.0},
        {-25.01, 1.0},
        {-100.0, 1.0},
        {-400.0, 1.0},
        {-400.01, 7599.99 / 7600.0},
        {-4200.0, 0.5},
        {-7999.0, 1.0 / 7600.0},
        {-8000.0, 0.0},
        {-8000.01, 0.0},
        {-20000.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(waterStressFactor(c.h, hlim1, hlim2, hlim3, hlim4), c.factor, 1e-12) << "h = " << c.h;
    // Optimal uptake reaching up to the wet limit: no division by a zero head range.
    EXPECT_EQ(waterStressFactor(-10.0, -10.0, -10.0, -400.0, -8000.0), 1.0);
    EXPECT_EQ(waterStressFactor(-9.0, -10.0, -10.0, -400.0, -8000.0), 0.0);
}

TEST(RootExtraction, DryThresholdFollowsTheDemand) {
    RootUptakeParameters c = unstressed(kUniform, 60.0);
    struct Case {
        double demand, hlim3;
    };
    for (Case k : {Case{0.05, -800.0}, Case{0.1, -800.0}, Case{0.2, -700.0}, Case{0.3, -600.0},
                   Case{0.4, -500.0}, Case{0.5, -400.0}, Case{0.9, -400.0}})
        EXPECT_NEAR(dryThreshold(k.demand, c), k.hlim3, 1e-9) << "demand " << k.demand;
    c.adcrl = c.adcrh = 0.3;  // one demand limit: a step, no interpolation
    EXPECT_EQ(dryThreshold(0.3, c), -400.0);
    EXPECT_EQ(dryThreshold(0.29, c), -800.0);

    // In a time step the day's demand picks the threshold: at -600 cm the uptake is reduced at
    // high demand and full at low demand.
    for (double trpot : {0.5, 0.1}) {
        Column col(repeat(10, 5.0));
        for (int i = 1; i <= 10; ++i) col.s.H[i] = -600.0;
        RootExtractionInput in{-20.0, trpot, unstressed(kUniform, 60.0), {}};
        ROOTEX(col.p, col.s, in);
        const double expected = trpot == 0.5 ? trpot * (-8000.0 + 600.0) / (-8000.0 + 400.0) : trpot;
        EXPECT_NEAR(col.s.QROSUM, expected, 1e-14) << "TRPOT " << trpot;
    }
}

TEST(RootExtraction, OptimalHeadOfTheFirstLayerAndOfTheLayersBelow) {
    Column col(repeat(10, 5.0), 3);
    for (int i = 1; i <= 10; ++i) col.s.H[i] = -20.0;
    RootUptakeParameters c = unstressed(kUniform, 60.0);
    c.hlim2u = -15.0;  // -20 is drier: optimal in layer 1
    c.hlim2l = -30.0;  // -20 is wetter: (hlim1 - h)/(hlim1 - hlim2l) = 0.5 below
    RootExtractionInput in{-30.0, 0.6, c, {}};
    ROOTEX(col.p, col.s, in);
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(col.s.QROOT[i], (i <= 3 ? 1.0 : 0.5) * 0.1, 1e-15) << i;
    EXPECT_NEAR(col.s.QROSUM, 0.45, 1e-15);
}

TEST(RootExtraction, SalinityStressFromTheConcentrationOfTheSoilWater) {
    // EC = 1.492 c theta/thsat; theta/thsat = 0.75. ecmax 2, ecslop 5.
    RootUptakeParameters c = unstressed(kUniform, 60.0);
    c.ecmax = 2.0;
    c.ecslop = 5.0;
    const double perConcentration = 1.4919999837875366 * 0.75;
    struct Case {
        double EC, factor;
    };
    for (Case k : {Case{0.0, 1.0}, Case{1.99, 1.0}, Case{2.0, 1.0}, Case{12.0, 0.5}, Case{22.0, 0.0},
                   Case{40.0, 0.0}}) {
        Column col(repeat(10, 5.0));
        std::vector<double> cml(kNodeArraySize, k.EC / perConcentration);
        RootExtractionInput in{-20.0, 0.4, c, cml};
        ROOTEX(col.p, col.s, in);
        EXPECT_NEAR(col.s.QROSUM, 0.4 * k.factor, 1e-12) << "EC " << k.EC;
    }
    // Without solute transport there are no concentrations and no salinity stress.
    Column col(repeat(10, 5.0));
    RootExtractionInput in{-20.0, 0.4, c, {}};
    ROOTEX(col.p, col.s, in);
    EXPECT_NEAR(col.s.QROSUM, 0.4, 1e-15);
}

}  // namespace
}  // namespace orvan::soil
