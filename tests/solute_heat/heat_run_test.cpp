// Soil heat in whole runs of the model: the bundled example's temperature files, and the yearly
// temperature wave in a wet 10 m column against the solution for a uniform half-space.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "solute_heat/soiltmp.hpp"
#include "support/temp_dir.hpp"

namespace orvan {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ORVAN_SOURCE_DIR) / "examples" / "soil_heat";

// The data lines of an output file (those that do not start with '*' and are not blank).
std::vector<std::string> dataLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '*' && line.find_first_not_of(' ') != std::string::npos)
            lines.push_back(line);
    return lines;
}

std::vector<double> numbersAfter(const std::string& line, int skip) {
    std::istringstream in(line);
    std::string word;
    for (int k = 0; k < skip; ++k) in >> word;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST(HeatRun, BundledExampleWritesTheTemperaturesOfEveryDay) {
    testing::TempDir dir;
    fs::copy(kExample, dir.path(), fs::copy_options::recursive);
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim(dir.path(), console, screen);
    OrvanRoutines routines;
    ASSERT_EQ(ORVAN(sim, routines, "orvan"), kRunCompleted) << screen.str();

    const std::vector<std::string> tep = dataLines(dir.read("heat.tep"));
    ASSERT_EQ(tep.size(), 731u);  // every day of 2016 and 2017
    double january = 0.0, july = 0.0;
    for (const std::string& line : tep) {
        const std::vector<double> t = numbersAfter(line, 2);
        ASSERT_EQ(t.size(), 20u) << line;
        for (double v : t) ASSERT_TRUE(v > -15.0 && v < 35.0) << line;
        if (line.find("/01/2017") != std::string::npos) january += t[7] / 31;  // compartment 36, 51 cm
        if (line.find("/07/2017") != std::string::npos) july += t[7] / 31;
    }
    EXPECT_GT(july - january, 8.0) << january << " " << july;

    // The profile file gives the same temperatures for every compartment.
    const std::vector<std::string> vap = dataLines(dir.read("heat.vap"));
    ASSERT_EQ(vap.size(), 731u * 100u);
    EXPECT_EQ(dir.read("heat.vap").find(" -99.9 "), std::string::npos);
    const std::vector<double> last = numbersAfter(vap[730 * 100 + 35], 2);  // 31/12/2017, compartment 36
    EXPECT_NEAR(last[4], numbersAfter(tep.back(), 2)[7], 0.051);
}

// A least-squares fit of a + b t + c cos(w t) + s sin(w t) to daily values; gives amplitude and
// phase (radians) of the yearly harmonic, the trend absorbing the slow start of the column.
struct Harmonic {
    double amplitude, phase;
};
Harmonic fitYearlyHarmonic(const std::vector<double>& T, double omega) {
    std::array<std::array<double, 5>, 4> m{};  // normal equations, augmented
    for (std::size_t k = 0; k < T.size(); ++k) {
        const double t = static_cast<double>(k + 1);
        const double f[4] = {1.0, t / 365.0, std::cos(omega * t), std::sin(omega * t)};
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) m[r][c] += f[r] * f[c];
            m[r][4] += f[r] * T[k];
        }
    }
    for (int p = 0; p < 4; ++p) {  // Gauss-Jordan elimination, the matrix is well conditioned
        for (int r = 0; r < 4; ++r) {
            if (r == p) continue;
            const double q = m[r][p] / m[p][p];
            for (int c = 0; c < 5; ++c) m[r][c] -= q * m[p][c];
        }
    }
    const double c = m[2][4] / m[2][2], s = m[3][4] / m[3][3];
    return {std::hypot(c, s), std::atan2(s, c)};
}

// The temperatures at two depths on every day of one year, taken at the end of the day.
class Recorder : public OrvanRoutines {
  public:
    Recorder(int year, int upper, int lower) : year_(year), upper_(upper), lower_(lower) {}
    void SOIL(int task, Simulation& sim) override {
        OrvanRoutines::SOIL(task, sim);
        if (task != kIntegrate || sim.run.IYEAR != year_) return;
        upper.push_back(sim.heat.TSOIL[upper_]);
        lower.push_back(sim.heat.TSOIL[lower_]);
    }
    std::vector<double> upper, lower;

  private:
    int year_, upper_, lower_;
};

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Weather files of 2016 and 2017 whose daily mean air temperature is a pure yearly wave,
// 10 + 8 sin(2 pi t/365) degrees C on day t counted from 1 January 2016, with a little rain and
// reference evapotranspiration every day.
void writeWaveWeather(const testing::TempDir& dir) {
    int t = 0;
    for (int year : {2016, 2017}) {
        std::ostringstream s;
        s << std::fixed << std::setprecision(4);
        s << "* a yearly wave of the air temperature\n  station dd mm yyyy rad tmin tmax hum wind rain "
             "etref\n";
        const int days = year == 2016 ? 366 : 365;
        for (int day = 1; day <= days; ++day) {
            int month = 0, dayOfMonth = 0;
            NRTODA(year, day, month, dayOfMonth);
            const double T = 10.0 + 8.0 * std::sin(2.0 * std::numbers::pi * ++t / 365.0);
            s << "  'Wave' " << dayOfMonth << " " << month << " " << year << " 10000.0 " << T << " " << T
              << " 0.9 2.0 1.0 1.0\n";
        }
        dir.write("real." + std::to_string(year % 1000 + 1000).substr(1), s.str());
    }
}

