// The bundled cracking clay over two years of real weather, run in-process with a recorder of the
// crack terms of every accepted time step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "solute_heat/solute.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace orvan {
namespace {

// Bypass flow below this (cm in a day) is the tail of a crack store that has drained.
constexpr double kNoBypass = 1.0e-6;

struct DayRecord {
    int year = 0, daynr = 0;
    double rain = 0.0;           // gross rain (cm)
    double bypass = 0.0;         // bypass flow out of the cracks (cm)
    bool allSwollen = true;      // the reference compartment was swollen at the start of every step
    bool openAny = false;        // cracks were open at the surface in a step of the day
    double storedAtStart = 0.0;  // water in the cracks at the start of the day (cm)
    int steps = 0;
};

class CrackRecorder : public OrvanRoutines {
  public:
    void SOIL(int task, Simulation& sim) override {
        if (task != kRates || sim.run.IPASS != 2) {
            OrvanRoutines::SOIL(task, sim);
            return;
        }
        const soil::SoilProfile& p = sim.soil.profile;
        const soil::SoilWaterState& w = sim.soil.water;
        const int k = p.KCRACK;
        const bool firstStep = sim.run.FLDAYSTART == 1;
        const bool swollen = w.THETA[k] > p.layerOf(k).THSAT - 0.01;
        const double stored = w.crackStorage;
        OrvanRoutines::SOIL(task, sim);
        if (sim.run.REDOFLAG != 0 || sim.run.RESTARTFLAG != 0) return;

        const soil::CrackTerms& c = sim.soil.task.cracks;
        DayRecord& day = days[{sim.run.IYEAR, sim.run.DAYNR}];
        day.year = sim.run.IYEAR;
        day.daynr = sim.run.DAYNR;
        day.rain = sim.soil.task.forcing.GROSSRAIN;
        if (day.steps++ == 0 || firstStep) day.storedAtStart = stored;
        day.allSwollen = day.allSwollen && swollen;
        day.openAny = day.openAny || c.areaFraction > 0.0;
        day.bypass += c.bypassFlow * sim.run.DT;
        maxBalanceError = std::max(maxBalanceError, std::fabs(sim.soil.task.balance.balanceError));
        maxSoluteBalance = std::max(maxSoluteBalance, std::fabs(solute_heat::soluteBalance(sim.solute)));
        if (summer(sim.run.IYEAR, sim.run.DAYNR)) {
            Summer& s = summers[sim.run.IYEAR];
            s.maxArea = std::max(s.maxArea, c.areaFraction);
            s.rain += sim.soil.task.forcing.NETRAIN * sim.run.DT;
            s.pond += c.surfaceToCracks;
            s.bypass += c.bypassFlow * sim.run.DT;
            s.in += sim.soil.task.forcing.NETRAIN * c.areaFraction * sim.run.DT + c.surfaceToCracks;
        }
    }

    // June to August.
    static bool summer(int year, int daynr) {
        const int leap = year % 4 == 0 ? 1 : 0;
        return daynr >= 152 + leap && daynr <= 243 + leap;
    }

    struct Summer {
        double maxArea = 0.0, rain = 0.0, pond = 0.0, bypass = 0.0, in = 0.0;
    };
    std::map<std::pair<int, int>, DayRecord> days;
    std::map<int, Summer> summers;
    double maxBalanceError = 0.0;
    double maxSoluteBalance = 0.0;
};

TEST(CrackingClayExample, BypassOnlyThroughOpenCracksAndBalancesClosed) {
    testing::TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "cracking_clay", dir.path(),
             fs::copy_options::recursive);
    std::istringstream console;
    std::ostringstream screen;
    CrackRecorder rec;
    {
        Simulation sim(dir.path(), console, screen);
        ASSERT_EQ(ORVAN(sim, rec, "orvan"), kRunCompleted) << screen.str();
    }
    ASSERT_EQ(rec.days.size(), 731u);
    EXPECT_LT(rec.maxBalanceError, 0.01);
    EXPECT_LT(rec.maxSoluteBalance, 1.0e-9);

    int swollenDays = 0, bypassDays = 0;
    for (const auto& [key, d] : rec.days) {
        const std::string when = std::to_string(d.daynr) + "/" + std::to_string(d.year);
        // A swollen reference compartment closes the cracks at the surface; what they held drains
        // within the first step of such a day here.
        if (d.allSwollen) {
            ++swollenDays;
            EXPECT_LT(d.bypass, kNoBypass) << when;
        }
        // Without rain, or with the cracks closed at the surface all day, no water enters the
        // cracks: the bypass flow of such a day is at most what the cracks held at its start.
        if (d.rain == 0.0 || !d.openAny) {
            EXPECT_LE(d.bypass, d.storedAtStart + 1.0e-12) << when;
        } else if (d.bypass > d.storedAtStart + kNoBypass) {
            ++bypassDays;
        }
    }
    // Both kinds of day occur: the test is not empty.
    EXPECT_GT(swollenDays, 30);
    EXPECT_GT(bypassDays, 5);

    for (const auto& [year, s] : rec.summers) {
        std::ostringstream note;
        note << year << ": summer bypass " << s.bypass << " cm, largest crack area " << s.maxArea << ", rain "
             << s.rain << " cm, into cracks " << s.in << " cm, pond into cracks " << s.pond << " cm, bound "
             << s.maxArea * s.rain + s.pond << " cm";
        RecordProperty("summer" + std::to_string(year), note.str());
        EXPECT_GT(s.bypass, 0.0) << note.str();
        EXPECT_LT(s.bypass, s.maxArea * s.rain + s.pond) << note.str();
    }
}

}  // namespace
}  // namespace orvan
