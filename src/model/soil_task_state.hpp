#pragma once
// Persistent state of the soil task routine SOIL and of the routines it calls in a time step:
// the day's forcing, the bottom boundary and its data, the top boundary and the evaporation
// reduction, the results of the groundwater-level search, the solver's working arrays, the
// crack terms of the step, and the water balance sums.
//
// Everything is sized once for the column (growNodeArrays) so that a time step allocates nothing.
#include <array>
#include <optional>
#include <vector>

#include "model/soil_profile.hpp"
#include "model/water_balance.hpp"

namespace orvan::soil {

// The day's atmospheric and irrigation forcing of the soil column, filled by the caller every
// day before the first time step (from the weather and irrigation parts). The rainfall rate of
// each time step is not here: SOIL takes it from the run state (RunState::NETRAIN, set by the
// weather part and, with rainfall within the day, by time control).
struct DayForcing {
    double GROSSRAIN = 0.0;        // gross rainfall of the day (cm/d)
    double DAYNETRAIN = 0.0;       // rainfall net of interception of the day (cm/d)
    double grossIrrigation = 0.0;  // irrigation given on the day (cm/d)
    double IRRFLUX = 0.0;          // irrigation net of interception (cm/d)
    double PEVA = 0.0;             // potential soil evaporation (cm/d)
    double TRPOT = 0.0;            // potential transpiration (cm/d)
    // Net rainfall rate of the current time step (cm/d): DAYNETRAIN, or the rate of the sub-day
    // rainfall period the step lies in. Set before every step.
    double NETRAIN = 0.0;
};

// Bottom boundary values given by a coupled model instead of the file's table: with option 1 the
// groundwater level (cm), with option 2 the bottom flux (cm/d, positive upward). A value holds for
// every step from the one after it is given until it is given again; the reader keeps it.
struct GivenBottomBoundary {
    std::optional<double> level;
    std::optional<double> flux;
};

// Bottom boundary option and its data, as read by RDBBC. Tables are flat (x1, y1, x2, y2, ...)
// lists of (simulation day, value) pairs, the simulation day being the day index of the
// agricultural year (1 on its first day) plus the time of day; they are interpolated at t + 1.
struct BottomBoundary {
    int swbotb = 0;                        // 1..9
    std::vector<double> gwlTable;          // option 1: groundwater level (cm)
    int swc2 = 0;                          // option 2: 1 cosine, 2 table
    std::vector<double> qbotTable;         // option 2: bottom flux (cm/d, positive upward)
    double shape = 0.0, hdrain = 0.0;      // options 3 and 9: shape factor (-), drain level (cm)
    double rimlay = 0.0;                   // option 3: resistance of the semi-pervious layer (d)
    double aqave = 0.0, aqamp = 0.0;       // option 3: mean and amplitude of the aquifer head (cm)
    double aquiferMaximumDay = 0.0;        // option 3: simulation day of the maximum head
    double aqper = 0.0;                    // option 3: period (d)
    double omega = 0.0;                    // option 3: angular frequency of the aquifer head (1/d)
    double cofqha = 0.0, cofqhb = 0.0;     // option 4: flux (cm/d) = cofqha exp(cofqhb |GWL|)
    std::vector<double> headTable;         // option 5: head of the bottom compartment (cm)
    std::vector<double> aquiferHeadTable;  // option 9: aquifer head (cm)
    double recires = 0.0;                  // option 9: multiplier of the aquifer exchange (1/d)
    std::vector<double> extraFluxTable;    // option 9: given additional flux (cm/d)
    double givenLevel = 0.0;               // option 1: the level of the last step (cm)
    GivenBottomBoundary coupled;           // values given by a coupled model
    // Option 1: the correction c of the bottom head (cm) of the last accepted step, and the one
    // of the step being solved (held through the step and its repetitions).
    double correction = 0.0;
    double correctionStep = 0.0;
};

// Groundwater results of CALCGWL besides SoilWaterState::GWL and its history.
struct GroundwaterState {
    int saturatedIndex = 0;     // lowest unsaturated compartment above the saturated zone (numnod+1: none)
    int PERCHED = 0;            // 1 when a perched zone was found
    int perchedTop = 0;         // top compartment of the perched zone (0: reaches the surface)
    double perchedLevel = 0.0;  // perched water level (cm)
};

// Top boundary of the current step and the day-to-day evaporation reduction state.
struct TopBoundaryState {
    int topType = 0;              // 0 flux, 1 head
    double HSURF = 0.0;           // head at the soil surface of a head-type top (cm)
    int pondedEvaporation = 0;    // 1: actual evaporation follows from the surface balance
    int allSaturated = 0;         // 1: every compartment has H >= 0
    double qtopPrevious = 0.0;    // QTOP when BOCOTOP was entered (cm/d)
    double correctionRate = 0.0;  // balance correction rate added to the top flux (cm/d)
    // The step is solved again with no ponding head at the surface: solved with one, it took
    // in more water than fell and was there (set by the solver, cleared by the soil task at
    // the start of every step).
    bool noPondingHead = false;
    // The infiltration capacity of a saturated top compartment follows its head (set by the
    // solver for its fallback at the minimum step, cleared with noPondingHead).
    bool headLimitedInfiltration = false;
    // Evaporation reduction: days since the last reset (method 1), cumulative potential and
    // actual evaporation since the last reset (method 2, cm).
    int daysSinceWetting = 0;
    double cumulativePotential = 0.0;
    double cumulativeActual = 0.0;
};

// Crack terms the top boundary and the balance use; all 0 while cracks are off.
struct CrackTerms {
    double areaFraction = 0.0;     // fraction of the surface occupied by cracks (-)
    double surfaceToCracks = 0.0;  // water moved from the surface into the cracks in the step (cm)
    double totalInflow = 0.0;      // total inflow from the cracks into the matrix (cm/d)
    double bypassFlow = 0.0;       // rapid drainage out of the cracks to the drains (cm/d)
    double crackLevel = 0.0;       // level of the crack water where it ends in the cracked zone (cm)
    double crackBottom = 0.0;      // bottom of the cracked zone ZCB (cm); 0 without lateral infiltration
    // Layers whose shrinkage characteristic has left 0..1 (warned once in the log).
    std::array<bool, kLayerArraySize> clampWarned{};
};

// Working arrays and per-step scalars of HEADCALC, sized once.
struct SolverWork {
    using Values = std::vector<double>;
    Values LO = Values(kInitialNodeArraySize, 0.0), DI = Values(kInitialNodeArraySize, 0.0);
    Values UP = Values(kInitialNodeArraySize, 0.0), RHS = Values(kInitialNodeArraySize, 0.0);
    Values scratch = Values(2 * kInitialNodeArraySize, 0.0);  // scratch of the tridiagonal solver
    Values hIter = Values(kInitialNodeArraySize, 0.0);        // heads of the previous iterate
    Values thetaIter = Values(kInitialNodeArraySize, 0.0);    // water contents of the previous iterate
    Values capIter = Values(kInitialNodeArraySize, 0.0);      // capacities of the previous iterate
    Values dthimmIter = Values(kInitialNodeArraySize, 0.0);   // immobile changes of the previous iterate
    Values fmobStart = Values(kInitialNodeArraySize, 0.0);    // mobile fractions at the start of the step
    Values reswcStart = Values(kInitialNodeArraySize, 0.0);   // scaled residual contents at the start
    Values satwcStart = Values(kInitialNodeArraySize, 0.0);   // scaled saturated contents at the start
    Values kcStart = Values(kInitialNodeArraySize, 0.0);      // conductivities at the start of the step
    Values capStart = Values(kInitialNodeArraySize, 0.0);     // capacities at the start of the step
    Values kmeanStart = Values(kInitialNodeArraySize, 0.0);   // interface conductivities at the start
    Values sink = Values(kInitialNodeArraySize, 0.0);         // root extraction + drainage per compartment
    // Mualem conductivity term of each compartment at the water content of the last node update
    // (-1 where the node update did not compute it).
    Values mualemTerm = Values(kInitialNodeArraySize, -1.0);
    // Newton iteration: conductivities (cm/d) and their slopes dK/dh ((cm/d)/cm) at the iterate,
    // the head correction of the last solve (cm), and 1 - Se^(1/m) of the last node update.
    Values kIter = Values(kInitialNodeArraySize, 0.0);
    Values dkdhIter = Values(kInitialNodeArraySize, 0.0);
    Values delta = Values(kInitialNodeArraySize, 0.0);
    Values shapeTerm = Values(kInitialNodeArraySize, -1.0);
    // Slopes dK/dh of the state the next step starts from: those of the last accepted step, or
    // computed from the heads when slopesKnown is false (a new soil state, hysteresis switching).
    Values dkdhStart = Values(kInitialNodeArraySize, 0.0);
    bool slopesKnown = false;
    double qbotLinear = 0.0;  // free-drainage bottom flux of the last Newton solve (cm/d)
    // Stability of the iteration with the start conductivities: its gravity term is explicit in
    // time, stable for dt < 2 K C / (dK/dh)^2 in every compartment.
    int unstableNode = 0;             // first compartment above the limit in this step (0: none)
    double unstableLimit = 0.0;       // that compartment's limit 2 K C / (dK/dh)^2 (d)
    bool newtonStep = false;          // the step was solved by the Newton iteration
    bool stabilityReported = false;   // the soil task has logged an exceeded limit (once per program run)
    long newtonSteps = 0;             // accepted steps solved by the Newton iteration
    long startConductivitySteps = 0;  // accepted steps solved with the start conductivities
    long fallbackSteps = 0;           // accepted steps solved by the fallback at the minimum step
    double qbotStart = 0.0;           // QBOT at the start of the step (cm/d)
    double gwlStart = 0.0;            // GWL at the start of the step (cm)
    std::array<double, 4> gwlHistoryStart{};  // gwlHistory at the start of the step
    GroundwaterState groundwaterStart;
    double gwlIter = 0.0;  // groundwater level of the previous iterate (cm)
    int tridagError = 0;   // error code of the tridiagonal solver of the last step
    // The non-convergence warning has been registered (it is registered once per program run)
    // and the integer part of t at which that happened.
    bool noConvergenceWarned = false;
    int warningDay = 0;
    // The step was solved by the fallback at the minimum step (Newton with the update limited
    // in water content), and, when that did not converge either, the compartment furthest from
    // convergence (0: the step converged).
    bool fallbackStep = false;
    int unconvergedNode = 0;
    bool topHeadOnly = false;  // the last pass failed only the head limit of the top compartment

