#include "solute_heat/solute_implicit.hpp"

#include <algorithm>
#include <cmath>

namespace orvan::solute_heat {

namespace {

constexpr double kUpstreamPeclet = 2.0;
constexpr double kChordFloor = 1.0e-6;   // relative concentration of the chord at c = 0
constexpr double kPivotLimit = 3.0e-38;  // pivot magnitude of a singular system
// The leading minors of the implicit system are rescaled outside this range.
constexpr double kMinorLow = 1.0e-100;
constexpr double kMinorHigh = 1.0e100;

}  // namespace

bool implicitFluxConcentrations(const soil::SoilProfile& p, const soil::SoilWaterState& w,
                                const SoluteStepInputs& in, double ftop, SoluteState& s) {
    const SoluteParameters& par = s.par;
    SoluteWork& work = s.work;
    const int n = p.numnod;
    const double dt = in.dt;
    const bool linear = std::fabs(par.frexp - 1.0) < kLinearIsotherm;
    const bool decomposes = par.decpot > 0.0;

    // Row i: LO c1(i-1) + DI c1(i) + UP c1(i+1) = RHS, eliminated as it is built (Thomas
    // algorithm): GAMMA(i) = UP(i-1) / pivot(i-1), CFLUX(i) the partial solution. The pivots are
    // the ratios pivot(i) = P(i) / P(i-1) of the leading minors P(i) = DI P(i-1) - LO UP(i-1)
    // P(i-2), whose recurrence needs no division (the quotients stay off the chain from row to
    // row); P is rescaled by a power of 2 before it overflows or underflows. F(i-1) =
    // alphaUp cf(i) + betaUp cf(i-1) + constUp, F(0) = ftop.
    double alphaUp = 0.0, betaUp = 0.0, constUp = ftop;
    double upPrev = 0.0, xPrev = 0.0;
    double minor = 1.0, minorPrev = 0.0;  // P(i-1), P(i-2)
    bool singular = false;
    for (int i = 1; i <= n; ++i) {
        const int lay = p.LAYER[i];
        const soil::SoilLayer& L = p.layers[lay];
        const double dz = p.dz[i];
        const double perDz = 1.0 / dz;
        const double c0 = s.CML[i];
        const double sorption = par.kf * L.dryBulkDensity * w.FMOB[i];
        double chord = sorption;
        if (sorption > 0.0 && !linear)
            chord = sorption * std::pow(std::max(c0 / par.cref, kChordFloor), par.frexp - 1.0);

        // First-order sinks K (1/d, per unit concentration) and sources SRC (mg/cm3/d).
        double k = par.tscf * w.QROOT[i] * perDz, src = 0.0;
        if (decomposes && par.fdepth[lay] != 0.0) {
            const double theta0 = waterContentAt(w, in.thetaStart, i, 0.0);
            const double ft =
                in.heat ? temperatureFactor(par.gampar, in.TSOIL[static_cast<std::size_t>(i)]) : 1.0;
            k += ft * par.decpot * moistureFactor(theta0, par.rtheta, par.bexp) * par.fdepth[lay] *
                 (theta0 + chord);
        }
        for (int d = 0; d < work.drainageLevels; ++d) {
            const double qd = w.QDRA[work.DRAINAGELEVEL[d]][i];
            if (qd > 0.0)
                k += qd * perDz;
            else if (qd < 0.0)
                src -= qd * s.CGROUND * perDz;
        }
        if (w.FMOB[i] < 0.99) {
            k += par.kmobil;
            src += par.kmobil * s.CIM[i];
        }
        if (in.cracks) src += w.QCRIN[i] * s.CRACKCONC * perDz;

        // F(i) = alpha cf(i+1) + beta cf(i) + constant.
        double alpha = 0.0, beta = 0.0, constant = 0.0, cBelow = 0.0;
        if (i < n) {
            // Central weights, or upstream where the cell Peclet number |q| DNODE / (TI DISP)
            // exceeds 2 (central weights would make the solution oscillate there).
            // TI DISP = ldis |q| + TI DD.
            const double q = w.QFLUX[i + 1];
            double spread = par.ldis * std::fabs(q);
            if (par.ddif > 0.0) {
                const double ti = p.WDOWN[i] * w.THETA[i + 1] + p.WUP[i + 1] * w.THETA[i];
                spread += ti * diffusion(par, ti, L.THSAT);
            }
            double below = p.WDOWN[i], above = p.WUP[i + 1];
            if (std::fabs(q) * p.DNODE[i + 1] > kUpstreamPeclet * spread) {
                below = q > 0.0 ? 1.0 : 0.0;  // upward flow comes from below
                above = 1.0 - below;
            }
            const double e = spread / p.DNODE[i + 1];
            work.WBELOW[i] = below;
            work.WABOVE[i] = above;
            work.COND[i] = e;
            alpha = q * below + e;
            beta = q * above - e;
            cBelow = s.CML[i + 1];
        } else {
            const double q = w.QFLUX[n + 1];
            if (q > 0.0)
                constant = q * s.CGROUND;
            else
                beta = q;
        }

        const double r = 0.5 * dt * perDz;
        const double cAbove = i > 1 ? s.CML[i - 1] : 0.0;
        const double lo = r * betaUp;
        const double di = w.THETA[i] + chord - r * (beta - alphaUp) + 0.5 * dt * k;
        const double rhs = s.SOLAMT[i] + r * (alpha * cBelow + (beta - alphaUp) * c0 - betaUp * cAbove) -
                           0.5 * dt * k * c0 + dt * src + 2.0 * r * (constant - constUp);
        work.GAMMA[i] = i > 1 ? upPrev * minorPrev / minor : 0.0;
        double next = di * minor - lo * upPrev * minorPrev;  // P(i)
        const double magnitude = std::fabs(next);
        if (!(magnitude > kMinorLow && magnitude < kMinorHigh) && magnitude > 0.0 && std::isfinite(next)) {
            const int e = std::ilogb(next);
            next = std::ldexp(next, -e);
            minor = std::ldexp(minor, -e);
        }
        const double inversePivot = minor / next;  // 1 / pivot(i)
        if (!(std::fabs(next) > kPivotLimit * std::fabs(minor))) singular = true;
        xPrev = rhs * inversePivot - lo * inversePivot * xPrev;  // one product on the chain
        minorPrev = minor;
        minor = next;
        work.CFLUX[i] = xPrev;
        upPrev = -r * alpha;
        alphaUp = alpha;
        betaUp = beta;
        constUp = constant;
    }
    if (singular) {
        for (int i = 1; i <= n; ++i) work.CFLUX[i] = s.CML[i];
        return false;
    }
    // Back substitution, then the mean of the start and the end.
    double next = work.CFLUX[n];
    work.CFLUX[n] = 0.5 * (s.CML[n] + next);
    for (int i = n - 1; i >= 1; --i) {
        next = work.CFLUX[i] - work.GAMMA[i + 1] * next;
        work.CFLUX[i] = 0.5 * (s.CML[i] + next);
    }
    return true;
}

}  // namespace orvan::solute_heat
