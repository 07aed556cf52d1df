#include "solute_heat/solute.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solute_heat/solute_implicit.hpp"

namespace orvan::solute_heat {

namespace {

using soil::SoilProfile;
using soil::SoilWaterState;

// Amounts closer to 0 than this (mg/cm3 of soil) are set to 0, so that a front spreading into
// clean soil leaves no denormal numbers behind: it lies 30 orders of magnitude below any amount
// above 1e-250 mg/cm3, far below the balance's rounding. A negative amount (a sink that took
// more than a sub-step's share) stays as it is, with concentration 0, and is refilled by what
// flows in: no solute is created or lost.
constexpr double kNegligibleAmount = 1.0e-280;
constexpr double kInfiltrating = -1.0e-6;     // QTOP below which water infiltrates (cm/d)
constexpr double kIsothermTolerance = 0.001;  // relative change that ends the iteration
constexpr int kMaxSubstitutions = 100;
constexpr double kMinDtsolu = 0.001;      // d
constexpr double kNoCrackWater = 1.0e-7;  // cm of water below which no water passes the cracks

// (c/cref)^frexp, exact for the linear isotherm.
double relativePower(double c, double cref, double frexp) {
    const double r = c / cref;
    return frexp == 1.0 ? r : std::pow(r, frexp);
}

// The adsorbed amount per soil volume for unit BULKDENS kf: cref (c/cref)^frexp.
double adsorbed(double c, const SoluteParameters& par) {
    return par.kf > 0.0 ? par.cref * relativePower(c, par.cref, par.frexp) : 0.0;
}

// SAMPRO and SAMAQ; SAMCRA is kept by the crack part of the step.
void computeStorages(const SoilProfile& p, SoluteState& s) {
    double sum = 0.0;
    for (int i = 1; i <= p.numnod; ++i) sum += (s.SOLAMT[i] + s.SOLAMTIM[i]) * p.dz[i];
    s.SAMPRO = sum + s.PONDSOL;
    s.SAMAQ = s.CGROUND * s.par.poros * s.par.haquif;
}

// The crack water of the step: mixes what the cracks held, the exchange of the last step and
// what entered in this one; IN is the solute that entered (mg/cm2).
void mixCrackWater(const SoluteStepInputs& in, double solIn, SoluteState& s) {
    const CrackStep& c = in.crack;
    const double mass = s.CRACKCONC * c.storagePrevious + s.CRACKEXCH + solIn;
    const double water = (c.bypass + c.inflowTotal) * in.dt + c.storage;
    if (water > kNoCrackWater) {
        s.CRACKCONC = mass / water;
        s.CRACKEXCH = 0.0;
    } else {
        // No water passed through the cracks: the solute waits there for the next water.
        s.CRACKCONC = 0.0;
        s.CRACKEXCH = mass;
    }
    s.CRACKINWATER = (in.NETRAIN + in.IRRFLUX) * c.area * in.dt + c.pondToCracks;
    s.CRACKINCONC = s.CRACKINWATER > kNoCrackWater ? solIn / s.CRACKINWATER : 0.0;
}

// The drainage levels that exchange water with some compartment in the step.
void setDrainageLevels(const SoilProfile& p, const SoilWaterState& w, const SoluteStepInputs& in,
                       SoluteState& s) {
    SoluteWork& work = s.work;
    work.drainageLevels = 0;
    if (!in.drainage) return;
    for (int l = 1; l <= soil::kMaxDrainageLevels; ++l) {
        const double* q = w.QDRA[l].data();
        bool flows = false;
        for (int i = 1; i <= p.numnod; ++i) flows |= q[i] != 0.0;
        if (flows) work.DRAINAGELEVEL[work.drainageLevels++] = l;
    }
}

// One pass of the compartment loop over h (d), from the fraction f0 to f1 of the water step. The
// fluxes and rates take the concentrations cf: those at the start of the pass (the explicit
// scheme, whose dispersion then carries the correction 0.5 h V^2 of its first-order time error)
// or the implicit scheme's mean of the start and end of the step.
struct TransportPass {
    double h = 0.0, f0 = 0.0, f1 = 1.0;
    const double* cf = nullptr;
    // Weights of the concentrations below and above the lower interface of i.
    const double* wbelow = nullptr;
    const double* wabove = nullptr;
    double ftop = 0.0;         // solute flux through the soil surface (mg/cm2/d, negative into the soil)
    double crackBudget = 0.0;  // solute the cracks hold for the matrix (mg/cm2)
    double negligible = 0.0;   // amounts within this of 0 are set to 0 (mg/cm3)
};

void transport(const SoilProfile& p, const SoilWaterState& w, const SoluteStepInputs& in,
               const TransportPass& pass, SoluteState& s) {
    const SoluteParameters& par = s.par;
    const SoluteWork& work = s.work;
    const int n = p.numnod;
    const bool decomposes = par.decpot > 0.0;
    const double h = pass.h;
    const double* cf = pass.cf;
    const bool linear = std::fabs(par.frexp - 1.0) < kLinearIsotherm;

    double fup = pass.ftop * h;
    s.PONDSOL += fup;
    double sdrain = 0.0;
    for (int i = 1; i <= n; ++i) {
        const int lay = p.LAYER[i];
        const soil::SoilLayer& L = p.layers[lay];
        const double rho = L.dryBulkDensity;
        const double theta = waterContentAt(w, in.thetaStart, i, pass.f0);  // at the start of the pass
        const double thetaEnd = waterContentAt(w, in.thetaStart, i, pass.f1);
        const double fmob = w.FMOB[i];
        const double dz = p.dz[i];
        const double cold = s.CML[i];
        const double c = cf[i];

        // Flux through the lower interface over the pass, positive upward (mg/cm2).
        double flow;
        if (i < n) {
            const double cnext = cf[i + 1];
            const double ci = pass.wbelow[i] * cnext + pass.wabove[i] * c;
            flow = (w.QFLUX[i + 1] * ci + work.COND[i] * (cnext - c)) * h;
        } else {
            const double q = w.QFLUX[n + 1];
            flow = (q > 0.0 ? q * s.CGROUND : q * c) * h;
            s.stepBottom += flow;
        }

        // Decomposition, mobile region (mg/cm3/d).
        double kd = 0.0, decm = 0.0;
        if (decomposes && par.fdepth[lay] != 0.0) {
            const double ft =
                in.heat ? temperatureFactor(par.gampar, in.TSOIL[static_cast<std::size_t>(i)]) : 1.0;
            kd = ft * par.decpot * moistureFactor(theta, par.rtheta, par.bexp) * par.fdepth[lay];
            decm = kd * theta * c + kd * rho * fmob * par.kf * adsorbed(c, par);
            s.DECTOT += decm * h * dz;
        }

        // Root uptake (mg/cm2/d).
        const double u = par.tscf * w.QROOT[i] * c;
        s.ROTTOT += u * h;

        // Exchange with the immobile region (mg/cm3/d, positive from mobile to immobile).
        const bool immobile = fmob < 0.99;
        const double ex = immobile ? par.kmobil * (c - s.CIM[i]) : 0.0;

        // Lateral drainage (mg/cm2/d): out at the compartment's concentration, in at CGROUND.
        double dr = 0.0;
        for (int k = 0; k < work.drainageLevels; ++k) {
            const double qd = w.QDRA[work.DRAINAGELEVEL[k]][i];
            if (qd != 0.0) dr += qd * (qd > 0.0 ? c : s.CGROUND);
        }
        sdrain += dr;
        s.SQDRA += dr * h;

        // Solute the lateral infiltration brings from the cracks (mg/cm3), and the exchange with
        // the water entering the cracks above their bottom (mg/cm2): at most what the compartment
        // holds after the step's other terms, at most what the cracks hold the other way.
        const double fromCracks = in.cracks ? w.QCRIN[i] * s.CRACKCONC * h / dz : 0.0;
        double amount = s.SOLAMT[i] + (flow - fup) / dz - (decm + (u + dr) / dz + ex) * h + fromCracks;
        if (in.cracks && p.Z[i] > in.crack.bottom && s.CRACKINWATER > 0.0 && p.difdes > 0.0) {
            double toCracks = (c - s.CRACKINCONC) * s.CRACKINWATER * p.difdes * dz * (h / in.dt);
            if (toCracks > 0.0)
                toCracks = std::min(toCracks, std::max(amount * dz, 0.0));
            else
                toCracks = std::max(toCracks, -std::max(pass.crackBudget + s.CRACKEXCH, 0.0));
            s.CRACKEXCH += toCracks;
            amount -= toCracks / dz;
        }
        if (std::fabs(amount) < pass.negligible) amount = 0.0;
        s.SOLAMT[i] = amount;
        if (amount <= 0.0)
            s.CML[i] = 0.0;
        else if (linear)
            s.CML[i] = amount / (thetaEnd + par.kf * rho * fmob);
        else
            s.CML[i] =
                isothermConcentration(amount, thetaEnd, par.kf * rho * fmob, par.cref, par.frexp, cold);

        if (immobile) {
            const double fim = 1.0 - fmob;
            const double cim = s.CIM[i];
            const double deci = fim * kd * (L.thetim * cim + par.kf * rho * adsorbed(cim, par));
            s.DECTOT += deci * h * dz;
            double amountim = s.SOLAMTIM[i] + (ex - deci) * h;
            if (std::fabs(amountim) < pass.negligible) amountim = 0.0;
            s.SOLAMTIM[i] = amountim;
            s.CIM[i] = amountim > 0.0 ? isothermConcentration(amountim / fim, L.thetim, par.kf * rho,
                                                              par.cref, par.frexp, cim)
                                      : 0.0;
        }
        fup = flow;
    }

    // The aquifer reservoir receives the drained solute and loses it with the drainage water.
    if (par.swbr == 1) {
        const double rho = p.layers[p.LAYER[n]].dryBulkDensity;
        const double r = par.poros + rho * par.kfsat;
        const double da = par.decsat * s.CGROUND * r;
        const double out = w.QDRAIN > 0.0 ? w.QDRAIN * s.CGROUND : 0.0;
        s.CGROUND += h / r * ((sdrain - out) / par.haquif - da);
    }
    s.stepSurfaceWater += w.QDRAIN * s.CGROUND * h;
}

}  // namespace

double temperatureFactor(double gampar, double T) {
    return T < 35.0 ? std::exp(gampar * (T - 20.0)) : std::exp(15.0 * gampar);
}

double moistureFactor(double theta, double rtheta, double bexp) {
    if (rtheta <= 0.0) return 1.0;
    return std::min(1.0, std::pow(theta / rtheta, bexp));
}

double isothermConcentration(double amount, double water, double sorption, double cref, double frexp,
                             double start) {
    if (std::fabs(frexp - 1.0) < kLinearIsotherm) {
        const double capacity = water + sorption;
        return capacity > 0.0 ? amount / capacity : 0.0;
    }
    double c = std::max(start, 1.0e-6);
    for (int k = 0; k < kMaxSubstitutions; ++k) {
        const double next = amount / (water + sorption * std::pow(c / cref, frexp - 1.0));
        const bool done = std::fabs(next - c) < kIsothermTolerance * next;
        c = next;
        if (done) return c;
    }
    // Bisection of f(c) = water c + sorption cref (c/cref)^frexp - amount, which rises strictly
    // from -amount at c = 0; either term alone bounds the root from above.
    double hi = std::numeric_limits<double>::infinity();
    if (water > 0.0) hi = amount / water;
    if (sorption > 0.0) hi = std::min(hi, cref * std::pow(amount / (sorption * cref), 1.0 / frexp));
    if (!std::isfinite(hi)) return 0.0;
    double lo = 0.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (lo + hi);
        if (water * mid + sorption * cref * std::pow(mid / cref, frexp) < amount)
            lo = mid;
        else
            hi = mid;
        if (hi - lo < kIsothermTolerance * hi) break;
    }
    return 0.5 * (lo + hi);
}

