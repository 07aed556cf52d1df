#include "soil/headcalc.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/tridag.hpp"
#include "model/hydraulics.hpp"
#include "soil/bottom_boundary.hpp"

namespace orvan::soil {

namespace {

constexpr int kMaxIterations = 6;
constexpr double kHeadTolerance = 0.01;
constexpr double kHeadScaleFloor = 10.0;     // cm
constexpr double kTopHeadLimit = 50.0;       // cm
constexpr double kSeepageTolerance = 0.001;  // cm
constexpr int kNoConvergenceCode = 5010;
// The iteration taken when the designed one fails at the minimum step: Newton with the update
// limited in water content, up to this many tested passes.
constexpr int kFallbackPasses = 200;
constexpr double kLimitedUpdateShare = 0.1;     // a correction above 10 % of |h| is taken in water content
constexpr double kLimitedUpdateTheta = 1.0e-6;  // cm3/cm3 from saturation or residual content
constexpr double kLimitedDryingFactor = 10.0;
constexpr double kPondTolerance = 1.0e-6;  // cm: the pond below which water counts as none
// cm3/cm3: with hysteresis, a water content this close to the rows' is kept as it is, and one this
// close to the residual or saturated content of the branch keeps its head.
constexpr double kKeptWaterTolerance = 1.0e-12;
constexpr double kBranchEnd = 1.0e-6;
// cm: the largest correction of a converged step in a compartment saturated at both heads.
constexpr double kSaturatedHeadChange = 1.0;

class Assembly {
  public:
    Assembly(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors, double dt)
        : p_(p), s_(s), task_(task), w_(task.solver), errors_(errors), dt_(dt), n_(p.numnod) {}

    // A row built in full in the mixed form: CAP H - (THETA - THPREV) - DTHIMM + flux terms.
    void fullRow(int i) {
        const double dz = p_.dz[i];
        const double f = dt_ / dz;
        double lo = 0.0, up = 0.0;
        double rhs = s_.CAP[i] * s_.H[i] - (s_.THETA[i] - s_.THPREV[i]) - s_.DTHIMM[i] +
                     f * (-w_.sink[i] + s_.QCRIN[i]);
        if (i > 1) {
            lo = -dt_ * s_.KMEAN[i] / (dz * p_.DNODE[i]);
            rhs += f * s_.KMEAN[i];
        }
        if (i < n_) {
            up = -dt_ * s_.KMEAN[i + 1] / (dz * p_.DNODE[i + 1]);
            rhs -= f * s_.KMEAN[i + 1];
        }
        double di = s_.CAP[i] - lo - up;
        if (i == 1) {
            if (task_.top.topType == 1) {
                const double c = dt_ * s_.KMEAN[1] / (p_.DNODE[1] * dz);
                di += c;
                rhs += f * s_.KMEAN[1] + c * task_.top.HSURF;
            } else {
                rhs -= f * s_.QTOP;
            }
        }
        if (i == n_) {
            if (headBottom()) {
                lo = 0.0;
                up = 0.0;
                di = 1.0;
                rhs = s_.H[n_];
            } else if (seepageActive) {
                lo = 0.0;
                up = 0.0;
                di = 1.0;
                rhs = -p_.DNODE[n_ + 1];
            } else {
                rhs += f * s_.QBOT;
            }
        }
        w_.LO[i] = lo;
        w_.UP[i] = up;
        w_.DI[i] = di;
        w_.RHS[i] = rhs;
    }

    void firstAssembly() {
        fullRow(1);
        // The rows between, as fullRow builds them (the same operations in the same order),
        // without its tests for the boundary rows.
        const double* CAP = s_.CAP.data();
        const double* H = s_.H.data();
        const double* THETA = s_.THETA.data();
        const double* THPREV = s_.THPREV.data();
        const double* DTHIMM = s_.DTHIMM.data();
        const double* KMEAN = s_.KMEAN.data();
        const double* QCRIN = s_.QCRIN.data();
        const double* sink = w_.sink.data();
        const double* dz = p_.dz.data();
        const double* DNODE = p_.DNODE.data();
        double* LO = w_.LO.data();
        double* UP = w_.UP.data();
        double* DI = w_.DI.data();
        double* RHS = w_.RHS.data();
        for (int i = 2; i <= n_ - 1; ++i) {
            const double f = dt_ / dz[i];
            double rhs = CAP[i] * H[i] - (THETA[i] - THPREV[i]) - DTHIMM[i] + f * (-sink[i] + QCRIN[i]);
            const double lo = -dt_ * KMEAN[i] / (dz[i] * DNODE[i]);
            rhs += f * KMEAN[i];
            const double up = -dt_ * KMEAN[i + 1] / (dz[i] * DNODE[i + 1]);
            rhs -= f * KMEAN[i + 1];
            LO[i] = lo;
            UP[i] = up;
            DI[i] = CAP[i] - lo - up;
            RHS[i] = rhs;
        }
        if (n_ > 1) fullRow(n_);
    }

