#include "soil/soil.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "core/task.hpp"
#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/hydraulics.hpp"
#include "model/simulation.hpp"
#include "soil/bottom_boundary.hpp"
#include "soil/cracks.hpp"
#include "soil/finite_output.hpp"
#include "soil/headcalc.hpp"
#include "soil/initsol.hpp"
#include "soil/rdsol.hpp"
#include "soil/state_file.hpp"
#include "soil/top_boundary.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {

namespace {

// Simulation days count from 1, hence T + 1 for the first. A start day that is not positive is
// taken as day 1.
BoundaryCalendar boundaryCalendar(const Simulation& sim) {
    const RunState& run = sim.run;
    BoundaryCalendar cal;
    cal.agDay = run.AGDAYNR > 0 ? run.AGDAYNR : 1;
    cal.agYear = run.AGYEAR;
    cal.fmay = run.key.fmay;
    cal.firstSimulationDay = run.T + 1.0;
    const int yearLength = FROMTO(cal.agDay, cal.agYear, cal.agDay, cal.agYear + 1);
    // The 1 added counts the end day itself. The period is cut at one year from agDay: if FROMTO
    // gives 99 to the end, the last day is 100; if it gives 399, the result 400 is cut to a year
    // length of 365.
    const double end = FROMTO(cal.agDay, cal.agYear, run.key.ESDAY, run.key.ESYEAR) + 1.0;
    cal.lastSimulationDay = std::min<double>(end, yearLength);
    return cal;
}

void initialise(Simulation& sim, SoilProcesses& processes) {
    SoilProfile& p = sim.soil.profile;
    SoilWaterState& s = sim.soil.water;
    SoilTaskState& task = sim.soil.task;
    const KeySettings& key = sim.run.key;
    const int irun = std::max(1, sim.run.IRUN);

    s.QTOP = 0.0;
    s.actualEvaporation = 0.0;
    const bool newState = irun == 1 || key.FLCONSEC == 0;

    if (newState) {
        if (key.swsolu == 1) processes.readSoluteFile(sim);
        if (key.swhea == 1) processes.readHeatFile(sim);
    }

    // A continuing sub-run keeps the correction of a given level's bottom head.
    const double correction = newState ? 0.0 : task.bottom.correction;
    RDBBC(sim, bottomBoundaryFileName(key.path, key.bbcfil[irun]), key.sw1fil, boundaryCalendar(sim),
          task.bottom);
    task.bottom.correction = correction;

    // A restart (swinco = 3) starts from the state an earlier run saved.
    std::optional<SavedState> saved;
    if (newState && p.swinco == 3) {
        saved = readSavedState(sim, std::string(textfmt::trimRight(key.path)) + p.inifil);
        std::copy(saved->heads.begin() + 1, saved->heads.end(), p.hi.begin() + 1);
    }

    if (newState) {
        for (int lay = 1; lay <= p.numlay; ++lay) RDSOL(sim, p, key.path, lay, irun);
        // A level given by a coupled model replaces the table also for the initial heads.
        const std::vector<double> givenLevel = task.bottom.coupled.level
                                                   ? std::vector<double>{0.0, *task.bottom.coupled.level}
                                                   : task.bottom.gwlTable;
        if (!INITSOL(p, s, sim.errors, task.bottom.swbotb, givenLevel, sim.run.T)) return;
        if (p.swhyst != 0) {
            for (int lay = 1; lay <= p.numlay; ++lay)
                if (!p.layers[lay].isFunctionLayer())
                    datafile::FATALERR(sim.io, "Soil", "Hysteresis option not allowed");
        }
        task.top = TopBoundaryState{};
        task.solver.slopesKnown = false;
        task.groundwater = GroundwaterState{};
        task.groundwater.saturatedIndex = p.numnod + 1;
        task.cracks = CrackTerms{};
        if (saved) restoreSoilState(sim, *saved);
    }

    // A continuing sub-run keeps the soil temperatures of the previous one.
    if (newState && key.swhea == 1) {
        processes.initialTemperatures(sim);
        if (saved) restoreTemperatures(sim, *saved);
    }
    if (newState || key.sw1fil == 0) processes.resetOutputFiles(sim);
    sim.run.REDOFLAG = 0;

    task.NRLEVS = 0;
    if (key.swdra == 1 || key.swdra == 2) processes.readDrainageFiles(sim, key.swdra);

    ZEROINTR(p.numnod, task.balance.period);
    ZEROCUMU(task.balance.cumulative);
    task.balance.daily = DailyWaterSums{};
    task.balance.balanceError = 0.0;
    task.balance.runoffStep = 0.0;
    task.top.correctionRate = 0.0;
    // The balance period starts here, also when the state of the previous sub-run continues.
    s.storageBalanceStart = s.storage + s.POND;
    task.balance.storageInitial = s.storageBalanceStart;
    // A sub-run that continues the soil state starts with the water its cracks hold.
    task.balance.crackStorageInitial = s.crackStorage;
    task.balance.storageStartOfPeriod = s.storageBalanceStart;
    // The state file of a run continues its soil evaporation reduction as a next sub-run would.
    task.newStateFirstDay = newState && !(saved && saved->full) ? 1 : 0;
    if (key.swdra == 2) processes.startSurfaceWater(sim);
    if (key.swsolu == 1) {
        processes.startSolutes(sim, newState);
        if (saved && saved->full) {
            // The saved amounts replace the initial ones; the solute balance starts from them.
            restoreSolutes(sim, *saved);
            processes.startSolutes(sim, false);
        }
    }
    if (newState && requireFiniteOutput(sim)) processes.writeInitialRecords(sim);
}

// Undo what the boundaries changed before a step that is to be repeated. The given level
// (option 1) moves the bottom head by the gap between the given and the computed level; a
// repeated step must start again from the head it had, or the shift would be applied twice.
void abandonStep(SoilWaterState& s, const SoilTaskState& task, int n, double bottomHeadAtStart) {
    // The top flux goes back to the value saved at the start of the step, for every boundary
    // option.
    s.QTOP = task.qtopStepStart;
    if (task.bottom.swbotb == 1) s.H[n] = bottomHeadAtStart;
}

// The first step above the stability limit of the iteration with the start conductivities,
// once per program run: a note that Newton takes over (swsolver 0), or a warning that the
// heads may oscillate (swsolver 2).
void reportUnstableStep(Simulation& sim) {
    SolverWork& w = sim.soil.task.solver;
    // Marks the message as given, so later steps do not repeat it.
    w.stabilityReported = true;
    const auto number = [](const std::string& field) {
        const std::string_view t = textfmt::trimRight(field);
        // A field of blanks makes find_first_not_of return npos. Limiting it to the length yields
        // an empty string, where substr would otherwise throw.
        return std::string(t.substr(std::min(t.find_first_not_of(' '), t.size())));
    };
    const std::string where =
        "time step " + number(textfmt::G(sim.run.DT, 12, 4)) +
        " d above the stability limit 2 K C/(dK/dh)^2 = " + number(textfmt::E(w.unstableLimit, 10, 3)) +
        " d in compartment " + std::to_string(w.unstableNode) + " on day " + std::to_string(sim.run.DAYNR) +
        " of " + std::to_string(sim.run.IYEAR);
    if (sim.soil.profile.swsolver == 2) {
        datafile::WARNING(
            sim.io, "HeadCalc",
            where + ": heads and fluxes may oscillate (swsolver = 0 or 1 uses the Newton iteration)");
    } else {
        datafile::MESSWRT(sim.io, "HeadCalc", where + ": such steps are solved by the Newton iteration");
    }
}

constexpr long kMaxUnconvergedStepsPerDay = 1000;

// A step accepted without convergence (at the minimum step, after the fallback iteration):
// counted, and logged once a day with its date and the compartment furthest from convergence.
// Returns false when the day has had more such steps than kMaxUnconvergedStepsPerDay: the run
// then ends as interrupted, naming the day (its water would be the solver's guesses, and each
// such step costs the passes of the fallback).
bool logUnconvergedStep(Simulation& sim) {
    SoilRunQuality& q = sim.soil.task.quality;
    const RunState& run = sim.run;
    ++q.unconvergedSteps;
    const long day = run.IYEAR * 1000L + run.DAYNR;
    int month = 0, dayOfMonth = 0;
    NRTODA(run.IYEAR, run.DAYNR, month, dayOfMonth);
    const std::string date =
        textfmt::I(dayOfMonth, 2, 2) + "/" + textfmt::I(month, 2, 2) + "/" + std::to_string(run.IYEAR);
    if (day == q.lastUnconvergedDay) {
        if (++q.unconvergedStepsOfDay <= kMaxUnconvergedStepsPerDay) return true;
        sim.errors.SETFATALERROR(9999,
                                 "No convergence at " + date + ": more than " +
                                     std::to_string(kMaxUnconvergedStepsPerDay) +
                                     " steps at the minimum step",
                                 "HeadCalc");
        return false;
    }
    q.lastUnconvergedDay = day;
    q.unconvergedStepsOfDay = 1;
    ++q.unconvergedDays;
    datafile::WARNING(sim.io, "HeadCalc",
                      "No convergence of soil moisture calculations at " + date + " (day " +
                          std::to_string(run.DAYNR) + "), compartment " +
                          std::to_string(sim.soil.task.solver.unconvergedNode) +
                          ": the step of the minimum time step is accepted as it stands");
    return true;
}

// The heads' system of a step without a solution: a fatal error of the simulation with its date.
void reportSingularHeads(Simulation& sim) {
    const RunState& run = sim.run;
    int month = 0, dayOfMonth = 0;
    NRTODA(run.IYEAR, run.DAYNR, month, dayOfMonth);
    const std::string date =
        textfmt::I(dayOfMonth, 2, 2) + "/" + textfmt::I(month, 2, 2) + "/" + std::to_string(run.IYEAR);
    sim.errors.SETFATALERROR(9999, "Error in HeadCalc: the heads of a step at " + date + " have no solution",
                             "HeadCalc");
}

void timeStep(Simulation& sim, SoilProcesses& processes) {
    SoilProfile& p = sim.soil.profile;
    SoilWaterState& s = sim.soil.water;
    SoilTaskState& task = sim.soil.task;
    RunState& run = sim.run;
    const KeySettings& key = run.key;
    ErrorRegistry& errors = sim.errors;
    const int n = p.numnod;
    const double t = run.T;
    const double dt = run.DT;
    const DayForcing& day = task.forcing;

    task.qtopStepStart = s.QTOP;
    task.top.noPondingHead = false;
    task.top.headLimitedInfiltration = false;

    // 1. First step of the day: evaporation limit and groundwater level.
    if (run.FLDAYSTART == 1) {
        run.FLDAYSTART = 0;
        s.EVAMAX = REDUCEVA(p.swredu, p.cofred, p.rsigni, day.PEVA, day.DAYNETRAIN + day.IRRFLUX,
                            task.newStateFirstDay == 1, task.top);
        task.newStateFirstDay = 0;
        s.actualEvaporation = 0.0;
        task.top.correctionRate = 0.0;
        if (!CALCGWL(p, s, task, errors, t)) return;
    }

    // 2-3. Lateral drainage per level and its division over the compartments.
    if (key.swdra > 0) {
        for (int l = 1; l <= kMaxDrainageLevels; ++l) s.QDRLEV[l] = 0.0;
        if (s.GWL <= 998.0) processes.drainageFluxes(sim, key.swdra);
        if (errors.GETERRORSTATUS() != 0) return;
        if (p.swdivd == 1) {
            processes.DIVDRA(sim);
            if (errors.GETERRORSTATUS() != 0) return;
        } else {
            for (int l = 1; l <= kMaxDrainageLevels; ++l) {
                std::fill(s.QDRA[l].begin() + 1, s.QDRA[l].begin() + n + 1, 0.0);
                s.QDRA[l][n] = s.QDRLEV[l];
            }
        }
    }

    // 4. Bottom boundary.
    const double bottomHeadAtStart = s.H[n];
    if (!BOCOBOT(p, s, task, errors, t, dt, key.swdra > 0)) return;

    // 5. Cracks.
    if (p.swcrack == 1) {
        processes.CRACK(sim);
        if (errors.GETERRORSTATUS() != 0) return;
    }

    // 6. Top boundary.
    const TopBoundaryInput in{dt, p.dtmin, day.NETRAIN, day.IRRFLUX};
    s.actualEvaporation = s.EVAMAX;
    int restart = 0;
    if (!BOCOTOP(p, s, task, errors, in, restart)) return;
    if (restart == 1) {
        run.RESTARTFLAG = 1;
        abandonStep(s, task, n, bottomHeadAtStart);
        return;
    }

    // 7. Root water extraction.
    processes.ROOTEX(sim);
    if (errors.GETERRORSTATUS() != 0) return;

    // 8-9. Heads.
    StepControl control;
    control.DTMINFLAG = run.DTMINFLAG;
    HEADCALC(p, s, task, errors, in, t, control);
    if (task.solver.tridagError != 0) {
        // The heads' system of the step has no solution (a pivot of zero): the simulation cannot
        // go on, and ends as an interrupted run that names the day.
        reportSingularHeads(sim);
        return;
    }
    if (task.solver.unstableNode > 0 && !task.solver.stabilityReported) reportUnstableStep(sim);
    run.ITERNO = control.ITERNO;
    if (errors.GETERRORSTATUS() != 0) return;
    if (control.REDOFLAG == 1 || control.RESTARTFLAG == 1) {
        if (control.REDOFLAG == 1) run.REDOFLAG = 1;
        if (control.RESTARTFLAG == 1) run.RESTARTFLAG = 1;
        abandonStep(s, task, n, bottomHeadAtStart);
        return;
    }

    // 10-16. Accepted step.
    task.bottom.correction = task.bottom.correctionStep;
    if (task.solver.unconvergedNode > 0 && !logUnconvergedStep(sim)) return;
    if (!CALCGWL(p, s, task, errors, t)) return;
    if (key.swhea == 1) {
        processes.SOILTMP(sim);
        if (errors.GETERRORSTATUS() != 0) return;
    }
    if (p.swcrack == 1) updateCrackStorage(s, task.cracks, CrackStepInput{dt, day.NETRAIN, day.IRRFLUX});
    WATCON(p, s);
    if (p.swhyst != 0) UPDATE(p, s);
    FLUXES(p, s, task, dt, day.NETRAIN, day.IRRFLUX);
    const BalanceSettings settings{key.swdra, run.clockIn.WLS, run.clockIn.rsro};
    INTEGRAL(p, s, task, settings, t, dt, day.NETRAIN);
    if (key.swdra == 2) {
        processes.surfaceWaterBalance(sim);
        if (errors.GETERRORSTATUS() != 0) return;
    }
    if (key.swsolu == 1) {
        processes.SOLUTE(sim);
        if (errors.GETERRORSTATUS() != 0) return;
    }

    run.TRACT = task.balance.daily.transpirationActual;
    SoilRunQuality& q = task.quality;
    if (std::fabs(task.balance.balanceError) > std::fabs(q.largestBalanceError)) {
        q.largestBalanceError = task.balance.balanceError;
        q.largestBalanceErrorYear = run.IYEAR;
    }
}

void endOfDay(Simulation& sim, SoilProcesses& processes) {
    SoilTaskState& task = sim.soil.task;
    task.balance.daily = DailyWaterSums{};
    task.balance.period.days += 1;
    if (!requireFiniteOutput(sim)) return;
    processes.endOfDayOutput(sim);
    // The period sums and the storage they are compared with are renewed only after the output has
    // used them. On days without output they keep growing.
    if (sim.run.FLOUTPUT == 1) {
        processes.outputDay(sim);
        ZEROINTR(sim.soil.profile.numnod, task.balance.period);
        task.balance.storageStartOfPeriod = sim.soil.water.storage + sim.soil.water.POND;
    }
}

void finish(Simulation& sim, SoilProcesses& processes) {
    if (!requireFiniteOutput(sim)) return;
    processes.writeFinalBalance(sim);
    writeFinalHeads(sim, std::string(textfmt::trimRight(sim.run.key.path)) + "hfinal.dat");
    if (sim.run.key.swstate == 1) writeSavedState(sim, stateFileName(sim));
    sim.soil.task.balance.storageFinal = sim.soil.water.storage + sim.soil.water.POND;
    if (sim.run.key.sw1fil == 0) processes.closeOutputFiles(sim);
}

}  // namespace

