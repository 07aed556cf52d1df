#include "model/vg_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "model/hydraulics.hpp"
#include "soil/initsol.hpp"
#include "soil_fixtures.hpp"

namespace orvan::soil {
namespace {

// The closed forms in extended precision: x^n, S = (1 + x^n)^(-m) and 1 - (x^n/(1 + x^n))^m.
struct Exact {
    long double xn, se, oneMinusTerm;
};
Exact exact(double x, double n) {
    const long double ln = n, lm = 1.0L - 1.0L / ln;
    const long double xn = powl(x, ln);
    // 1 - T from u = x^n/(1 + x^n) in wet soil, from 1 - u = 1/(1 + x^n) in dry soil.
    const long double d =
        xn < 1.0L ? 1.0L - powl(xn / (1.0L + xn), lm) : -expm1l(lm * log1pl(-1.0L / (1.0L + xn)));
    return {xn, powl(1.0L + xn, -lm), d};
}

double relative(double v, long double e) {
    return e == 0.0L ? std::fabs(v) : static_cast<double>(fabsl((v - e) / e));
}

// The tables of real soils (n from 1.01 for heavy clay to 8 for uniform sand), at every head from
// -1e-8 to -1e12 cm in steps of 1/97 of a decade, for the drying and wetting alphas of a fine
// and a coarse soil: each of the three functions within 1e-10 of its closed form. x = alpha |h|
// then runs from below the table's range (closed forms) through all its octaves to above it.
TEST(VanGenuchtenTable, MatchesTheClosedFormsOverTheWholeHeadRange) {
    for (const double n : {1.01, 1.05, 1.1, 1.25, 1.5, 2.0, 3.0, 5.0, 8.0}) {
        VanGenuchtenTable t;
        t.reset(n, 1.0 - 1.0 / n);
        double worst = 0.0;
        for (const double alpha : {0.001, 0.0123, 0.08, 0.5}) {
            for (int step = 0; step <= 20 * 97; ++step) {
                const double h = -1.0e-8 * std::pow(10.0, step / 97.0);
                const double x = std::fabs(alpha * h);
                const Exact e = exact(x, n);
                const VanGenuchtenTable::Powers v = t.at(x);
                worst = std::max({worst, relative(v.xn, e.xn), relative(v.se, e.se),
                                  relative(t.oneMinusTerm(x), e.oneMinusTerm)});
            }
        }
        EXPECT_LT(worst, 1.0e-10) << "n = " << n;
    }
}

// Heads inside single segments, where interpolation is at its worst between the nodes, and at
// the segment and octave boundaries.
TEST(VanGenuchtenTable, MatchesBetweenAndAtSegmentBoundaries) {
    const double n = 1.7;
    VanGenuchtenTable t;
    t.reset(n, 1.0 - 1.0 / n);
    for (const int octave : {-40, -3, 0, 1, 12, 39}) {
        for (int k = 0; k <= 32 * 16; ++k) {
            const double x = std::ldexp(1.0 + k / (32.0 * 16.0), octave);
            for (const double y : {x, std::nextafter(x, 0.0)}) {
                const Exact e = exact(y, n);
                const VanGenuchtenTable::Powers v = t.at(y);
                EXPECT_LT(relative(v.xn, e.xn), 1.0e-10) << y;
                EXPECT_LT(relative(v.se, e.se), 1.0e-10) << y;
                EXPECT_LT(relative(t.oneMinusTerm(y), e.oneMinusTerm), 1.0e-10) << y;
            }
        }
    }
}

// x = 0 (a zero alpha or head), and the copies of a table: a copy and an assignment take the
// exponents and fill their own octaves; reset() for new exponents drops the filled ones, so that
// a layer derived again (a scaled run) gives the values of its new exponents.
TEST(VanGenuchtenTable, CopiesAndResetGiveTheValuesOfTheirExponents) {
    VanGenuchtenTable a;
    a.reset(2.0, 0.5);
    EXPECT_EQ(a.at(0.0).xn, 0.0);
    EXPECT_EQ(a.at(0.0).se, 1.0);
    EXPECT_EQ(a.oneMinusTerm(0.0), 1.0);
    const double x = 3.0;
    const double before = a.at(x).se;  // fills the octave of x
    EXPECT_NEAR(before, std::pow(10.0, -0.5), 1e-15);
    VanGenuchtenTable copy(a);
    VanGenuchtenTable assigned;
    assigned = a;
    EXPECT_EQ(copy.at(x).se, before);
    EXPECT_EQ(assigned.at(x).se, before);
    a.reset(3.0, 2.0 / 3.0);
    EXPECT_NEAR(a.at(x).se, std::pow(28.0, -2.0 / 3.0), 1e-15);
    EXPECT_EQ(copy.at(x).se, before);
}

// Through the node functions: a layer derived once and again with a scaling factor keeps the
// closed forms of the water content and capacity of its current exponents.
TEST(VanGenuchtenTable, NodeFunctionsFollowTheLayerDerivation) {
    SoilProfile p;
    SoilWaterState s;
    testing::setUniformColumn(p, 3, 10.0);
    testing::setFunctionLayer(p.layers[1], testing::VanGenuchten{0.05, 0.45, 10.0, 0.02, 0.5, 2.0});
    computeGeometry(p);
    testing::setDryingBranch(p, s);
    const double h = -150.0;
    const auto closedTheta = [&](double n) {
        return 0.05 + 0.40 / std::pow(1.0 + std::pow(0.02 * 150.0, n), 1.0 - 1.0 / n);
    };
    EXPECT_NEAR(THENODE(p, s, 1, h), closedTheta(2.0), 1e-14);
    testing::setFunctionLayer(p.layers[1], testing::VanGenuchten{0.05, 0.45, 10.0, 0.02, 0.5, 1.3});
    EXPECT_NEAR(THENODE(p, s, 1, h), closedTheta(1.3), 1e-14);
}

}  // namespace
}  // namespace orvan::soil
