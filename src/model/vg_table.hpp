#pragma once
// The two powers of the Mualem-Van Genuchten retention curve of one layer, x^n and
// S = (1 + x^n)^(-m), x = |alpha h|, interpolated from a table instead of computed by two calls of
// pow per compartment and pass; and the factor 1 - T of the Mualem conductivity,
// T = (1 - S^(1/m))^m = (x^n/(1 + x^n))^m, which the table holds with its full relative precision
// also in dry soil, where T approaches 1 and 1 - T computed from T would lose its digits.
//
// The table covers x in [2^-40, 2^40), that is every head of practical interest for any alpha,
// in octaves of 32 segments each; a segment holds, for each of the three functions, the
// polynomial of degree 6 in the local coordinate s in [-1, 1] that interpolates the closed form
// at the 7 Chebyshev nodes of the segment. A segment spans at most 1/32 of its x, so the
// interpolation error is below 2e-12 relative for n up to 5 and below 1e-10 for n up to 10
// (measured by the tests against the closed forms over the whole head range). Outside the
// covered range the closed forms are evaluated.
//
// Segments are filled when a head first falls in them (a column uses a few dozen), so building
// costs next to nothing at start-up. The filled octaves are a cache of values that follow from n and m alone:
// a copy of a table starts empty, and reset() empties it for new exponents.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvan::soil {

class VanGenuchtenTable {
  public:
    struct Powers {
        double xn;  // x^n
        double se;  // (1 + x^n)^(-m), the relative saturation
    };

    VanGenuchtenTable() = default;
    VanGenuchtenTable(const VanGenuchtenTable& other) { reset(other.n_, other.m_); }
    VanGenuchtenTable& operator=(const VanGenuchtenTable& other) {
        if (this != &other) reset(other.n_, other.m_);
        return *this;
    }
    VanGenuchtenTable(VanGenuchtenTable&&) noexcept = default;
    VanGenuchtenTable& operator=(VanGenuchtenTable&&) noexcept = default;

    // New exponents n and m; the filled octaves are dropped.
    void reset(double n, double m);

    // x^n and (1 + x^n)^(-m) for x >= 0.
    Powers at(double x) const {
        const Segment g = segmentOf(x);
        if (!g.coef) return closedForm(x);
        return {horner(g.coef, g.s), horner(g.coef + kCoefficients, g.s)};
    }

    // 1 - (x^n/(1 + x^n))^m for x >= 0.
    double oneMinusTerm(double x) const {
        const Segment g = segmentOf(x);
        if (!g.coef) return closedOneMinusTerm(x);
        return horner(g.coef + 2 * kCoefficients, g.s);
    }

    // The closed forms, pow for pow.
    Powers closedForm(double x) const;
    double closedOneMinusTerm(double x) const;

    static constexpr int kDegree = 6;
    static constexpr int kSegmentBits = 5;
    static constexpr int kSegments = 1 << kSegmentBits;  // per octave
    static constexpr std::uint64_t kOctaves = 80;        // 2^-40 .. 2^40
    static constexpr std::uint64_t kFirstExponent = 1023 - 40;

  private:
    static constexpr int kCoefficients = kDegree + 1;
    static constexpr int kLowBits = 52 - kSegmentBits;
    static constexpr std::uint64_t kLowMask = (std::uint64_t{1} << kLowBits) - 1;
    static constexpr double kLowScale = 2.0 / static_cast<double>(std::uint64_t{1} << kLowBits);

    struct Octave {
        // Per segment: the coefficients of x^n, then those of S, then those of 1 - T, lowest power
        // first.
        std::array<std::array<double, 3 * kCoefficients>, kSegments> coef;
    };

    struct Segment {
        const double* coef;  // null outside the covered range
        double s;            // coordinate of x in the segment, -1..1
    };

    Segment segmentOf(double x) const {
        const std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
        // The exponent and the leading mantissa bits of x number its segment across the octaves.
        const std::uint64_t index = (ix >> kLowBits) - (kFirstExponent << kSegmentBits);  // wraps for small x
        if (index >= segments_.size()) return {nullptr, 0.0};
        const double* c = segments_[index];
        if (!c) c = fill(index);
        // The mantissa bits below those of the segment give the coordinate in it, exactly.
        const auto low = static_cast<std::int64_t>(ix & kLowMask);
        return {c, static_cast<double>(low) * kLowScale - 1.0};
    }

    static double horner(const double* c, double s) {
        double v = c[kDegree];
        for (int k = kDegree - 1; k >= 0; --k) v = v * s + c[k];
        return v;
    }

    // Fills segment `index` (octave index / 32, segment index % 32) and returns its coefficients.
    const double* fill(std::uint64_t index) const;

    double n_ = 0.0;
    double m_ = 0.0;
    mutable std::array<std::unique_ptr<Octave>, kOctaves> octaves_{};
    // The coefficients of each segment of the covered range once filled, null before; empty
    // before the first reset (every value then from the closed forms).
    mutable std::vector<const double*> segments_;
};

}  // namespace orvan::soil
