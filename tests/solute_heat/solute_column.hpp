#pragma once
// A soil column with solute transport run in a directory of its own through the soil task
// routine, time control and the model's soil processes: the soil, bottom boundary and solute
// files are written there and read by soil task 1 as in a run.
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "run/model_soil_processes.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "run/timer.hpp"
#include "soil/soil.hpp"
#include "soil/soil_column.hpp"
#include "solute_heat/solute.hpp"
#include "support/temp_dir.hpp"

namespace orvan::solute_heat::testing {

// A real as the data files write it: always with a decimal point or an exponent.
inline std::string real(double v) {
    std::ostringstream o;
    o.precision(17);
    o << v;
    std::string t = o.str();
    if (t.find_first_of(".eE") == std::string::npos) t += ".0";
    return t;
}

// The keywords of a solute file with every option off; a test changes what it needs.
struct SoluteFile {
    double cpre = 0.0;
    double cmli = 0.0;  // the same initial concentration in every compartment
    double ddif = 0.0, ldis = 1.0, tscf = 0.0;
    int swsp = 0;
    double kf = 0.0, frexp = 1.0, cref = 1.0;
    int swdc = 0;
    double decpot = 0.0, gampar = 0.0, rtheta = 0.3, bexp = 1.0, fdepth = 1.0;
    int swbr = 0;
    double cdrain = 0.0;
    int swsolscheme = -1;  // the numerical scheme; -1: the keyword left out

    std::string text(int numnod, int numlay) const {
        std::ostringstream o;
        o << "cpre = " << real(cpre) << "\ncmli = " << numnod << "*" << real(cmli)
          << "\nddif = " << real(ddif) << "\nldis = " << real(ldis) << "\ntscf = " << real(tscf)
          << "\nswsp = " << swsp << "\n";
        if (swsp == 1)
            o << "kf = " << real(kf) << "\nfrexp = " << real(frexp) << "\ncref = " << real(cref) << "\n";
        o << "swdc = " << swdc << "\n";
        if (swdc == 1)
            o << "decpot = " << real(decpot) << "\ngampar = " << real(gampar) << "\nrtheta = " << real(rtheta)
              << "\nbexp = " << real(bexp) << "\nfdepth = " << numlay << "*" << real(fdepth) << "\n";
        o << "swpref = 0\nswbr = " << swbr << "\ncdrain = " << real(cdrain) << "\n";
        if (swsolscheme >= 0) o << "swsolscheme = " << swsolscheme << "\n";
        return o.str();
    }
};

struct SoluteColumnSetup {
    soil::testing::ColumnSetup column;
    SoluteFile solute;
    int swinco = 2;
    double hi = 0.0;  // initial head of every compartment with swinco = 1 (cm)
};

class SoluteColumn {
  public:
    explicit SoluteColumn(const SoluteColumnSetup& setup)
        : sim_(std::make_unique<Simulation>(dir_.path(), in_, out_)) {
        Simulation& sim = *sim_;
        const soil::testing::ColumnSetup& c = setup.column;
        const int log = datafile::GETUN(sim.io, 20, 30);
        datafile::FOPNTX(sim.io, log, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim.io, false, true, log);
        sim.run.logUnit = log;

        soil::SoilProfile& p = sim.soil.profile;
        soil::testing::setUniformColumn(p, c.numnod, c.dz);
        p.layers[1].solfil = "loam";
        p.pondmx = c.pondmx;
        p.dtmin = c.dtmin;
        p.dtmax = c.dtmax;
        p.thetol = 0.0001;
        p.gwlconv = 100.0;
        p.msteps = 1000000;
        p.swbalance = c.swbalance;
        p.swinco = setup.swinco;
        p.gwli = c.gwli;
        for (int i = 1; i <= c.numnod; ++i) p.hi[i] = setup.hi;

        const soil::testing::VanGenuchten& v = c.soil;
        std::ostringstream sol;
        sol << "SWPHYS = 1\ncofgen1 = " << real(v.res) << "\ncofgen2 = " << real(v.sat)
            << "\ncofgen3 = " << real(v.ksat) << "\ncofgen4 = " << real(v.alpha)
            << "\ncofgen5 = " << real(v.l) << "\ncofgen6 = " << real(v.n) << "\n";
        dir_.write("loam.sol", sol.str());
        dir_.write("bottom.bbc", "swbotb = " + std::to_string(c.swbotb) + "\n");
        dir_.write("col.slt", setup.solute.text(c.numnod, 1));

        RunState& run = sim.run;
        KeySettings& key = run.key;
        key.project = "col";
        key.path = "";
        for (int r = 1; r <= 3; ++r) {
            key.bbcfil[static_cast<std::size_t>(r)] = "bottom";
            key.outfil[static_cast<std::size_t>(r)] = "col";
        }
        key.swsolu = 1;
        key.SSDAY = 1;
        key.SSYEAR = 2016;
        key.ESDAY = 366;
        key.ESYEAR = 2016;
        key.fmay = 1;
        key.FLREADCAL = 0;
        run.IRUN = 1;
        run.IPASS = 2;
        TIMER(1, sim);
    }

    // Soil task 1 of sub-run `irun`; from the second sub-run on the soil state continues.
    bool startSubRun(int irun) {
        Simulation& sim = *sim_;
        sim.run.IRUN = irun;
        sim.run.key.FLCONSEC = irun > 1 ? 1 : 0;
        soil::SOIL(kInitialise, sim, processes);
        return sim.errors.GETERRORSTATUS() == 0;
    }

    // Runs `days` days with the forcing of each day given by `forcing(day index from 0)`.
    bool runDays(int days, const std::function<soil::DayForcing(int)>& forcing) {
        Simulation& sim = *sim_;
        for (int d = 0; d < days; ++d) {
            const soil::DayForcing f = forcing(dayIndex_++);
            sim.soil.task.forcing = f;
            sim.soil.task.forcing.NETRAIN = f.DAYNETRAIN;
            sim.run.FLDAYSTART = 1;
            while (sim.run.FLDAYEND == 0) {
                soil::SOIL(kRates, sim, processes);
                if (sim.errors.GETERRORSTATUS() != 0) return false;
                if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0)
                    maxSubsteps = std::max(maxSubsteps, solute().substeps);
                TIMER(kRates, sim);
                if (sim.errors.GETERRORSTATUS() != 0) return false;
            }
            soil::SOIL(kIntegrate, sim, processes);
            TIMER(kIntegrate, sim);
        }
        return true;
    }

    Simulation& sim() { return *sim_; }
    SoluteState& solute() { return sim_->solute; }
    soil::SoilWaterState& water() { return sim_->soil.water; }
    soil::SoilProfile& profile() { return sim_->soil.profile; }

    ModelSoilProcesses processes;
    int maxSubsteps = 0;

  private:
    orvan::testing::TempDir dir_;
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<Simulation> sim_;
    int dayIndex_ = 0;
};

}  // namespace orvan::solute_heat::testing
