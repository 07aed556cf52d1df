#include "soil/headcalc.hpp"

#include <cmath>
#include <span>

#include "soil/bottom_boundary.hpp"
#include "soil/hydraulics.hpp"
#include "soil/tridag.hpp"

namespace orvan::soil {

namespace {

constexpr int kMaxIterations = 6;
constexpr double kHeadTolerance = 0.01;
constexpr double kHeadScaleFloor = 10.0;     // cm
constexpr double kTopHeadLimit = 50.0;       // cm
constexpr double kSeepageTolerance = 0.001;  // cm
constexpr int kNoConvergenceCode = 5010;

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
        for (int i = 1; i <= n_; ++i) fullRow(i);
    }

    // Later passes: row 1 and row n rebuilt, the rows between corrected for the new iterate.
    void correctRows() {
        for (int i = 2; i <= n_ - 1; ++i) {
            w_.DI[i] += s_.CAP[i] - w_.capIter[i];
            w_.RHS[i] += s_.CAP[i] * s_.H[i] - w_.capIter[i] * w_.hIter[i] - s_.THETA[i] + w_.thetaIter[i] -
                         s_.DTHIMM[i] + w_.dthimmIter[i];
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

void saveIterate(int n, const SoilWaterState& s, SolverWork& w) {
    for (int i = 1; i <= n; ++i) {
        w.hIter[i] = s.H[i];
        w.thetaIter[i] = s.THETA[i];
        w.capIter[i] = s.CAP[i];
        w.dthimmIter[i] = s.DTHIMM[i];
    }
}

void nodeUpdate(const SoilProfile& p, SoilWaterState& s, SolverWork& w) {
    updateNodeWater(p, s, w.mualemTerm);
    if (p.swmobi == 1) {
        for (int i = 1; i <= p.numnod; ++i) s.DTHIMM[i] = (w.fmobStart[i] - s.FMOB[i]) * p.layerOf(i).thetim;
    }
}

bool solve(int n, SoilWaterState& s, SolverWork& w) {
    TRIDAG(n, w.LO, w.DI, w.UP, w.RHS, s.H, w.scratch, w.tridagError);
    return w.tridagError == 0;
}

bool converged(const SoilProfile& p, const SoilWaterState& s, const SolverWork& w) {
    if (!(std::fabs(s.GWL - w.gwlIter) < p.gwlconv)) return false;
    if (s.H[1] > kTopHeadLimit) return false;
    for (int i = 1; i <= p.numnod; ++i) {
        if (std::fabs(w.thetaIter[i] - s.THETA[i]) > p.thetol) return false;
        const double hn = std::fabs(s.H[i]) < kHeadScaleFloor ? kHeadScaleFloor : std::fabs(s.H[i]);
        if (std::fabs(s.H[i] - w.hIter[i]) / hn > kHeadTolerance) return false;
    }
    return true;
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

void HEADCALC(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, ErrorRegistry& errors,
              const TopBoundaryInput& in, double t, StepControl& control) {
    const int n = p.numnod;
    SolverWork& w = task.solver;
    const double dt = in.dt;
    w.tridagError = 0;

    // 1. Start of the step.
    for (int i = 1; i <= n; ++i) {
        s.HPREV[i] = s.H[i];
        s.THPREV[i] = s.THETA[i];
        w.kcStart[i] = s.KC[i];
        w.capStart[i] = s.CAP[i];
        double sink = s.QROOT[i];
        for (int l = 1; l <= kMaxDrainageLevels; ++l) sink += s.QDRA[l][i];
        w.sink[i] = sink;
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

    // 2. First assembly.
    Assembly a(p, s, task, errors, dt);
    a.firstAssembly();

    // 3. First solve.
    if (!CALCGWL(p, s, task, errors, t)) return;
    saveIterate(n, s, w);
    if (!solve(n, s, w)) return;
    nodeUpdate(p, s, w);

    for (;;) {
        // 5.1-5.3 Rows for the new iterate.
        a.correctRows();
        if (errors.GETERRORSTATUS() != 0) return;
        // 5.4 Solve.
        w.gwlIter = s.GWL;
        saveIterate(n, s, w);
        if (!solve(n, s, w)) return;
        if (!CALCGWL(p, s, task, errors, t)) return;
        nodeUpdate(p, s, w);
        // 5.5 Convergence.
        if (converged(p, s, w)) break;
        if (control.ITERNO < kMaxIterations) {
            control.ITERNO += 1;
            if (!BOCOTOP(p, s, task, errors, in, control.RESTARTFLAG)) return;
            if (control.RESTARTFLAG == 1) {
                // The top boundary asks for the minimum step: the step is repeated from its start.
                restoreStepStart(p, s, task);
                return;
            }
            continue;
        }
        if (control.DTMINFLAG == 0) {
            restoreStepStart(p, s, task);
            control.REDOFLAG = 1;
            return;
        }
        if (!w.noConvergenceWarned) {
            w.noConvergenceWarned = true;
            errors.SETWARNING(kNoConvergenceCode, "No convergence of soil moisture calculations at",
                              "HeadCalc");
            w.warningDay = static_cast<int>(t);
        }
        break;
    }

    // 6. Accepted step.
    if (task.top.topType == 1) s.QTOP = -s.KMEAN[1] * ((task.top.HSURF - s.H[1]) / p.DNODE[1] + 1.0);
    if (!updateConductivities(p, s, errors, w.mualemTerm)) return;
    if (task.top.pondedEvaporation == 1) {
        s.actualEvaporation = (s.POND - task.cracks.surfaceToCracks) / dt + s.QTOP +
                              (in.NETRAIN + in.IRRFLUX) * (1.0 - task.cracks.areaFraction);
    }
}

}  // namespace orvan::soil
