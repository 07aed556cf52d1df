// Drained fields run end to end on the real De Bilt weather: the bundled example through the
// program, and closed columns drained by one level run in the process, day by day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/model_routines.hpp"
#include "run/routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

void copyExample(const orvan::testing::TempDir& dir) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "drained_field", dir.path(),
             fs::copy_options::recursive);
}

// Water in the profile and on it (cm), summed from the water contents.
double waterInColumn(const orvan::Simulation& sim) {
    const auto& p = sim.soil.profile;
    double sum = sim.soil.water.POND;
    for (int i = 1; i <= p.numnod; ++i) sum += sim.soil.water.THETA[i] * p.dz[i];
    return sum;
}

struct Step {
    double gwl = 0.0;       // groundwater level at the start of the step (cm)
    double drainage = 0.0;  // drainage of the step (cm)
    double dt = 0.0;        // d
};
struct Day {
    double rain = 0.0;        // gross rain of the day (cm)
    std::vector<Step> steps;  // the accepted time steps
    double gwlEnd = 0.0;      // groundwater level at the end of the day (cm)
    double drainage = 0.0;    // drainage of the day (cm)
    double gwlStart() const { return steps.front().gwl; }
    bool gwlFalls() const {
        for (std::size_t k = 1; k < steps.size(); ++k)
            if (steps[k].gwl > steps[k - 1].gwl) return false;
        return gwlEnd <= steps.back().gwl;
    }
};
struct SubRun {
    double waterStart = 0.0, waterEnd = 0.0;  // from the water contents (cm)
    orvan::soil::CumulativeWaterSums sums;
    double balanceError = 0.0;
};

// The model's routines, recording the time steps, days and sub-runs of the actual pass.
class RecordingRoutines : public orvan::OrvanRoutines {
  public:
    void SOIL(int task, orvan::Simulation& sim) override {
        const auto& cum = sim.soil.task.balance.cumulative;
        const double drainageBefore = cum.drainageTotal;
        const double gwlBefore = sim.soil.water.GWL, dt = sim.run.DT;
        OrvanRoutines::SOIL(task, sim);
        if (task == orvan::kInitialise) {
            subRuns.push_back({waterInColumn(sim), 0.0, {}, 0.0});
            day_ = Day{};
        } else if (task == orvan::kRates) {
            if (sim.run.REDOFLAG == 0 && sim.run.RESTARTFLAG == 0 && sim.errors.GETERRORSTATUS() == 0)
                day_.steps.push_back({gwlBefore, cum.drainageTotal - drainageBefore, dt});
        } else if (task == orvan::kIntegrate) {
            day_.rain = sim.soil.task.forcing.GROSSRAIN;
            day_.gwlEnd = sim.soil.water.GWL;
            for (const Step& st : day_.steps) day_.drainage += st.drainage;
            // The first day of a new soil state finds its groundwater level in its first step.
            if (!day_.steps.empty() && day_.gwlStart() < 998.0) days.push_back(day_);
            day_ = Day{};
        } else if (task == orvan::kFinish) {
            subRuns.back().waterEnd = waterInColumn(sim);
            subRuns.back().sums = cum;
            subRuns.back().balanceError = sim.soil.task.balance.balanceError;
        }
    }
    std::vector<Day> days;
    std::vector<SubRun> subRuns;

  private:
    Day day_;
};

// Runs the example in `dir` with `drb` as its drainage file.
struct DrainedRun {
    explicit DrainedRun(const std::string& drb) {
        copyExample(dir);
        dir.write("drain.drb", drb);
        orvan::Simulation sim(dir.path(), in, screen);
        outcome = orvan::ORVAN(sim, routines, "orvan");
    }
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    RecordingRoutines routines;
    orvan::RunOutcome outcome = orvan::kRunStopped;
};

// Net rain minus evaporation, runoff and drainage is the change of the water in the column.
void expectClosedBalance(const std::vector<SubRun>& subRuns) {
    ASSERT_EQ(subRuns.size(), 2u);
    for (const SubRun& r : subRuns) {
        const auto& s = r.sums;
        EXPECT_EQ(s.bottomFlux, 0.0);
        EXPECT_GT(s.drainageTotal, 20.0);
        EXPECT_DOUBLE_EQ(s.drainagePerLevel[1], s.drainageTotal);
        const double residual =
            s.rainNet - s.runoff - s.evaporationActual - s.drainageTotal - (r.waterEnd - r.waterStart);
        EXPECT_LT(std::fabs(r.balanceError), 0.01);
        EXPECT_LE(std::fabs(residual), std::fabs(r.balanceError) + 1e-9) << residual;
    }
}

}  // namespace