// A task code outside the four cases does nothing.
void SOIL(int task, Simulation& sim, SoilProcesses& processes) {
    switch (task) {
        case kInitialise:
            initialise(sim, processes);
            break;
        case kRates:
            timeStep(sim, processes);
            break;
        case kIntegrate:
            endOfDay(sim, processes);
            break;
        case kFinish:
            finish(sim, processes);
            break;
        default:
            break;
    }
}

// The processes object exists for this one call, so it cannot carry anything from one task to the
// next.
void SOIL(int task, Simulation& sim) {
    SoilProcesses none;
    SOIL(task, sim, none);
}

void FLUXES(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, double dt, double NETRAIN,
            double IRRFLUX) {
    const int n = p.numnod;
    const int opt = task.bottom.swbotb;
    const CrackTerms& cracks = task.cracks;
    if (opt == 1 || opt == 5 || opt == 8) {
        s.QBOT = s.QTOP + s.QROSUM + s.QDRAIN - cracks.totalInflow + (s.storage - s.storagePrevious) / dt;
    }
    auto& period = task.balance.period.interfaceFlux;
    s.QFLUX[n + 1] = s.QBOT;
    s.cumulativeInterfaceFlux[n + 1] += s.QBOT * dt;
    period[n + 1] += s.QBOT * dt;
    static_assert(kMaxDrainageLevels == 5);
    const double* q1 = s.QDRA[1].data();
    const double* q2 = s.QDRA[2].data();
    const double* q3 = s.QDRA[3].data();
    const double* q4 = s.QDRA[4].data();
    const double* q5 = s.QDRA[5].data();
    const double* THETA = s.THETA.data();
    const double* THPREV = s.THPREV.data();
    const double* DTHIMM = s.DTHIMM.data();
    const double* QROOT = s.QROOT.data();
    const double* QCRIN = s.QCRIN.data();
    const double* dz = p.dz.data();
    double* QFLUX = s.QFLUX.data();
    double* cumulative = s.cumulativeInterfaceFlux.data();
    double* periodFlux = period.data();
    double below = QFLUX[n + 1];
    for (int i = n; i >= 1; --i) {
        // The sinks summed level by level, as everywhere.
        const double sinks = QROOT[i] + q1[i] + q2[i] + q3[i] + q4[i] + q5[i];
        const double q = below - ((THETA[i] - THPREV[i]) + DTHIMM[i]) * dz[i] / dt - sinks + QCRIN[i];
        QFLUX[i] = q;
        cumulative[i] += q * dt;
        periodFlux[i] += q * dt;
        below = q;
    }
    // Under a head at the surface the flux through it is what the profile took in: the Darcy flux
    // of the first interface differs from it by the storage the solver's capacity of saturated
    // compartments (1e-7 /cm) gave to their last correction, which with large positive heads (a
    // deep pond over upward seepage) added up to tenths of a cm in a season.
    if (task.top.topType == 1 && !(opt == 1 || opt == 5 || opt == 8)) s.QTOP = QFLUX[1];
    if (task.top.pondedEvaporation == 1) {
        s.actualEvaporation = std::max(0.0, (s.POND - cracks.surfaceToCracks) / dt + s.QTOP +
                                                (NETRAIN + IRRFLUX) * (1.0 - cracks.areaFraction));
    }
}