// A uniform sand, 10 m deep in 250 compartments of 4 cm, with the groundwater kept 20 cm below
// the surface, bare, over two years of weather. Below the groundwater the water content is the
// saturated one, so between 50 and 150 cm (the centres of compartments 13 and 38) the heat
// capacity C and conductivity lambda are uniform, and the yearly harmonic of the temperatures of
// 2017 should damp and lag as in a half-space: amplitude ratio exp(-100/d) and lag (100/d)/omega,
// d = sqrt(2 lambda/(C omega)). The real weather holds more than its yearly harmonic, so its
// tolerance is wider than that of a pure yearly wave of the air temperature.
TEST(HeatRun, YearlyWaveInAWetColumnDampsAndLagsAsInAHalfSpace) {
    struct Case {
        const char* what;
        bool realWeather;
        double ratioTolerance;  // relative
        double lagTolerance;    // d
    };
    const Case cases[] = {
        {"De Bilt 2016-2017", true, 0.03, 3.0},
        {"a pure yearly wave of the air temperature", false, 0.003, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        if (c.realWeather) {
            for (const char* file : {"real.016", "real.017", "WEATHER-DATA.md"})
                fs::copy(kExample / file, dir / file);
        } else {
            writeWaveWeather(dir);
        }
        std::string kfl = readFile(kExample / "orvan.kfl");
        kfl = replaced(kfl, "project = 'heat'", "project = 'column'");
        kfl = replaced(kfl, "bbcfil  = 'free' 'free'", "bbcfil  = 'level' 'level'");
        kfl = replaced(kfl, "swvap   = 1", "swvap   = 0");
        dir.write("orvan.kfl", kfl);
        dir.write("column.pfd",
                  "pondmx = 0.2\nswcfbs = 0\nswredu = 0\ndtmin = 1.0e-5\ndtmax = 0.2\nthetol = 0.0001\n"
                  "gwlconv = 100.0\nmsteps = 10000\nswbalance = 0\nnumlay = 1\nnumnod = 250\nbotcom = 1*250\n"
                  "dz = 250*4.0\nsolfil = 1*'sand'\npsand = 1*0.90\npsilt = 1*0.06\npclay = 1*0.04\n"
                  "orgmat = 1*0.01\nrds = 100.0\nswhyst = 0\nswscal = 0\nswmobi = 0\nswcrack = 0\n"
                  "swdivd = 0\nswinco = 2\ngwli = -20.0\n");
        dir.write("sand.sol",
                  "SWPHYS = 1\ncofgen1 = 0.02\ncofgen2 = 0.38\ncofgen3 = 50.0\ncofgen4 = 0.02\n"
                  "cofgen5 = 0.5\ncofgen6 = 2.5\n");
        dir.write("level.bbc", "swbotb = 1\ndate_bbc1 = 2016-01-01 2017-12-31\ngwlevel = -20.0 -20.0\n");
        dir.write("column.hea", "swshf = 2\ntempi = 250*10.0\n");

        std::istringstream console;
        std::ostringstream screen;
        Simulation sim(dir.path(), console, screen);
        Recorder run(2017, 13, 38);
        ASSERT_EQ(ORVAN(sim, run, "orvan"), kRunCompleted) << screen.str() << dir.read("orvan.log");
        ASSERT_EQ(run.upper.size(), 365u);

        // Saturated and uniform between the two depths.
        const solute_heat::HeatWork& w = sim.heat.work;
        for (int i = 13; i <= 38; ++i) {
            ASSERT_NEAR(sim.soil.water.THETA[i], 0.38, 1e-9) << i;
            ASSERT_NEAR(w.HEATCAP[i], w.HEATCAP[25], 1e-12) << i;
            ASSERT_NEAR(w.HEATCON[i], w.HEATCON[25], 1e-9) << i;
        }
        const double C = w.HEATCAP[25], lambda = w.HEATCON[25];  // J/cm3/degree C, J/cm/degree C/d
        const double omega = 2.0 * std::numbers::pi / 365.0;     // 1/d
        const double d = std::sqrt(2.0 * lambda / (C * omega));  // cm
        const double ratioHalfSpace = std::exp(-100.0 / d), lagHalfSpace = 100.0 / d / omega;

        const Harmonic upper = fitYearlyHarmonic(run.upper, omega);
        const Harmonic lower = fitYearlyHarmonic(run.lower, omega);
        const double ratio = lower.amplitude / upper.amplitude;
        double phase = lower.phase - upper.phase;
        while (phase < 0.0) phase += 2.0 * std::numbers::pi;
        const double lag = phase / omega;
        std::cout << "  " << c.what << ": C = " << C << " J/cm3/C, lambda = " << lambda
                  << " J/cm/C/d, d = " << d << " cm; amplitude " << upper.amplitude << " C at 50 cm, "
                  << lower.amplitude << " C at 150 cm; ratio " << ratio << " (half-space " << ratioHalfSpace
                  << "), lag " << lag << " d (half-space " << lagHalfSpace << " d)\n";
        EXPECT_NEAR(ratio / ratioHalfSpace, 1.0, c.ratioTolerance);
        EXPECT_NEAR(lag, lagHalfSpace, c.lagTolerance);
    }
}

}  // namespace
}  // namespace orvan
