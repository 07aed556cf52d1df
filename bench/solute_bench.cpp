// Cost of solute transport per time step against the water flow step, on a column of 100
// compartments (two Mualem-Van Genuchten layers over free drainage) in hand-made weather:
//   BM_WaterStep       one soil water step (SOIL task 2 and time control), as the main loop takes it
//   BM_SoluteStep/k    one solute step (SOLUTE and SLTBAL) on the water state of such a step:
//                      k = 0 no adsorption nor decomposition, k = 1 linear adsorption with
//                      decomposition, k = 2 Freundlich exponent 0.8 with decomposition
//   BM_YearWithSolute  a year through SOIL and time control with solute transport, against
//                      BM_SoilColumnYear of soil_column_bench.cpp (the solute takes sub-steps
//                      within the water steps: accepted_steps_per_day is the water's own)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "run/model_soil_processes.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "run/timer.hpp"
#include "soil/initsol.hpp"
#include "soil/soil.hpp"
#include "soil/soil_layers.hpp"
#include "solute_heat/solute.hpp"

namespace {

using namespace orvan;
using namespace orvan::soil;

void setLayer(SoilLayer& L, double res, double sat, double ksat, double alpha, double l, double n) {
    L.swphys = 1;
    L.cofgen = {0.0, res, sat, ksat, alpha, l, n, 0.0, 0.0};
    deriveFunctionLayer(L, false, 1.0);
}

void setSolute(solute_heat::SoluteParameters& par, int kind) {
    par = solute_heat::SoluteParameters{};
    par.cpre = 0.01;
    par.ldis = 5.0;
    par.ddif = 1.0;
    for (int i = 1; i <= 100; ++i) par.cmli[i] = i <= 20 ? 1.0 : 0.01;
    if (kind >= 1) {
        par.kf = 0.3;
        par.decpot = 0.02;
        par.gampar = 0.08;
        par.rtheta = 0.3;
        par.bexp = 0.7;
        par.fdepth[1] = 1.0;
        par.fdepth[2] = 0.5;
    }
    if (kind == 2) par.frexp = 0.8;
}

// The column of soil_column_bench.cpp; with `solute` >= 0 solute transport of that kind is on.
void buildColumn(Simulation& sim, int solute) {
    SoilProfile& p = sim.soil.profile;
    p.numnod = 100;
    p.numlay = 2;
    p.botcom[1] = 30;
    p.botcom[2] = 100;
    for (int i = 1; i <= 100; ++i) p.dz[i] = i <= 30 ? 1.0 : 2.5;
    setLayer(p.layers[1], 0.02, 0.40, 15.0, 0.03, 0.5, 1.4);
    setLayer(p.layers[2], 0.01, 0.36, 25.0, 0.025, 0.5, 2.0);
    p.pondmx = 0.2;
    p.dtmin = 1.0e-5;
    p.dtmax = 0.2;
    p.thetol = 0.0002;
    p.gwlconv = 100.0;
    p.msteps = 1000000;
    p.swinco = 2;
    p.gwli = -150.0;
    SoilTaskState& task = sim.soil.task;
    task.bottom.swbotb = 7;
    INITSOL(p, sim.soil.water, sim.errors, 7, task.bottom.gwlTable, 0.0);
    task.groundwater.saturatedIndex = p.numnod + 1;
    task.balance.storageInitial = sim.soil.water.storage + sim.soil.water.POND;
    task.newStateFirstDay = 1;

    RunState& run = sim.run;
    run.key.SSDAY = 1;
    run.key.SSYEAR = 2016;
    run.key.ESDAY = 366;
    run.key.ESYEAR = 2016;
    run.key.fmay = 1;
    run.IRUN = 1;
    run.IPASS = 2;
    if (solute >= 0) {
        run.key.swsolu = 1;
        sim.solute.active = true;
        setSolute(sim.solute.par, solute);
        solute_heat::initialSolutes(p, sim.soil.water, sim.solute);
        solute_heat::startSoluteBalance(p, sim.solute);
    }
    TIMER(1, sim);
}

DayForcing weatherOfDay(int d) {
    DayForcing f;
    const double season = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (d - 15) / 365.0);
    f.PEVA = 0.03 + 0.4 * season;
    const bool dry = (d > 120 && d < 170) || (d > 200 && d < 230);
    if (!dry && (d % 2 == 0 || d % 7 == 3)) f.GROSSRAIN = 0.1 + 0.25 * ((d * 7) % 5);
    if (d % 45 == 30) f.GROSSRAIN = 4.0;
    f.DAYNETRAIN = f.GROSSRAIN;
    return f;
}