    // Later passes: row 1 and row n rebuilt, the rows between corrected for the new iterate.
    void correctRows() {
        if (p_.swmobi == 1) {
            for (int i = 2; i <= n_ - 1; ++i) {
                w_.DI[i] += s_.CAP[i] - w_.capIter[i];
                w_.RHS[i] += s_.CAP[i] * s_.H[i] - w_.capIter[i] * w_.hIter[i] - s_.THETA[i] +
                             w_.thetaIter[i] - s_.DTHIMM[i] + w_.dthimmIter[i];
            }
        } else {
            // Without preferential flow DTHIMM stays 0, and so does its correction.
            const double* CAP = s_.CAP.data();
            const double* H = s_.H.data();
            const double* THETA = s_.THETA.data();
            const double* capIter = w_.capIter.data();
            const double* hIter = w_.hIter.data();
            const double* thetaIter = w_.thetaIter.data();
            double* DI = w_.DI.data();
            double* RHS = w_.RHS.data();
            for (int i = 2; i <= n_ - 1; ++i) {
                DI[i] += CAP[i] - capIter[i];
                RHS[i] += CAP[i] * H[i] - capIter[i] * hIter[i] - THETA[i] + thetaIter[i];
            }
        }
        const int opt = task_.bottom.swbotb;
        if (opt == 7) {
            s_.KC[n_] = nodeConductivity(p_, s_, errors_, n_, w_.mualemTerm);
            s_.QBOT = -s_.KC[n_];
        } else if (opt == 8 && !seepageActive && s_.H[n_] > kSeepageTolerance - p_.DNODE[n_ + 1]) {
            seepageActive = true;
        }
        fullRow(1);
        if (n_ > 1) fullRow(n_);
    }

    bool headBottom() const { return task_.bottom.swbotb == 1 || task_.bottom.swbotb == 5; }

    bool seepageActive = false;

  private:
    const SoilProfile& p_;
    SoilWaterState& s_;
    SoilTaskState& task_;
    SolverWork& w_;
    ErrorRegistry& errors_;
    double dt_;
    int n_;
};

// Rows of a Newton pass, J delta = -R, in the correction delta of the heads. R(i) is the
// water balance of compartment i at the iterate, in water content:
//   R(i) = THETA(i) - THPREV(i) + DTHIMM(i) - (dt/dz(i)) (q(i+1) - q(i) - S(i) + QCRIN(i)),
//   q(j) = -KMEAN(j) g(j), g(j) = (H(j-1) - H(j))/DNODE(j) + 1, KMEAN(j) = (K(j-1) + K(j))/2,
// with the conductivities K of the iterate, q(1) = QTOP (flux top) or
// -KMEAN(1) ((HSURF - H(1))/DNODE(1) + 1) (head top, KMEAN(1) of the top boundary), and at the
// bottom q(n+1) = -K(n) (free drainage) or QBOT (the other flux options). J holds the derivatives
// of R: CAP for the water content, and for the fluxes
//   dq(j)/dH(j-1) = -KMEAN(j)/DNODE(j) - K'(j-1) g(j)/2,  dq(j)/dH(j) = KMEAN(j)/DNODE(j) - K'(j) g(j)/2,
// K' = dK/dh, and dq(n+1)/dH(n) = -K'(n) for free drainage. A given head or an active seepage face
// fixes H(n). The interface fluxes of row i-1 and row i are the same linear expressions, so the
// solved system conserves mass as the rows of the start conductivities do.
class NewtonAssembly {
  public:
    NewtonAssembly(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, double dt)
        : p_(p), s_(s), task_(task), w_(task.solver), dt_(dt), n_(p.numnod) {}