void initialSolutes(const SoilProfile& p, const SoilWaterState& w, SoluteState& s) {
    SoluteParameters& par = s.par;
    if (p.swmobi != 1) par.kmobil = 0.0;
    for (int i = 1; i <= p.numnod; ++i) {
        const soil::SoilLayer& L = p.layerOf(i);
        const double c = par.cmli[i];
        const double ads = L.dryBulkDensity * par.kf * adsorbed(c, par);
        const double fmob = w.FMOB[i];
        s.CML[i] = c;
        if (fmob > 0.995) {
            s.CIM[i] = 0.0;
            s.SOLAMT[i] = w.THETA[i] * c + ads;
            s.SOLAMTIM[i] = 0.0;
        } else {
            s.CIM[i] = c;
            s.SOLAMT[i] = w.THETA[i] * c + ads * fmob;
            s.SOLAMTIM[i] = (L.thetim * c + ads) * (1.0 - fmob);
        }
    }
    s.PONDSOL = 0.0;
    s.PONDCONC = 0.0;
    s.CRACKCONC = 0.0;
    s.CRACKEXCH = 0.0;
    s.CRACKINWATER = 0.0;
    s.CRACKINCONC = 0.0;
    s.SAMCRA = 0.0;
}

void startSoluteBalance(const SoilProfile& p, SoluteState& s) {
    s.SQRAIN = s.SQIRR = s.DECTOT = s.ROTTOT = 0.0;
    s.SQBOT = s.SQDRA = s.SQRAP = s.SQSUR = 0.0;
    s.stepBottom = s.stepSurfaceWater = 0.0;
    computeStorages(p, s);
    s.SOLSTART = s.SAMPRO + s.SAMCRA;
}