// Books an accepted step: updates the pond, takes off runoff, adds to the daily, cumulative and
// period sums, and then finds the balance error. It must run once per accepted step and after
// FLUXES.
void INTEGRAL(const SoilProfile& p, SoilWaterState& s, SoilTaskState& task, const BalanceSettings& set,
              double t, double dt, double NETRAIN) {
    const int n = p.numnod;
    const DayForcing& day = task.forcing;
    const CrackTerms& cracks = task.cracks;
    WaterBalanceSums& b = task.balance;
    CumulativeWaterSums& c = b.cumulative;
    PeriodWaterSums& per = b.period;

    // 1. Ponding.
    s.POND += ((NETRAIN + day.IRRFLUX) * (1.0 - cracks.areaFraction) + s.QTOP) * dt -
              s.actualEvaporation * dt - cracks.surfaceToCracks;
    // Removes rounding remains and negative depths. The amount dropped is not lost from view, as
    // it appears in the balance error.
    if (s.POND < 1.0e-6) s.POND = 0.0;

    // 2. Runoff.
    double runoff = 0.0;
    // Runoff starts above pondmx but only removes water above the higher of pondmx and WLS. With a
    // pond of 3, pondmx 1, WLS 0.5, dt 0.1 and rsro 0.5, the excess is 2 and the runoff 2 * 0.1 /
    // 0.5 = 0.4 cm. It cannot exceed the excess when dt is larger than rsro, and with rsro 0 the
    // whole excess leaves at once.
    if (set.swdra == 2) {
        if (s.POND > p.pondmx) {
            const double excess = s.POND - std::max(p.pondmx, set.WLS);
            if (excess > 0.0) runoff = set.rsro > 0.0 ? std::min(excess, excess * dt / set.rsro) : excess;
        }
    } else if (cracks.areaFraction <= 0.0 && s.POND > p.pondmx) {
        // Runoff whenever no crack is open at the surface in the step: open cracks take the
        // whole pond, closed ones leave it to run off as on a soil without cracks.
        runoff = s.POND - p.pondmx;
    }
    s.POND -= runoff;
    b.runoffStep = runoff;

    // 3. Daily sums.
    b.daily.transpirationActual += s.QROSUM * dt;
    b.daily.transpirationPotential += day.TRPOT * dt;
    b.daily.evaporationActual += s.actualEvaporation * dt;

    // 4. Cumulative and period sums.
    const double rainGross = day.GROSSRAIN * dt;
    const double rainNet = NETRAIN * dt;
    const double irrGross = day.grossIrrigation * dt;
    const double irrNet = day.IRRFLUX * dt;
    // Uses the net rain of the day, not the NETRAIN of the step, which enters the pond and the net
    // rain sums.
    const double interception = (day.GROSSRAIN + day.grossIrrigation - day.DAYNETRAIN - day.IRRFLUX) * dt;
    const double tp = day.TRPOT * dt, ta = s.QROSUM * dt;
    const double ep = day.PEVA * dt, ea = s.actualEvaporation * dt;
    const double bottom = s.QBOT * dt;
    const double drainage = s.QDRAIN * dt;
    const double bypass = cracks.bypassFlow * dt;

    // The same amounts go into two sets of sums: these run from the start of the sub-run, the
    // period sums from the last output.
    c.rainGross += rainGross;
    c.rainNet += rainNet;
    c.irrigationGross += irrGross;
    c.irrigationNet += irrNet;
    c.interception += interception;
    c.runoff += runoff;
    c.transpirationPotential += tp;
    c.transpirationActual += ta;
    c.evaporationPotential += ep;
    c.evaporationActual += ea;
    c.bottomFlux += bottom;
    c.drainageTotal += drainage;
    c.rapidDrainage += bypass;
    // surfaceToCracks is already a depth for this step and is not multiplied by dt, just as in the
    // pond update; totalInflow is a rate.
    c.crackInflow += cracks.surfaceToCracks;
    c.crackToMatrix += cracks.totalInflow * dt;

    per.rainGross += rainGross;
    per.rainNet += rainNet;
    per.irrigationGross += irrGross;
    per.irrigationNet += irrNet;
    per.interception += interception;
    per.runoff += runoff;
    per.transpirationPotential += tp;
    per.transpirationActual += ta;
    per.evaporationPotential += ep;
    per.evaporationActual += ea;
    per.drainageTotal += drainage;
    per.rapidDrainage += bypass;
    per.bottomFlux += bottom;

    if (s.QROSUM != 0.0) {
        for (int i = 1; i <= n; ++i) {
            s.cumulativeRootExtraction[i] += s.QROOT[i] * dt;
            per.rootExtraction[i] += s.QROOT[i] * dt;
        }
    }
    // Per level, for every level that drains or infiltrates (levels of opposite sign may
    // leave a total of 0).
    for (int l = 1; l <= kMaxDrainageLevels; ++l) {
        if (s.QDRLEV[l] != 0.0) {
            c.drainagePerLevel[l] += s.QDRLEV[l] * dt;
            for (int i = 1; i <= n; ++i) {
                c.drainagePerCompartment[i] += s.QDRA[l][i] * dt;
                per.drainage[l][i] += s.QDRA[l][i] * dt;
            }
        }
    }

    // 5. Water balance error.
    b.balanceError = c.rainNet + c.irrigationNet + c.bottomFlux - c.runoff - c.transpirationActual -
                     c.evaporationActual - c.drainageTotal - c.rapidDrainage + b.storageInitial +
                     b.crackStorageInitial - s.storage - s.POND - s.crackStorage;

    // 6-7. Balance correction.
    if (p.swbalance == 1) {
        // The correction goes into the pond only when there is one. The error counts POND as
        // stored water, so raising the pond by some amount lowers the error by the same amount.
        if (s.POND > 1.0e-8) {
            const double sum = s.POND + b.balanceError;
            // With pondmx 0.6, a pond of 0.5 and an error of 0.2 make 0.7: the pond becomes 0.6
            // and an error of 0.1 remains. An error of -0.2 gives a pond of 0.3 and no error. A
            // pond of 0.1 with an error of -0.3 ends at 0, leaving -0.2.
            if (set.swdra <= 1 && sum > p.pondmx) {
                s.POND = p.pondmx;
                b.balanceError = sum - p.pondmx;
            } else if (sum >= 0.0) {
                s.POND = sum;
                b.balanceError = 0.0;
            } else {
                b.balanceError = sum;
                s.POND = 0.0;
            }
        }
        // Spread over the rest of the day, counted from the time t of the step.
        const double left = std::trunc(t + 1.0) - t;
        // At t = 12.75 the rest of the day is 13 - 12.75 = 0.25 d, so an error of 0.01 cm becomes
        // a rate of -0.04 cm/d. The test avoids a division by zero.
        task.top.correctionRate = left > 0.0 ? -b.balanceError / left : 0.0;
    }
}

void writeFinalHeads(Simulation& sim, const std::string& fileName) {
    const SoilProfile& p = sim.soil.profile;
    const SoilWaterState& s = sim.soil.water;
    const int unit = datafile::GETUN(sim.io, datafile::kOutputUnitFirst, datafile::kOutputUnitEnd);
    datafile::FOPNTX(sim.io, unit, fileName, "new", "del");
    std::string line;
    for (int i = 1; i <= p.numnod; ++i) {
        textfmt::appendFOrE(line, s.H[i], 11, 3);
        if (i % 10 == 0 || i == p.numnod) {
            datafile::writeLine(sim.io, unit, line);
            line.clear();
        }
    }
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan::soil
