#include "soil/vg_table.hpp"

#include <cmath>
#include <numbers>

namespace orvan::soil {

void VanGenuchtenTable::reset(double n, double m) {
    n_ = n;
    m_ = m;
    for (auto& o : octaves_) o.reset();
}

VanGenuchtenTable::Powers VanGenuchtenTable::closedForm(double x) const {
    const double xn = std::pow(x, n_);
    return {xn, std::pow(1.0 + xn, -m_)};
}

namespace {

// 1 - T from xn = x^n. T = u^m, u = x^n/(1 + x^n): in wet soil (u < 1/2) 1 - T directly; in dry
// soil, where T approaches 1, from 1 - u = 1/(1 + x^n) without cancellation.
double oneMinusTermOf(double xn, double m) {
    if (xn < 1.0) return 1.0 - std::pow(xn / (1.0 + xn), m);
    return -std::expm1(m * std::log1p(-1.0 / (1.0 + xn)));
}

}  // namespace

double VanGenuchtenTable::closedOneMinusTerm(double x) const {
    return oneMinusTermOf(std::pow(x, n_), m_);
}

const VanGenuchtenTable::Octave* VanGenuchtenTable::fill(int octave) const {
    auto o = std::make_unique<Octave>();
    const double scale = std::ldexp(1.0, octave + static_cast<int>(kFirstExponent) - 1023);
    constexpr int nodes = kCoefficients;
    std::array<double, nodes> sk{};
    for (int k = 0; k < nodes; ++k) sk[k] = std::cos(std::numbers::pi * (k + 0.5) / nodes);
    // Chebyshev polynomials T_j as monomials in s: tj[j][p] is the coefficient of s^p.
    std::array<std::array<double, nodes>, nodes> tj{};
    tj[0][0] = 1.0;
    tj[1][1] = 1.0;
    for (int j = 2; j < nodes; ++j)
        for (int p = 0; p < nodes; ++p) tj[j][p] = (p > 0 ? 2.0 * tj[j - 1][p - 1] : 0.0) - tj[j - 2][p];
    // cos(pi j (k + 1/2)/nodes) of the discrete Chebyshev transform.
    std::array<std::array<double, nodes>, nodes> cosJK{};
    for (int j = 0; j < nodes; ++j)
        for (int k = 0; k < nodes; ++k) cosJK[j][k] = std::cos(std::numbers::pi * j * (k + 0.5) / nodes);
    for (int seg = 0; seg < kSegments; ++seg) {
        // Segment seg spans mantissas 1 + seg/32 .. 1 + (seg + 1)/32; s = -1 .. 1 across it.
        const double centre = 1.0 + (seg + 0.5) / kSegments;
        const double half = 0.5 / kSegments;
        std::array<double, nodes> fx{}, fs{}, fd{};
        for (int k = 0; k < nodes; ++k) {
            const double x = scale * (centre + half * sk[k]);
            const Powers v = closedForm(x);
            fx[k] = v.xn;
            fs[k] = v.se;
            fd[k] = oneMinusTermOf(v.xn, m_);
        }
        auto& c = o->coef[seg];
        for (int j = 0; j < nodes; ++j) {
            double ax = 0.0, as = 0.0, ad = 0.0;
            for (int k = 0; k < nodes; ++k) {
                const double t = cosJK[j][k];
                ax += fx[k] * t;
                as += fs[k] * t;
                ad += fd[k] * t;
            }
            const double w = (j == 0 ? 1.0 : 2.0) / nodes;
            for (int p = j % 2; p <= j; p += 2) {  // T_j has the powers of the parity of j up to j
                c[p] += w * ax * tj[j][p];
                c[kCoefficients + p] += w * as * tj[j][p];
                c[2 * kCoefficients + p] += w * ad * tj[j][p];
            }
        }
    }
    octaves_[octave] = std::move(o);
    return octaves_[octave].get();
}

}  // namespace orvan::soil