TEST(DrainedField, BundledExampleRunsWithALinePerDrainageLevel) {
    orvan::testing::TempDir dir;
    copyExample(dir);
    const std::string cmd = "cd '" + dir.path().string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << dir.read("screen.txt");
    EXPECT_TRUE(dir.exists("orvan.oke"));
    const std::string bal = dir.read("drained.bal");
    std::size_t lines = 0;
    for (std::size_t at = bal.find("Drainage level 1  :"); at != std::string::npos;
         at = bal.find("Drainage level 1  :", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << bal;  // one per year
    EXPECT_EQ(bal.find("Drainage level 2"), std::string::npos);
    EXPECT_NE(dir.read("orvan.log").find(" Data file   DRAIN.DRB with"), std::string::npos);
}

TEST(DrainedField, ClosedColumnDrainsThroughOneResistance) {
    DrainedRun run(
        "dramet = 3\nnrlevs = 1\ndrares1 = 100.0\ninfres1 = 100.0\nswallo1 = 3\nl1 = 10.0\n"
        "zbotdr1 = -100.0\nswdtyp1 = 1\n");
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    expectClosedBalance(run.routines.subRuns);
    // Every step drains (GWL + 100) / 100 cm/d from the level at its start. (Steps with the
    // groundwater at or above the surface are left out: there the level follows the ponding,
    // which the soil part updates after the level; the recorder sees only the earlier value.)
    auto rate = [](double gwl) { return std::max(0.0, (gwl + 100.0) / 100.0); };
    int dryDays = 0;
    for (const Day& d : run.routines.days) {
        for (const Step& st : d.steps) {
            if (st.gwl >= 0.0) continue;
            ASSERT_NEAR(st.drainage, rate(st.gwl) * st.dt, 1e-12) << st.gwl;
        }
        // A dry day whose groundwater only falls (the rain of earlier days may still be
        // percolating into it and raise it within the day) drains between the rates of the
        // levels at its start and its end.
        if (d.rain > 0.0 || !d.gwlFalls() || d.gwlStart() >= 0.0) continue;
        ++dryDays;
        EXPECT_GE(d.drainage, rate(d.gwlEnd) - 1e-12) << d.gwlStart() << " .. " << d.gwlEnd;
        EXPECT_LE(d.drainage, rate(d.gwlStart()) + 1e-12) << d.gwlStart() << " .. " << d.gwlEnd;
    }
    EXPECT_GT(dryDays, 150);
}

TEST(DrainedField, DrainsOnTheBaseFollowHooghoudt) {
    // Hooghoudt for drains on the base: q = 4 K h^2 / L^2, h = GWL + 100 cm, K = 8 cm/d, L = 1000 cm.
    DrainedRun run(
        "dramet = 2\nipos = 1\nbasegw = -100.0\nkhtop = 8.0\nlm2 = 10.0\nwetper = 30.0\n"
        "zbotdr = -100.0\nentres = 0.0\n");
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    expectClosedBalance(run.routines.subRuns);
    auto hooghoudt = [](double gwl) {
        const double h = std::max(0.0, gwl + 100.0);
        return 4.0 * 8.0 * h * h / (1000.0 * 1000.0);
    };
    // Every step drains at Hooghoudt's rate of the level at its start, so a day whose
    // groundwater only falls drains between the rates of its start and its end.
    int fallingDays = 0;
    for (const Day& d : run.routines.days) {
        for (const Step& st : d.steps) {
            if (st.gwl >= 0.0) continue;
            ASSERT_NEAR(st.drainage, hooghoudt(st.gwl) * st.dt, 1e-12) << st.gwl;
        }
        if (!d.gwlFalls() || d.gwlStart() >= 0.0 || hooghoudt(d.gwlStart()) == 0.0) continue;
        ++fallingDays;
        EXPECT_GE(d.drainage, hooghoudt(d.gwlEnd) - 1e-12);
        EXPECT_LE(d.drainage, hooghoudt(d.gwlStart()) + 1e-12);
    }
    EXPECT_GT(fallingDays, 100);
}

TEST(DrainedField, TwoLevelsEachWithTheirOwnBalanceLine) {
    // A pipe that only drains, and a ditch whose water stands at 60 cm in winter and 140 cm in
    // summer, which drains and infiltrates.
    DrainedRun run(
        "dramet = 3\nnrlevs = 2\n"
        "drares1 = 100.0\ninfres1 = 100.0\nswallo1 = 3\nl1 = 10.0\nzbotdr1 = -100.0\nswdtyp1 = 1\n"
        "drares2 = 300.0\ninfres2 = 50.0\nswallo2 = 1\nl2 = 50.0\nzbotdr2 = -150.0\nswdtyp2 = 2\n"
        "dd_drb2 mm_drb2 level2\n1 1 -60.0\n1 7 -140.0\n31 12 -60.0\n");
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    for (const SubRun& r : run.routines.subRuns) {
        const auto& s = r.sums;
        EXPECT_NEAR(s.drainagePerLevel[1] + s.drainagePerLevel[2], s.drainageTotal, 1e-9);
        EXPECT_GT(s.drainagePerLevel[1], 0.0);
        EXPECT_NE(s.drainagePerLevel[2], 0.0);
    }
    const std::string bal = run.dir.read("drained.bal");
    for (const char* line : {"Drainage level 1  :", "Drainage level 2  :"}) {
        const auto first = bal.find(line);
        ASSERT_NE(first, std::string::npos) << bal;
        EXPECT_NE(bal.find(line, first + 1), std::string::npos) << "one per year";
    }
    EXPECT_EQ(bal.find("Drainage level 3"), std::string::npos);
}