    void rows() {
        const int n = n_;
        const double* H = s_.H.data();
        const double* K = w_.kIter.data();
        const double* dK = w_.dkdhIter.data();
        const double* D = p_.DNODE.data();
        double qUp = s_.QTOP, aUp = 0.0, bUp = 0.0;  // flux through the upper interface, its derivatives
        if (task_.top.topType == 1) {
            const double k1 = s_.KMEAN[1];
            qUp = -k1 * ((task_.top.HSURF - H[1]) / D[1] + 1.0);
            bUp = k1 / D[1];
        }
        const bool freeDrainage = task_.bottom.swbotb == 7;
        for (int i = 1; i <= n; ++i) {
            double qDn, aDn, bDn = 0.0;  // flux through the lower interface, d/dH(i), d/dH(i+1)
            if (i < n) {
                const double d = D[i + 1];
                const double km = 0.5 * (K[i] + K[i + 1]);
                const double g = (H[i] - H[i + 1]) / d + 1.0;
                qDn = -km * g;
                aDn = -km / d - 0.5 * dK[i] * g;
                bDn = km / d - 0.5 * dK[i + 1] * g;
            } else if (freeDrainage) {
                qDn = -K[n];
                aDn = -dK[n];
            } else {
                qDn = s_.QBOT;
                aDn = 0.0;
            }
            const double f = dt_ / p_.dz[i];
            const double r =
                s_.THETA[i] - s_.THPREV[i] + s_.DTHIMM[i] - f * (qDn - qUp - w_.sink[i] + s_.QCRIN[i]);
            w_.LO[i] = f * aUp;
            w_.DI[i] = s_.CAP[i] + f * (bUp - aDn);
            w_.UP[i] = -f * bDn;
            w_.RHS[i] = -r;
            qUp = qDn;
            aUp = aDn;
            bUp = bDn;
        }
        const int opt = task_.bottom.swbotb;
        if (opt == 1 || opt == 5 || seepageActive) {
            w_.LO[n] = 0.0;
            w_.UP[n] = 0.0;
            w_.DI[n] = 1.0;
            w_.RHS[n] = seepageActive ? -p_.DNODE[n + 1] - H[n] : 0.0;
        }
    }

    // The seepage face becomes active as in the other iteration, once the bottom compartment
    // has risen above a head of 0 at the bottom of the profile.
    void checkSeepage() {
        if (task_.bottom.swbotb == 8 && !seepageActive && s_.H[n_] > kSeepageTolerance - p_.DNODE[n_ + 1])
            seepageActive = true;
    }

    bool seepageActive = false;

