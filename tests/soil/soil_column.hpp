#pragma once
// A bare soil column run in memory through the soil task routine and time control, for the
// tests of the solver, the boundaries and the balance.
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "model/simulation.hpp"
#include "run/timer.hpp"
#include "soil/initsol.hpp"
#include "soil/soil.hpp"
#include "soil_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace orvan::soil::testing {

// Loam (Mualem-Van Genuchten).
inline VanGenuchten loam() {
    return {0.078, 0.43, 24.96, 0.036, 0.5, 1.56, 0.0};
}

struct ColumnSetup {
    int numnod = 50;
    double dz = 2.0;
    VanGenuchten soil = loam();
    double gwli = -100.0;  // initial hydrostatic groundwater level (cm)
    int swbotb = 7;
    double pondmx = 0.5;
    int swbalance = 0;
    double dtmin = 1.0e-5, dtmax = 0.2;
};

class SoilColumn {
  public:
    explicit SoilColumn(const ColumnSetup& setup)
        : sim_(std::make_unique<Simulation>(dir_.path(), in_, out_)) {
        Simulation& sim = *sim_;
        SoilProfile& p = sim.soil.profile;
        setUniformColumn(p, setup.numnod, setup.dz);
        setFunctionLayer(p.layers[1], setup.soil);
        p.pondmx = setup.pondmx;
        p.dtmin = setup.dtmin;
        p.dtmax = setup.dtmax;
        p.thetol = 0.0001;
        p.gwlconv = 100.0;
        p.msteps = 100000;
        p.swbalance = setup.swbalance;
        p.swinco = 2;
        p.gwli = setup.gwli;
        p.swredu = 0;

        SoilTaskState& task = sim.soil.task;
        task.bottom.swbotb = setup.swbotb;
        if (setup.swbotb == 1) task.bottom.gwlTable = {1.0, setup.gwli, 400.0, setup.gwli};

        RunState& run = sim.run;
        run.key.SSDAY = 1;
        run.key.SSYEAR = 2016;
        run.key.ESDAY = 366;
        run.key.ESYEAR = 2016;
        run.key.fmay = 1;
        run.key.FLREADCAL = 0;
        run.IRUN = 1;
        run.IPASS = 2;
        TIMER(1, sim);
    }
    ~SoilColumn() { sim_.reset(); }

    // The initial state and the start of the balance, as soil task 1 makes them without files.
    bool initialise() {
        Simulation& sim = *sim_;
        SoilTaskState& task = sim.soil.task;
        if (!INITSOL(sim.soil.profile, sim.soil.water, sim.errors, task.bottom.swbotb, task.bottom.gwlTable,
                     sim.run.T))
            return false;
        task.groundwater.saturatedIndex = sim.soil.profile.numnod + 1;
        ZEROCUMU(task.balance.cumulative);
        ZEROINTR(sim.soil.profile.numnod, task.balance.period);
        task.balance.storageInitial = sim.soil.water.storage + sim.soil.water.POND;
        task.newStateFirstDay = 1;
        return true;
    }

    // Runs `days` days with the forcing of each day given by `forcing(day index from 0)`.
    // Returns false when the error registry stopped the run.
    bool runDays(int days, const std::function<DayForcing(int)>& forcing) {
        Simulation& sim = *sim_;
        for (int d = 0; d < days; ++d) {
            const DayForcing f = forcing(dayIndex_++);
            sim.soil.task.forcing = f;
            sim.soil.task.forcing.NETRAIN = f.DAYNETRAIN;
            sim.run.FLDAYSTART = 1;
            while (sim.run.FLDAYEND == 0) {
                SOIL(2, sim);
                if (sim.errors.GETERRORSTATUS() != 0) return false;
                if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0) {
                    ++acceptedSteps;
                    if (onAcceptedStep) onAcceptedStep();
                }
                TIMER(2, sim);
                if (sim.errors.GETERRORSTATUS() != 0) return false;
            }
            SOIL(3, sim);
            TIMER(3, sim);
        }
        return true;
    }

    Simulation& sim() { return *sim_; }
    SoilProfile& profile() { return sim_->soil.profile; }
    SoilWaterState& water() { return sim_->soil.water; }
    SoilTaskState& task() { return sim_->soil.task; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    // What the run wrote to the screen (messages go there while no log is open).
    std::string screen() const { return out_.str(); }

    long acceptedSteps = 0;
    std::function<void()> onAcceptedStep;  // called after every accepted step, when set

  private:
    ::orvan::testing::TempDir dir_;  // the run directory, removed after the simulation
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<Simulation> sim_;
    int dayIndex_ = 0;
};

// A year of hand-made weather: a seasonal potential evaporation, rain on every third day,
// a cloudburst every 40 days (ponding and runoff), and dry spells in summer.
inline DayForcing syntheticDay(int d) {
    DayForcing f;
    const double season = 0.5 - 0.5 * std::cos(2.0 * 3.141592653589793 * (d - 15) / 365.0);
    f.PEVA = 0.02 + 0.35 * season;
    const bool drySpell = (d > 150 && d < 190) || (d > 220 && d < 240);
    if (!drySpell && d % 3 == 0) f.GROSSRAIN = 0.4 + 0.3 * ((d / 3) % 4);
    if (d % 40 == 20) f.GROSSRAIN = 30.0;
    f.DAYNETRAIN = f.GROSSRAIN;
    return f;
}

}  // namespace orvan::soil::testing