// Drives the column step by step through the days, as the main loop does.
class Driver {
  public:
    Driver(Simulation& sim, soil::SoilProcesses& processes) : sim_(sim), processes_(processes) { startDay(); }
    // One call of SOIL task 2 and time control; returns true when the step was accepted.
    bool step() {
        SOIL(kRates, sim_, processes_);
        const bool accepted = sim_.run.REDOFLAG == 0 && sim_.run.RESTARTFLAG == 0;
        TIMER(kRates, sim_);
        if (sim_.run.FLDAYEND == 1) {
            SOIL(kIntegrate, sim_, processes_);
            TIMER(kIntegrate, sim_);
            if (++day_ == 366) day_ = 0;
            startDay();
        }
        return accepted;
    }
    int day() const { return day_; }

  private:
    void startDay() {
        sim_.soil.task.forcing = weatherOfDay(day_);
        sim_.soil.task.forcing.NETRAIN = sim_.soil.task.forcing.DAYNETRAIN;
        sim_.run.FLDAYSTART = 1;
    }
    Simulation& sim_;
    soil::SoilProcesses& processes_;
    int day_ = 0;
};

std::filesystem::path benchDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("orvan_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_WaterStep(benchmark::State& state) {
    const auto dir = benchDir("water_step_bench");
    std::istringstream in;
    std::ostringstream out;
    {
        Simulation sim(dir, in, out);
        buildColumn(sim, -1);
        soil::SoilProcesses none;
        Driver driver(sim, none);
        while (driver.day() < 30) driver.step();
        long accepted = 0;
        for (auto _ : state) accepted += driver.step() ? 1 : 0;
        state.counters["accepted_fraction"] =
            static_cast<double>(accepted) / static_cast<double>(state.iterations());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WaterStep)->Unit(benchmark::kMicrosecond);

void BM_SoluteStep(benchmark::State& state) {
    const auto dir = benchDir("solute_step_bench");
    std::istringstream in;
    std::ostringstream out;
    {
        Simulation sim(dir, in, out);
        buildColumn(sim, static_cast<int>(state.range(0)));
        ModelSoilProcesses processes;
        Driver driver(sim, processes);
        // A wet day in spring: rain infiltrates, the profile drains.
        while (driver.day() < 32) driver.step();
        solute_heat::SoluteStepInputs step;
        step.dtmax = sim.soil.profile.dtmax;
        step.NETRAIN = sim.soil.task.forcing.NETRAIN;
        const solute_heat::SoluteState start = sim.solute;
        step.dt =
            std::min(sim.run.DT, solute_heat::stableSoluteStep(sim.soil.profile, sim.soil.water, sim.solute));
        long n = 0;
        for (auto _ : state) {
            solute_heat::SOLUTE(sim.soil.profile, sim.soil.water, step, sim.solute);
            solute_heat::SLTBAL(step, sim.solute);
            if (++n % 1000 == 0) {
                state.PauseTiming();
                sim.solute = start;  // keep the concentrations from running away from the state
                state.ResumeTiming();
            }
        }
        benchmark::DoNotOptimize(sim.solute.CML[50]);
        state.counters["substeps"] = sim.solute.substeps;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SoluteStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_YearWithSolute(benchmark::State& state) {
    const auto dir = benchDir("solute_year_bench");
    long accepted = 0;
    int days = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::istringstream in;
        std::ostringstream out;
        Simulation sim(dir, in, out);
        buildColumn(sim, 0);
        ModelSoilProcesses processes;
        state.ResumeTiming();
        Driver driver(sim, processes);
        int lastDay = 0;
        while (true) {
            accepted += driver.step() ? 1 : 0;
            if (driver.day() != lastDay) {
                ++days;
                if (driver.day() == 0) break;
                lastDay = driver.day();
            }
        }
        if (sim.errors.GETERRORSTATUS() != 0) state.SkipWithError("the run stopped");
        state.counters["solute_balance_mg_cm2"] = solute_heat::soluteBalance(sim.solute);
    }
    state.counters["accepted_steps_per_day"] = static_cast<double>(accepted) / days;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_YearWithSolute)->Unit(benchmark::kMillisecond);

}  // namespace