  private:
    const SoilProfile& p_;
    SoilWaterState& s_;
    SoilTaskState& task_;
    SolverWork& w_;
    double dt_;
    int n_;
};

// The iterate before a solve. DTHIMM changes only with preferential flow.
void saveIterate(const SoilProfile& p, const SoilWaterState& s, SolverWork& w) {
    const auto from = static_cast<std::ptrdiff_t>(1), to = static_cast<std::ptrdiff_t>(p.numnod) + 1;
    std::copy(s.H.begin() + from, s.H.begin() + to, w.hIter.begin() + from);
    std::copy(s.THETA.begin() + from, s.THETA.begin() + to, w.thetaIter.begin() + from);
    std::copy(s.CAP.begin() + from, s.CAP.begin() + to, w.capIter.begin() + from);
    if (p.swmobi == 1) std::copy(s.DTHIMM.begin() + from, s.DTHIMM.begin() + to, w.dthimmIter.begin() + from);
}

void nodeUpdate(const SoilProfile& p, SoilWaterState& s, SolverWork& w) {
    updateNodeWater(p, s, w.mualemTerm, w.shapeTerm);
    if (p.swmobi == 1) {
        for (int i = 1; i <= p.numnod; ++i) s.DTHIMM[i] = (w.fmobStart[i] - s.FMOB[i]) * p.layerOf(i).thetim;
    }
}

// The water content of compartment i that the rows of the last pass give: the storage
// linearised at the previous iterate, THETA_iter + CAP_iter (H - H_iter), less the change of the
// immobile water since that iterate.
inline double rowWaterContent(const SoilProfile& p, const SoilWaterState& s, const SolverWork& w, int i) {
    double theta = w.thetaIter[i] + w.capIter[i] * (s.H[i] - w.hIter[i]);
    if (p.swmobi == 1) theta += w.dthimmIter[i] - s.DTHIMM[i];
    return theta;
}

// The compartments whose rows balance their water: all but a bottom compartment whose head is
// given (its water follows from the bottom flux instead).
inline int lastBalancedNode(const SoilProfile& p, bool fixedBottom) {
    return fixedBottom ? p.numnod - 1 : p.numnod;
}

// A converged step keeps the water its fluxes moved. The water content of the solved head can
// differ from the one its rows give where the retention curve bends within the last correction
// (a table layer, whose capacities are interpolated between the midpoints of its rows while its
// water contents are interpolated between the rows; alpha near 1 1/cm; a loose thetol); step
// after step the difference would add up to an error of the water balance. The accepted water
// content is therefore the one of the rows; the convergence test keeps it within thetol of the
// retention curve at the accepted head. A compartment saturated at both heads keeps the water
// content of saturation (its capacity of 1e-7 /cm is the solver's, not water the soil stores),
// and none goes beyond the range of its retention curve.
// With preferential flow the rows' storage is that of the mobile and the immobile water together,
// and the mobile water takes the difference. With hysteresis the branch switching after the step
// rebuilds the curve through the state: the kept water moves the head instead
// (keepStepWaterOnBranch).
void keepStepWater(const SoilProfile& p, SoilWaterState& s, const SolverWork& w, bool fixedBottom) {
    if (p.swhyst != 0) return;
    const int last = lastBalancedNode(p, fixedBottom);
    for (int i = 1; i <= last; ++i) {
        if (s.H[i] >= 0.0 && w.hIter[i] >= 0.0) continue;
        // Within the range of the retention curve: below a table's lowest row it has no
        // conductivity, and beyond saturation no soil holds water.
        const SoilLayer& L = p.layerOf(i);
        const double lowest = L.isFunctionLayer() ? s.RESWC[i] : L.ITLO / 100.0;
        s.THETA[i] = std::clamp(rowWaterContent(p, s, w, i), lowest, s.SATWC[i]);
    }
}

// With hysteresis a converged step keeps the water its rows moved in its heads: each unsaturated
// compartment takes the head of the rows' water content on its branch, so that the branch
// switching after the step rebuilds its curve through a state of that curve. Not the top
// compartment under a head at the surface (its flux follows from its head), nor a water content
// at the ends of the branch. Returns whether a head was moved.
bool keepStepWaterOnBranch(const SoilProfile& p, SoilWaterState& s, const SolverWork& w,
                           const SoilTaskState& task, bool fixedBottom) {
    if (p.swhyst == 0) return false;
    bool moved = false;
    const int last = lastBalancedNode(p, fixedBottom);
    for (int i = task.top.topType == 1 ? 2 : 1; i <= last; ++i) {
        if (s.H[i] >= 0.0) continue;
        const double theta = rowWaterContent(p, s, w, i);
        if (std::fabs(theta - s.THETA[i]) < kKeptWaterTolerance) continue;
        if (!(theta > s.RESWC[i] + kBranchEnd && theta < s.SATWC[i] - kBranchEnd)) continue;
        s.H[i] = PRHNODE(p, s, i, theta);
        moved = true;
    }
    return moved;
}

// The convergence tests of a pass. `topHeadOnly` tells whether the head limit of the top
// compartment (H(1) <= 50 cm) was the only test that failed.
bool converged(const SoilProfile& p, const SoilWaterState& s, const SolverWork& w, bool rowsSolved,
               bool fixedBottom, bool& topHeadOnly) {
    topHeadOnly = false;
    if (!(std::fabs(s.GWL - w.gwlIter) < p.gwlconv)) return false;
    for (int i = 1; i <= p.numnod; ++i) {
        if (std::fabs(w.thetaIter[i] - s.THETA[i]) > p.thetol) return false;
        const double hn = std::fabs(s.H[i]) < kHeadScaleFloor ? kHeadScaleFloor : std::fabs(s.H[i]);
        if (std::fabs(s.H[i] - w.hIter[i]) / hn > kHeadTolerance) return false;
        // A compartment saturated at both heads stores what the solver's capacity gives to the
        // correction: with heads of metres, the 1 % of the head test would leave that water to it.
        if (s.H[i] >= 0.0 && w.hIter[i] >= 0.0 && std::fabs(s.H[i] - w.hIter[i]) > kSaturatedHeadChange)
            return false;
    }
    // The water content of the heads and the one of the rows agree within thetol.
    if (rowsSolved) {
        const int last = lastBalancedNode(p, fixedBottom);
        for (int i = 1; i <= last; ++i) {
            if (std::fabs(s.THETA[i] - rowWaterContent(p, s, w, i)) > p.thetol) return false;
        }
    }
    topHeadOnly = s.H[1] > kTopHeadLimit;
    return !topHeadOnly;
}

// The passes of the iteration with the conductivities of the start of the step: the first
// assembly builds every row, later passes rebuild the top and bottom rows and correct the rows
// between for the new iterate; the solve gives the heads.
class StartConductivityPasses {
  public:
    StartConductivityPasses(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task,
                            ErrorRegistry& errors, double dt)
        : p_(p), s_(s), w_(task.solver), errors_(errors), a_(p, s, task, errors, dt) {}
    void first() { a_.firstAssembly(); }
    bool next() {
        a_.correctRows();
        return errors_.GETERRORSTATUS() == 0;
    }
    bool solve() {
        TRIDAG(p_.numnod, w_.LO, w_.DI, w_.UP, w_.RHS, s_.H, w_.scratch, w_.tridagError);
        return w_.tridagError == 0;
    }
    void update() { nodeUpdate(p_, s_, w_); }
    void accept() {}
    bool rowsSolved() const { return true; }
    bool fixedBottom() const { return a_.headBottom() || a_.seepageActive; }

