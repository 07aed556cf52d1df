/*
 * Tests the soil results for NaN and infinity before they are written, and stops at the first bad
 * one. One Check object runs through all the tests in a fixed order: column state, cumulative
 * sums, period sums, then temperature and solute. Each array goes through a fast probe that leads
 * to an element search only when something is wrong. The first failure registers the fatal error
 * and clears a flag, which turns the later tests into no-ops and becomes the return value.
 */
#include "soil/finite_output.hpp"

#include <cmath>
#include <span>
#include <string>

#include "model/simulation.hpp"

namespace orvan::soil {

namespace {

constexpr int kFatalCode = 9999;

// The first entry first..last of `values` that is not finite, -1 when there is none. A sum of
// the values times 0 (0 for a finite value, NaN for an infinite or NaN one) tells first, in one
// multiplication and addition per value, whether there is one to look for.
int firstNonFinite(std::span<const double> values, int first, int last) {
    // Reads through the raw pointer are unchecked, so first..last must lie inside the span; an
    // empty range gives -1.
    const double* v = values.data();
    double probe = 0.0;
    for (int i = first; i <= last; ++i) probe += v[i] * 0.0;
    // NaN equals nothing, so one bad value makes this test fail: 3.0 and infinity give 0 + NaN,
    // and the scan below finds the second. Multiplying before adding keeps large finite values
    // from overflowing the sum.
    if (probe == 0.0) return -1;
    for (int i = first; i <= last; ++i)
        if (!std::isfinite(v[i])) return i;
    return -1;
}

// Once ok is false it stays false, so a run registers one error at most, naming the earliest
// failing value in call order.
struct Check {
    Simulation& sim;
    bool ok = true;

    void value(double v, const char* what) {
        if (ok && !std::isfinite(v)) fail(what);
    }
    void values(std::span<const double> v, int first, int last, const char* what) {
        if (!ok) return;
        // The name is built only on failure, for example "H(3)".
        if (const int i = firstNonFinite(v, first, last); i >= 0)
            fail(std::string(what) + "(" + std::to_string(i) + ")");
    }
    void fail(const std::string& what) {
        ok = false;
        sim.errors.SETFATALERROR(kFatalCode, "Value to be written is not a finite number: " + what, "Soil");
    }
};

}  // namespace

bool requireFiniteOutput(Simulation& sim) {
    const SoilProfile& p = sim.soil.profile;
    const SoilWaterState& w = sim.soil.water;
    const WaterBalanceSums& b = sim.soil.task.balance;
    const CumulativeWaterSums& c = b.cumulative;
    const PeriodWaterSums& per = b.period;
    const int n = p.numnod;
    Check check{sim};

    check.values(w.H, 1, n, "H");
    check.values(w.THETA, 1, n, "THETA");
    // Compartments have one more interface than their number; n + 1 is the bottom of the column.
    check.values(w.QFLUX, 1, n + 1, "QFLUX");
    check.value(w.POND, "POND");
    check.value(w.GWL, "GWL");
    check.value(w.storage, "storage");
    check.value(w.crackStorage, "crack storage");
    check.value(b.storageInitial, "initial storage");
    check.value(b.balanceError, "water balance error");

    const double cumulative[] = {c.rainGross,
                                 c.rainNet,
                                 c.irrigationGross,
                                 c.irrigationNet,
                                 c.interception,
                                 c.runoff,
                                 c.transpirationPotential,
                                 c.transpirationActual,
                                 c.evaporationPotential,
                                 c.evaporationActual,
                                 c.bottomFlux,
                                 c.drainageTotal,
                                 c.rapidDrainage,
                                 c.crackInflow,
                                 c.crackToMatrix};
    // This local list counts from 0, so the number in the message is a position in it: bottomFlux
    // is 10 here but 12 in the period list below. Reordering entries changes what a message means.
    check.values(cumulative, 0, static_cast<int>(std::size(cumulative)) - 1, "cumulative balance term");
    check.values(c.drainagePerLevel, 1, kBalanceDrainageLevels, "cumulative drainage of level");
    check.values(c.drainagePerCompartment, 1, n, "cumulative drainage of compartment");

    const double period[] = {per.rainGross,
                             per.rainNet,
                             per.irrigationGross,
                             per.irrigationNet,
                             per.interception,
                             per.runoff,
                             per.transpirationPotential,
                             per.transpirationActual,
                             per.evaporationPotential,
                             per.evaporationActual,
                             per.drainageTotal,
                             per.rapidDrainage,
                             per.bottomFlux};
    check.values(period, 0, static_cast<int>(std::size(period)) - 1, "period balance term");
    check.values(per.interfaceFlux, 1, n + 1, "period flux of interface");
    check.values(per.rootExtraction, 1, n, "period root extraction of compartment");
    // The message gives the compartment but not the level l.
    for (int l = 1; l <= kBalanceDrainageLevels; ++l)
        check.values(per.drainage[static_cast<std::size_t>(l)], 1, n, "period drainage of compartment");

    if (sim.heat.active) check.values(sim.heat.TSOIL, 1, n, "TSOIL");
    if (sim.solute.active) check.values(sim.solute.CML, 1, n, "CML");
    return check.ok;
}

}  // namespace orvan::soil
