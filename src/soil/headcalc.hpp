#pragma once
// Water flow solver: the implicit, iterative solution of the one-dimensional Richards equation
// in its mixed form over one time step.
#include "core/error_registry.hpp"
#include "model/soil_profile.hpp"
#include "model/soil_task_state.hpp"
#include "model/soil_water_state.hpp"
#include "soil/top_boundary.hpp"

namespace orvan::soil {

// Step control shared with time control.
struct StepControl {
    int DTMINFLAG = 0;    // in: dt has been forced down to dtmin
    int ITERNO = 0;       // out: the pass that converged
    int REDOFLAG = 0;     // out: 1 when the step is to be repeated with a smaller dt
    int RESTARTFLAG = 0;  // out: 1 when the top boundary asked for the minimum step
};

// HEADCALC: advances H over the step dt from time t. For compartment i with sinks
// S(i) = QROOT(i) + sum_l QDRA(l, i) and crack inflow QCRIN(i), the rows state
//   dz(i) (theta_new - theta_old + DTHIMM(i)) = dt (q(i+1) - q(i) - S(i) + QCRIN(i)),
//   q(i) = -KMEAN(i) ((H(i-1) - H(i))/DNODE(i) + 1)  (Darcy flux at the upper interface, upward),
// linearised as CAP (H_new - H_iter) = theta_old - theta_iter + ... (mixed form, which conserves
// mass), with q(1) = QTOP for a flux-type top or from the surface head HSURF for a head-type top,
// and at the bottom QBOT (flux options), the given head of options 1 and 5, free drainage
// QBOT = -K(n) (option 7) or a seepage face that fixes a zero head at the profile bottom once the
// bottom compartment saturates (option 8). Up to six tested passes; the step has converged when
// the groundwater level moved less than gwlconv, H(1) <= 50 cm, and every compartment changed
// by at most thetol in water content and 1 percent in head (heads below 10 cm scaled by 10 cm).
// Without convergence: REDOFLAG = 1 and the state of the start of the step restored, or at the
// minimum step (DTMINFLAG = 1) the last iterate accepted with the warning 5010 (once per run).
// After acceptance QTOP of a head-type top, KC and KMEAN(2..n+1) are updated.
//
// Two iterations solve these equations (profile keyword swsolver):
// - with the conductivities of the start of the step: CAP and the boundaries follow the
//   iterate, KMEAN stays; rows 2..n-1 are corrected, not rebuilt. Its gravity term is explicit
//   in time, stable only for dt < 2 K C / (dK/dh)^2 in every compartment;
// - Newton: every pass rebuilds all rows with the conductivities of the iterate and their
//   slopes dK/dh (the free-drainage flux -K(n) linearised too) and solves for the correction
//   of the heads; fully implicit, so stable at any dt.
// swsolver 0 takes the first wherever dt is below the limit in every compartment and Newton for
// the other steps; 1 always Newton; 2 always the first. The limit is tested with the
// conductivities, capacities and slopes of the start of the step; the first compartment above
// it is left in task.solver.unstableNode (0: none) for the soil task to report. Both share the
// convergence tests, the iteration limit and the repetition of steps.
// On a tridiagonal failure task.solver.tridagError is not 0 and the routine returns at once;
// errors of the node functions and of the groundwater level end it too (error registry).
void HEADCALC(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task, ErrorRegistry& errors,
              const TopBoundaryInput& in, double t, StepControl& control);

// Restores the state saved at the start of the step (heads, water contents, mobile fractions,
// conductivities, capacities, groundwater level); DTHIMM becomes 0.
void restoreStepStart(const SoilProfile& profile, SoilWaterState& water, SoilTaskState& task);

}  // namespace orvan::soil