  private:
    const SoilProfile& p_;
    SoilWaterState& s_;
    SolverWork& w_;
    ErrorRegistry& errors_;
    Assembly a_;
};

// The passes of the Newton iteration: every pass rebuilds all rows with the conductivities and
// slopes of the iterate (the first with those of the start of the step) and solves for the
// correction of the heads.
class NewtonPasses {
  public:
    NewtonPasses(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, double dt,
                 bool limited = false)
        : p_(p), s_(s), task_(task), w_(task.solver), a_(p, s, task, dt), limited_(limited) {}
    void first() {
        for (int i = 1; i <= p_.numnod; ++i) {
            w_.kIter[i] = s_.KC[i];
            w_.dkdhIter[i] = w_.dkdhStart[i];
        }
        a_.rows();
    }
    bool next() {
        a_.checkSeepage();
        a_.rows();
        return true;
    }
    bool solve() {
        const int n = p_.numnod;
        TRIDAG(n, w_.LO, w_.DI, w_.UP, w_.RHS, w_.delta, w_.scratch, w_.tridagError);
        if (w_.tridagError != 0) return false;
        if (limited_) {
            limitedUpdate();
        } else {
            for (int i = 1; i <= n; ++i) s_.H[i] += w_.delta[i];
        }
        // The free-drainage flux of the solved rows: -K(n) linearised in the correction.
        w_.qbotLinear = -(w_.kIter[n] + w_.dkdhIter[n] * w_.delta[n]);
        return true;
    }
    void update() {
        nodeUpdate(p_, s_, w_);
        // An iterate below a table's lowest row is left to the conductivities of the accepted
        // step, which report it.
        conductivitiesAndSlopes(p_, s_, w_.mualemTerm, w_.shapeTerm, w_.kIter, w_.dkdhIter);
    }
    void accept() {
        if (task_.bottom.swbotb == 7) s_.QBOT = w_.qbotLinear;
    }
    // Whether the heads of the last pass solve its rows (no update was limited), and whether the
    // bottom row fixes the head instead of balancing the water of the bottom compartment.
    bool rowsSolved() const { return !limitedLastPass_; }
    bool fixedBottom() const {
        return task_.bottom.swbotb == 1 || task_.bottom.swbotb == 5 || a_.seepageActive;
    }

  private:
    // The update of the heads taken in water content where the head correction is large: the
    // linearised water content THETA + CAP delta gives the new head by the inverse of the
    // retention curve, never beyond h + delta, so that a dry compartment (CAP near 0) that
    // receives water moves to the head of that water instead of by delta = water/CAP (which
    // can be 1e7 cm), and a saturated one that loses water to the head of what is left. A
    // prediction beyond saturation stops at a head of 0, one at the residual content at a
    // tenfold head; the next pass goes on from there.
    void limitedUpdate() {
        const int n = p_.numnod;
        limitedLastPass_ = false;
        const bool fixedBottom = task_.bottom.swbotb == 1 || task_.bottom.swbotb == 5 || a_.seepageActive;
        for (int i = 1; i <= n; ++i) {
            const double h = s_.H[i];
            const double d = w_.delta[i];
            double next = h + d;
            const bool large = std::fabs(d) > kLimitedUpdateShare * std::max(kHeadScaleFloor, std::fabs(h));
            if (large && !(fixedBottom && i == n) && (h < 0.0 || d < 0.0)) {
                const double theta = s_.THETA[i] + s_.CAP[i] * d;
                if (theta >= s_.SATWC[i] - kLimitedUpdateTheta) {
                    if (d > 0.0) next = std::min(next, 0.0);
                } else if (theta <= s_.RESWC[i]) {
                    if (d < 0.0) next = std::max(next, kLimitedDryingFactor * std::min(h, -kHeadScaleFloor));
                } else if (d > 0.0) {
                    next = std::clamp(headOfWaterContent(i, theta), h, next);
                } else {
                    next = std::clamp(headOfWaterContent(i, theta), next, std::min(h, 0.0));
                }
                if (next != h + d) limitedLastPass_ = true;
            }
            w_.delta[i] = next - h;
            s_.H[i] = next;
        }
    }

    // The head of an unsaturated water content above the residual one: the inverse of the
    // retention function, also in the driest range where PRHNODE gives its floor.
    double headOfWaterContent(int i, double theta) const {
        const SoilLayer& L = p_.layerOf(i);
        if (!L.isFunctionLayer() || p_.swmobi == 1) return PRHNODE(p_, s_, i, theta);
        const double se = (theta - s_.RESWC[i]) / (s_.SATWC[i] - s_.RESWC[i]);
        return -std::pow(std::pow(se, -L.vg.invM) - 1.0, L.vg.invN) / s_.ALPHAC[i];
    }