void interfaceTerms(const SoilProfile& p, const SoilWaterState& w, SoluteState& s) {
    const SoluteParameters& par = s.par;
    SoluteWork& work = s.work;
    for (int j = 1; j < p.numnod; ++j) {
        const double ti = p.WDOWN[j] * w.THETA[j + 1] + p.WUP[j + 1] * w.THETA[j];
        const double v = std::fabs(w.QFLUX[j + 1]) / ti;
        work.TI[j] = ti;
        work.VEL[j] = v;
        work.DISP[j] = par.ldis * v + diffusion(par, ti, p.layerOf(j).THSAT);
    }
}

double stableSoluteStep(const SoilProfile& p, const SoilWaterState& w, SoluteState& s,
                        std::span<const double> thetaStart) {
    const SoluteParameters& par = s.par;
    const SoluteWork& work = s.work;
    const int n = p.numnod;
    interfaceTerms(p, w, s);
    // The largest inverse of the two bounds, with one division per compartment: the convection
    // bound (sqrt(D^2 + V^2 dz^2) - D) / V^2 is dz^2 / (sqrt(D^2 + V^2 dz^2) + D).
    double inverse = 0.0;
    for (int j = 1; j <= n; ++j) {
        const double thetaEnd = w.THETA[j];
        // The bounds hold over the whole step: the drier of its start and end.
        const double theta =
            thetaStart.empty() ? thetaEnd : std::min(thetaEnd, thetaStart[static_cast<std::size_t>(j)]);
        const double dd = j < n ? work.DISP[j] - par.ldis * work.VEL[j] : 0.0;
        const double dz = p.dz[j];
        const double dz2 = dz * dz;
        const double perDz2Theta = 1.0 / (dz2 * theta);
        const double perTheta = dz2 * perDz2Theta;
        const double d = std::max(par.ldis * std::fabs(w.QFLUX[j]) * perTheta + dd, 1.0e-8);
        inverse = std::max(inverse, 2.0 * d * perDz2Theta);
        const double v = std::max(std::fabs(w.QFLUX[j]), std::fabs(w.QFLUX[j + 1])) * perTheta;
        if (v > 0.0) {
            const double dp = par.ldis * v + dd;
            inverse = std::max(inverse, (std::sqrt(dp * dp + v * v * dz2) + dp) * theta * perDz2Theta);
        }
    }
    return inverse > 0.0 ? 1.0 / inverse : std::numeric_limits<double>::infinity();
}