    // Grows every per-compartment array to `size` entries (numnod + 2).
    void growNodeArrays(std::size_t size) {
        for (Values* a :
             {&LO, &DI, &UP, &RHS, &hIter, &thetaIter, &capIter, &dthimmIter, &fmobStart, &reswcStart,
              &satwcStart, &kcStart, &capStart, &kmeanStart, &sink, &kIter, &dkdhIter, &delta, &dkdhStart})
            growNodeArray(*a, size);
        growNodeArray(mualemTerm, size, -1.0);
        growNodeArray(shapeTerm, size, -1.0);
        growNodeArray(scratch, 2 * size);
    }
};

// How well the soil water was solved over the whole program run (all sub-runs): the steps
// accepted without convergence and the days they fell on, and the balance error of the largest
// magnitude of any step (cm) with its year.
struct SoilRunQuality {
    long unconvergedSteps = 0;
    long unconvergedDays = 0;
    long lastUnconvergedDay = -1;    // IYEAR * 1000 + DAYNR of the last such step
    long unconvergedStepsOfDay = 0;  // such steps on that day
    double largestBalanceError = 0.0;
    int largestBalanceErrorYear = 0;
};

struct SoilTaskState {
    DayForcing forcing;
    BottomBoundary bottom;
    GroundwaterState groundwater;
    TopBoundaryState top;
    CrackTerms cracks;
    SolverWork solver;
    WaterBalanceSums balance;
    int NRLEVS = 0;              // number of drainage levels (0 without drainage)
    int newStateFirstDay = 0;    // 1 until the first day of a new soil state has begun
    double qtopStepStart = 0.0;  // QTOP when the current step began (restored when it is repeated)
    SoilRunQuality quality;
};

}  // namespace orvan::soil
