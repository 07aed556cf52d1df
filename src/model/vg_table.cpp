#include "model/vg_table.hpp"

#include <cmath>
#include <numbers>

namespace orvan::soil {

void VanGenuchtenTable::reset(double n, double m) {
    n_ = n;
    m_ = m;
    for (auto& o : octaves_) o.reset();
    segments_.assign(kOctaves * kSegments, nullptr);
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

namespace {

constexpr int kNodes = VanGenuchtenTable::kDegree + 1;

// The Chebyshev nodes s_k = cos(pi (k + 1/2)/nodes) in [-1, 1], the cosines cos(pi j (k + 1/2)/nodes)
// of the discrete Chebyshev transform, and the Chebyshev polynomials T_j as monomials in s
// (tj[j][p] the coefficient of s^p).
struct ChebyshevBasis {
    std::array<double, kNodes> sk{};
    std::array<std::array<double, kNodes>, kNodes> cosJK{};
    std::array<std::array<double, kNodes>, kNodes> tj{};
};

ChebyshevBasis makeBasis() {
    ChebyshevBasis b;
    for (int k = 0; k < kNodes; ++k) b.sk[k] = std::cos(std::numbers::pi * (k + 0.5) / kNodes);
    for (int j = 0; j < kNodes; ++j)
        for (int k = 0; k < kNodes; ++k) b.cosJK[j][k] = std::cos(std::numbers::pi * j * (k + 0.5) / kNodes);
    b.tj[0][0] = 1.0;
    b.tj[1][1] = 1.0;
    for (int j = 2; j < kNodes; ++j)
        for (int p = 0; p < kNodes; ++p)
            b.tj[j][p] = (p > 0 ? 2.0 * b.tj[j - 1][p - 1] : 0.0) - b.tj[j - 2][p];
    return b;
}

}  // namespace

const double* VanGenuchtenTable::fill(std::uint64_t index) const {
    static const ChebyshevBasis basis = makeBasis();  // constants, made once
    const int octave = static_cast<int>(index / kSegments);
    const int seg = static_cast<int>(index % kSegments);
    if (!octaves_[octave]) octaves_[octave] = std::make_unique<Octave>();
    Octave& o = *octaves_[octave];
    const double scale = std::ldexp(1.0, octave + static_cast<int>(kFirstExponent) - 1023);
    // Segment seg spans mantissas 1 + seg/32 .. 1 + (seg + 1)/32; s = -1 .. 1 across it.
    const double centre = 1.0 + (seg + 0.5) / kSegments;
    const double half = 0.5 / kSegments;
    std::array<double, kNodes> fx{}, fs{}, fd{};
    for (int k = 0; k < kNodes; ++k) {
        const double x = scale * (centre + half * basis.sk[k]);
        const Powers v = closedForm(x);
        fx[k] = v.xn;
        fs[k] = v.se;
        fd[k] = oneMinusTermOf(v.xn, m_);
    }
    auto& c = o.coef[seg];
    c.fill(0.0);
    for (int j = 0; j < kNodes; ++j) {
        double ax = 0.0, as = 0.0, ad = 0.0;
        for (int k = 0; k < kNodes; ++k) {
            const double t = basis.cosJK[j][k];
            ax += fx[k] * t;
            as += fs[k] * t;
            ad += fd[k] * t;
        }
        const double w = (j == 0 ? 1.0 : 2.0) / kNodes;
        for (int p = j % 2; p <= j; p += 2) {  // T_j has the powers of the parity of j up to j
            c[p] += w * ax * basis.tj[j][p];
            c[kCoefficients + p] += w * as * basis.tj[j][p];
            c[2 * kCoefficients + p] += w * ad * basis.tj[j][p];
        }
    }
    segments_[index] = c.data();
    return c.data();
}

}  // namespace orvan::soil