void SOLUTE(const SoilProfile& p, const SoilWaterState& w, const SoluteStepInputs& in, SoluteState& s) {
    const SoluteParameters& par = s.par;
    const double dt = in.dt;

    // The explicit scheme's stable step and its sub-steps; the implicit scheme has no such bound
    // and takes the whole step at once.
    const bool implicitScheme = par.swsolscheme == 1;
    int substeps = 1;
    if (implicitScheme) {
        s.DTSOLU = in.dtmax;
    } else {
        const double stable = stableSoluteStep(p, w, s, in.thetaStart);
        s.DTSOLU = std::max(std::min(in.dtmax, stable), kMinDtsolu);
        if (dt > stable) substeps = static_cast<int>(std::ceil(dt / stable * (1.0 - 1.0e-12)));
    }
    s.substeps = substeps;
    const double h = dt / substeps;
    setDrainageLevels(p, w, in, s);

    // Ponding layer: the rain and irrigation solute falling on the soil matrix (the crack area's
    // share goes into the cracks), and the concentration of the water that was on the surface
    // during the step: what is left, what infiltrated and what went into the cracks.
    const double area = in.cracks ? in.crack.area : 0.0;
    const double pondToCracks = in.cracks ? in.crack.pondToCracks : 0.0;
    const double arriving = (in.IRRFLUX * s.IRRCONC + in.NETRAIN * par.cpre) * dt;
    s.PONDSOL += arriving * (1.0 - area);
    double ftop = 0.0;
    const bool infiltrates = w.QTOP < kInfiltrating;
    if (infiltrates || pondToCracks > 0.0) {
        const double water = w.POND + (infiltrates ? -w.QTOP * dt : 0.0) + pondToCracks;
        s.PONDCONC = water > 0.0 ? s.PONDSOL / water : 0.0;
        if (infiltrates) ftop = w.QTOP * s.PONDCONC;
    } else {
        s.PONDCONC = 0.0;
    }

    double crackBudget = 0.0;
    if (in.cracks) {
        const double fromPond = std::min(pondToCracks * s.PONDCONC, s.PONDSOL);
        s.PONDSOL -= fromPond;
        mixCrackWater(in, fromPond + arriving * area, s);
        crackBudget = in.crack.storage * s.CRACKCONC;
    }

    s.stepBottom = 0.0;
    s.stepSurfaceWater = 0.0;
    TransportPass pass;
    pass.ftop = ftop;
    pass.crackBudget = crackBudget;
    pass.negligible = kNegligibleAmount;
    SoluteWork& work = s.work;
    if (implicitScheme) {
        // One pass over the whole step with the Crank-Nicolson concentrations.
        implicitFluxConcentrations(p, w, in, ftop, s);
        pass.h = dt;
        pass.cf = work.CFLUX.data();
        pass.wbelow = work.WBELOW.data();
        pass.wabove = work.WABOVE.data();
        transport(p, w, in, pass, s);
    } else {
        // Equal sub-steps, each from the concentrations the one before left, with central
        // interface concentrations and the dispersion corrected by 0.5 h V^2.
        for (int i = 1; i < p.numnod; ++i) {
            const double v = work.VEL[i];
            work.COND[i] = work.TI[i] * (work.DISP[i] + 0.5 * h * v * v) / p.DNODE[i + 1];
        }
        pass.h = h;
        pass.cf = s.CML.data();
        pass.wbelow = p.WDOWN.data();
        pass.wabove = p.WUP.data() + 1;
        for (int k = 0; k < substeps; ++k) {
            pass.f0 = static_cast<double>(k) / substeps;
            pass.f1 = k + 1 == substeps ? 1.0 : static_cast<double>(k + 1) / substeps;
            transport(p, w, in, pass, s);
        }
    }
    if (s.PONDSOL < 0.0) s.PONDSOL = 0.0;  // rounding of the sub-steps' sum when all of it infiltrated

    computeStorages(p, s);
    s.SAMCRA = in.cracks ? in.crack.storage * s.CRACKCONC + s.CRACKEXCH : 0.0;
}

void SLTBAL(const SoluteStepInputs& in, SoluteState& s) {
    s.SQRAIN += in.NETRAIN * s.par.cpre * in.dt;
    s.SQIRR += in.IRRFLUX * s.IRRCONC * in.dt;
    s.SQBOT += s.stepBottom;
    s.SQSUR += s.stepSurfaceWater;
    if (in.cracks) s.SQRAP += in.crack.bypass * s.CRACKCONC * in.dt;
}

double soluteBalance(const SoluteState& s) {
    return s.SAMPRO + s.SAMCRA - (s.SQRAIN + s.SQIRR) - s.SQBOT + s.SQDRA + s.SQRAP + s.DECTOT + s.ROTTOT -
           s.SOLSTART;
}

}  // namespace orvan::solute_heat