    const SoilProfile& p_;
    SoilWaterState& s_;
    SoilTaskState& task_;
    SolverWork& w_;
    NewtonAssembly a_;
    bool limited_;
    bool limitedLastPass_ = false;
};

enum class PassResult { converged, notConverged, abandoned };

// The passes of one step with their convergence tests, at most `maxPasses` tested passes.
// Returns `abandoned` when HEADCALC must return at once (solver error, registered error, the top
// boundary asked for the minimum step; the state of the start of the step is then restored where
// the step is repeated). An iterate whose groundwater table is lost (options that need one) is no
// state of the soil: it never converges, and the step is repeated shorter.
template <class Passes>
PassResult iterate(Passes& passes, const SoilProfile& p, SoilWaterState& s, SoilTaskState& task,
                   ErrorRegistry& errors, const TopBoundaryInput& in, double t, StepControl& control,
                   int maxPasses) {
    SolverWork& w = task.solver;
    w.topHeadOnly = false;

    // 2-4. First assembly and solve.
    passes.first();
    trialGroundwaterLevel(p, s, task, t);
    saveIterate(p, s, w);
    if (!passes.solve()) return PassResult::abandoned;
    passes.update();

    for (int pass = 1;; ++pass) {
        // 5.1-5.3 Rows for the new iterate.
        if (!passes.next()) return PassResult::abandoned;
        // 5.4 Solve.
        w.gwlIter = s.GWL;
        saveIterate(p, s, w);
        if (!passes.solve()) return PassResult::abandoned;
        const bool levelFound = trialGroundwaterLevel(p, s, task, t);
        passes.update();
        // 5.5 Convergence.
        bool topHeadOnly = false;
        if (levelFound && converged(p, s, w, passes.rowsSolved(), passes.fixedBottom(), topHeadOnly)) {
            if (passes.rowsSolved()) {
                keepStepWater(p, s, w, passes.fixedBottom());
                if (keepStepWaterOnBranch(p, s, w, task, passes.fixedBottom())) {
                    passes.update();
                    trialGroundwaterLevel(p, s, task, t);
                }
            }
            return PassResult::converged;
        }
        w.topHeadOnly = levelFound && topHeadOnly;
        if (pass < maxPasses) {
            control.ITERNO = std::min(control.ITERNO + 1, kMaxIterations);
            if (!BOCOTOP(p, s, task, errors, in, control.RESTARTFLAG)) return PassResult::abandoned;
            if (control.RESTARTFLAG == 1) {
                // The top boundary asks for the minimum step: the step is repeated from its start.
                restoreStepStart(p, s, task);
                return PassResult::abandoned;
            }
            continue;
        }
        return PassResult::notConverged;
    }
}

// The warning of a step accepted without convergence, registered once per program run (the
// soil task logs every such day).
void registerNoConvergence(SolverWork& w, ErrorRegistry& errors, double t) {
    if (w.noConvergenceWarned) return;
    w.noConvergenceWarned = true;
    errors.SETWARNING(kNoConvergenceCode, "No convergence of soil moisture calculations at", "HeadCalc");
    w.warningDay = static_cast<int>(t);
}

// The compartment whose water content changed most in the last pass (where a step that did not
// converge is furthest from it).
int leastConvergedNode(const SoilProfile& p, const SoilWaterState& s, const SolverWork& w) {
    int worst = 1;
    double largest = -1.0;
    for (int i = 1; i <= p.numnod; ++i) {
        const double hn = std::max(kHeadScaleFloor, std::fabs(s.H[i]));
        const double change = std::max(std::fabs(w.thetaIter[i] - s.THETA[i]) / p.thetol,
                                       std::fabs(s.H[i] - w.hIter[i]) / (hn * kHeadTolerance));
        if (change > largest) {
            largest = change;
            worst = i;
        }
    }
    return worst;
}

// Slopes of the conductivities at the start of the step, computed from the heads when the
// last accepted step did not leave them.
void ensureStartSlopes(const SoilProfile& p, const SoilWaterState& s, SolverWork& w) {
    if (w.slopesKnown) return;
    conductivitySlopes(p, s, s.KC, {}, {}, w.dkdhStart);
    w.slopesKnown = true;
}

// First compartment in which dt exceeds the stability limit 2 K C / (dK/dh)^2 of the
// iteration with the start conductivities (0: none), its limit in unstableLimit.
int firstUnstableNode(const SoilProfile& p, const SoilWaterState& s, SolverWork& w, double dt) {
    for (int i = 1; i <= p.numnod; ++i) {
        const double d = w.dkdhStart[i];
        const double twoKC = 2.0 * s.KC[i] * s.CAP[i];
        if (dt * d * d > twoKC) {
            w.unstableLimit = twoKC / (d * d);
            return i;
        }
    }
    return 0;
}

// Chooses the iteration of the step by swsolver, testing the stability limit where it decides
// or where it is still to be reported.
bool useNewton(const SoilProfile& p, const SoilWaterState& s, SolverWork& w, double dt) {
    w.unstableNode = 0;
    if (p.swsolver == 1) {
        ensureStartSlopes(p, s, w);
        return true;
    }
    if (p.swsolver == 2 && w.stabilityReported) return false;
    ensureStartSlopes(p, s, w);
    w.unstableNode = firstUnstableNode(p, s, w, dt);
    return p.swsolver == 0 && w.unstableNode > 0;
}

// Whether the slopes of the accepted state of a step of the start-conductivity iteration are kept
// for the next step (computed with its conductivities, see keepStartSlopes).
bool startSlopesKept(const SoilProfile& p, const SolverWork& w) {
    return !(p.swsolver == 2 && w.stabilityReported) && p.swhyst == 0;
}

// Keeps the slopes of the accepted state for the next step. Hysteresis switching after the
// step changes the branch of some compartments, so with hysteresis the next step computes them
// from its heads.
void keepStartSlopes(const SoilProfile& p, const SoilWaterState& s, SolverWork& w, bool newton) {
    if (p.swsolver == 2 && w.stabilityReported) {
        w.slopesKnown = false;
        return;
    }
    if (p.swhyst != 0) {
        w.slopesKnown = false;
    } else if (newton) {
        // The last node update gave the conductivities of the accepted water contents.
        std::copy(w.dkdhIter.begin() + 1, w.dkdhIter.begin() + p.numnod + 1, w.dkdhStart.begin() + 1);
        w.slopesKnown = true;
    } else {
        conductivitySlopes(p, s, s.KC, w.mualemTerm, w.shapeTerm, w.dkdhStart);
        w.slopesKnown = true;
    }
}

}  // namespace

void restoreStepStart(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task) {
    SolverWork& w = task.solver;
    const int n = p.numnod;
    for (int i = 1; i <= n; ++i) {
        s.H[i] = s.HPREV[i];
        s.THETA[i] = s.THPREV[i];
        if (p.swmobi == 1) {
            s.FMOB[i] = w.fmobStart[i];
            s.RESWC[i] = w.reswcStart[i];
            s.SATWC[i] = w.satwcStart[i];
        }
        s.DTHIMM[i] = 0.0;
        s.KC[i] = w.kcStart[i];
        s.CAP[i] = w.capStart[i];
    }
    for (int i = 2; i <= n + 1; ++i) s.KMEAN[i] = w.kmeanStart[i];
    s.QBOT = w.qbotStart;
    s.GWL = w.gwlStart;
    s.gwlHistory = w.gwlHistoryStart;
    task.groundwater = w.groundwaterStart;
}

namespace {

// Water at the surface after a step with a head-type top: the pond of the start plus what fell,
// less what the step took in, evaporated and moved into cracks (cm).
double pondAfterStep(const SoilWaterState& s, const SoilTaskState& task, const TopBoundaryInput& in) {
    const CrackTerms& cracks = task.cracks;
    return s.POND + ((in.NETRAIN + in.IRRFLUX) * (1.0 - cracks.areaFraction) + s.QTOP) * in.dt -
           s.actualEvaporation * in.dt - cracks.surfaceToCracks;
}

// Whether the surface head of the accepted iterate is a pond that took in more water than the
// surface had (a ponding head, not the flooding of a given level above the surface).
bool pondOverdrawn(const SoilWaterState& s, const SoilTaskState& task, const TopBoundaryInput& in) {
    if (task.top.topType != 1 || task.top.HSURF < 0.0 || task.top.pondedEvaporation == 1) return false;
    if (task.bottom.swbotb == 1 && task.bottom.givenLevel > 0.0) return false;
    return pondAfterStep(s, task, in) < -kPondTolerance;
}

void solveStep(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors,
               const TopBoundaryInput& in, double t, StepControl& control);

}  // namespace

void HEADCALC(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors,
              const TopBoundaryInput& in, double t, StepControl& control) {
    solveStep(p, s, task, errors, in, t, control);
    if (control.REDOFLAG == 1 || control.RESTARTFLAG == 1 || errors.GETERRORSTATUS() != 0 ||
        task.solver.tridagError != 0 || task.top.noPondingHead || !pondOverdrawn(s, task, in))
        return;
    // A ponding head that took in more than the surface had: the step again with the flux of
    // the surface (the water that fell and was there).
    restoreStepStart(p, s, task);
    task.top.noPondingHead = true;
    control.ITERNO = 1;
    if (!BOCOTOP(p, s, task, errors, in, control.RESTARTFLAG) || control.RESTARTFLAG == 1) return;
    solveStep(p, s, task, errors, in, t, control);
}

namespace {

void solveStep(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors,
               const TopBoundaryInput& in, double t, StepControl& control) {
    const int n = p.numnod;
    SolverWork& w = task.solver;
    const double dt = in.dt;
    w.tridagError = 0;

    // 1. Start of the step.
    {
        static_assert(kMaxDrainageLevels == 5);
        const auto from = static_cast<std::ptrdiff_t>(1), to = static_cast<std::ptrdiff_t>(n) + 1;
        std::copy(s.H.begin() + from, s.H.begin() + to, s.HPREV.begin() + from);
        std::copy(s.THETA.begin() + from, s.THETA.begin() + to, s.THPREV.begin() + from);
        std::copy(s.KC.begin() + from, s.KC.begin() + to, w.kcStart.begin() + from);
        std::copy(s.CAP.begin() + from, s.CAP.begin() + to, w.capStart.begin() + from);
        const double* q1 = s.QDRA[1].data();
        const double* q2 = s.QDRA[2].data();
        const double* q3 = s.QDRA[3].data();
        const double* q4 = s.QDRA[4].data();
        const double* q5 = s.QDRA[5].data();
        const double* QROOT = s.QROOT.data();
        double* sink = w.sink.data();
        // Root extraction and the drainage of the levels, summed level by level.
        for (int i = 1; i <= n; ++i) sink[i] = QROOT[i] + q1[i] + q2[i] + q3[i] + q4[i] + q5[i];
    }
    for (int i = 2; i <= n + 1; ++i) w.kmeanStart[i] = s.KMEAN[i];
    if (p.swmobi == 1) {
        for (int i = 1; i <= n; ++i) {
            w.fmobStart[i] = s.FMOB[i];
            w.reswcStart[i] = s.RESWC[i];
            w.satwcStart[i] = s.SATWC[i];
        }
    }
    w.qbotStart = s.QBOT;
    w.gwlStart = s.GWL;
    w.gwlHistoryStart = s.gwlHistory;
    w.groundwaterStart = task.groundwater;
    control.ITERNO = 1;

    // 2-5. The passes of the chosen iteration.
    w.newtonStep = useNewton(p, s, w, dt);
    w.fallbackStep = false;
    w.unconvergedNode = 0;
    PassResult result;
    if (w.newtonStep) {
        NewtonPasses passes(p, s, task, dt);
        result = iterate(passes, p, s, task, errors, in, t, control, kMaxIterations);
        if (result == PassResult::converged) passes.accept();
    } else {
        StartConductivityPasses passes(p, s, task, errors, dt);
        result = iterate(passes, p, s, task, errors, in, t, control, kMaxIterations);
    }
    if (result == PassResult::abandoned) return;
    if (result == PassResult::notConverged && control.DTMINFLAG == 0) {
        restoreStepStart(p, s, task);
        control.REDOFLAG = 1;
        return;
    }
    if (result == PassResult::notConverged) {
        // At the minimum step: the step again from its start by Newton with the limited update,
        // the infiltration of a saturated top compartment limited by its head.
        restoreStepStart(p, s, task);
        task.top.headLimitedInfiltration = true;
        if (!BOCOTOP(p, s, task, errors, in, control.RESTARTFLAG)) return;
        if (control.RESTARTFLAG == 1) return;
        ensureStartSlopes(p, s, w);
        w.newtonStep = true;
        w.fallbackStep = true;
        NewtonPasses passes(p, s, task, dt, true);
        result = iterate(passes, p, s, task, errors, in, t, control, kFallbackPasses);
        if (result == PassResult::abandoned) return;
        control.ITERNO = kMaxIterations;
        passes.accept();
        if (result == PassResult::notConverged) {
            // Accepted as it stands; the soil task logs the day and the compartment.
            w.unconvergedNode = leastConvergedNode(p, s, w);
            registerNoConvergence(w, errors, t);
        }
    }

    // 6. Accepted step.
    if (task.top.topType == 1) s.QTOP = -s.KMEAN[1] * ((task.top.HSURF - s.H[1]) / p.DNODE[1] + 1.0);
    if (!w.newtonStep && startSlopesKept(p, w) &&
        conductivitiesAndSlopes(p, s, w.mualemTerm, w.shapeTerm, s.KC, w.dkdhStart)) {
        // The conductivities and the slopes kept for the next step in one pass, as
        // updateConductivities and keepStartSlopes give them.
        updateInterfaceConductivities(p, s);
        w.slopesKnown = true;
    } else {
        if (!updateConductivities(p, s, errors, w.mualemTerm)) return;
        keepStartSlopes(p, s, w, w.newtonStep);
    }
    if (w.fallbackStep)
        ++w.fallbackSteps;
    else if (w.newtonStep)
        ++w.newtonSteps;
    else
        ++w.startConductivitySteps;
    if (task.top.pondedEvaporation == 1) {
        s.actualEvaporation = (s.POND - task.cracks.surfaceToCracks) / dt + s.QTOP +
                              (in.NETRAIN + in.IRRFLUX) * (1.0 - task.cracks.areaFraction);
    }
}

}  // namespace

}  // namespace orvan::soil
