// Irrigation through the whole model with the real weather of 2016-2017: the bundled fixed
// irrigations on bare soil against the same run without them, the solute the irrigation water
// carries, and a potato scheduled by the depletion of its root zone, checked against the
// profiles of the days before its irrigations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "core/dates.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using orvan::testing::TempDir;

namespace {

int runOrvan(const fs::path& dir) {
    const std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void copyExample(const TempDir& dir, const std::string& name) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / name, dir.path(), fs::copy_options::recursive);
}

// Replaces the text from `start` to the end of its line in a file of the directory.
void replaceLine(const TempDir& dir, const std::string& file, const std::string& start,
                 const std::string& with) {
    std::string text = dir.read(file);
    const auto at = text.find(start);
    ASSERT_NE(at, std::string::npos) << start;
    text.replace(at, text.find('\n', at) - at, with);
    dir.write(file, text);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The words of the data line of a daily file that starts with the date (" d/mm/yyyy").
std::vector<std::string> dayLine(const std::string& text, const std::string& date) {
    for (const std::string& line : lines(text))
        if (line.rfind(date, 0) == 0) return words(line);
    ADD_FAILURE() << "no line for " << date;
    return {};
}

double value(const std::vector<std::string>& w, std::size_t column) {
    return column < w.size() ? std::stod(w[column]) : NAN;
}

// Columns of ".wba": date, day, rain gross and net, irrigation gross and net, runoff, potential
// and actual transpiration, potential and actual evaporation, lateral drainage, bottom flux
// (positive upward), change of storage, groundwater level, balance error.
enum Wba : std::size_t {
    kIrrGross = 4,
    kIrrNet = 5,
    kRunoff = 6,
    kTact = 8,
    kEact = 10,
    kLateral = 11,
    kBottom = 12,
    kStorage = 13,
    kBalanceError = 15
};
// Column of the gross irrigation in ".inc".
constexpr std::size_t kIncIrrigation = 3;

// The date text of the daily files: day in 3 columns, "/", month with 2 digits, "/", year.
std::string dateText(int year, int daynr) {
    int month = 0, day = 0;
    orvan::NRTODA(year, daynr, month, day);
    std::string d = std::to_string(day), m = std::to_string(month);
    return std::string(3 - d.size(), ' ') + d + "/" + (m.size() < 2 ? "0" : "") + m + "/" +
           std::to_string(year);
}

}  // namespace

TEST(IrrigationCase, FixedIrrigationsOnBareSoilEnterTheBalanceOfEachYear) {
    TempDir with, without;
    copyExample(with, "fixed_irrigation");
    copyExample(without, "fixed_irrigation");
    replaceLine(without, "orvan.kfl", "irgfil  =", "irgfil  = ' ' ' '");
    ASSERT_EQ(runOrvan(with.path()), 0) << with.read("screen.txt");
    ASSERT_EQ(runOrvan(without.path()), 0) << without.read("screen.txt");

    // Each sub-run applies the events without a year in its own year.
    for (const std::string year : {"2016", "2017"}) {
        const std::string wba = with.read("irr" + year + ".wba"), inc = with.read("irr" + year + ".inc");
        EXPECT_EQ(dayLine(wba, " 14/06/" + year)[kIrrGross], "0.0") << year;
        EXPECT_EQ(dayLine(wba, " 15/06/" + year)[kIrrGross], "2.5") << year;
        EXPECT_EQ(dayLine(wba, " 31/12/" + year)[kIrrGross], "5.0") << year;
        EXPECT_EQ(dayLine(wba, " 31/12/" + year)[kIrrNet], "5.0") << year;
        EXPECT_EQ(dayLine(inc, " 15/06/" + year)[kIncIrrigation], "2.500") << year;
        EXPECT_EQ(dayLine(inc, " 15/07/" + year)[kIncIrrigation], "2.500") << year;
        EXPECT_EQ(dayLine(without.read("irr" + year + ".wba"), " 31/12/" + year)[kIrrGross], "0.0");
    }

    // Where the 5 cm went in 2016: more evaporation, drainage, runoff and storage.
    const std::vector<std::string> a = dayLine(with.read("irr2016.wba"), " 31/12/2016");
    const std::vector<std::string> b = dayLine(without.read("irr2016.wba"), " 31/12/2016");
    ASSERT_EQ(a.size(), 17u);
    ASSERT_EQ(b.size(), 17u);
    auto delta = [&](std::size_t c) { return value(a, c) - value(b, c); };
    const double extra =
        delta(kRunoff) + delta(kTact) + delta(kEact) + delta(kLateral) - delta(kBottom) + delta(kStorage);
    // Eight values rounded to 0.01 cm, and the balance errors of both runs.
    const double tolerance =
        8 * 0.005 + std::fabs(value(a, kBalanceError)) + std::fabs(value(b, kBalanceError));
    EXPECT_NEAR(extra, 5.0, tolerance);
    EXPECT_GT(delta(kEact), 0.0);
    EXPECT_LT(delta(kBottom), -1.0);  // most of it drains
}

TEST(IrrigationCase, BundledScheduledPotatoIrrigatesItsFixedDepth) {
    TempDir dir;
    copyExample(dir, "scheduled_irrigation");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    const std::vector<std::string> sc1 = lines(dir.read("field.sc1"));
    ASSERT_GT(sc1.size(), 5u);
    EXPECT_EQ(sc1[0], "*OUTNAM   DATE       ID DEPTH*");
    double sum = 0.0;
    for (std::size_t k = 3; k < sc1.size(); ++k) {
        const std::vector<std::string> w = words(sc1[k]);
        ASSERT_EQ(w.size(), 4u) << sc1[k];
        EXPECT_EQ(w[0], "field");
        EXPECT_EQ(w[3], "25") << sc1[k];
        sum += std::stod(w[3]) / 10.0;
    }
    EXPECT_NEAR(value(dayLine(dir.read("field.wba"), " 31/12/2016"), kIrrGross), sum, 0.05);
    EXPECT_EQ(dir.read("orvan.log").find("WARNING"), std::string::npos);
}

TEST(IrrigationCase, ScheduledIrrigationFollowsTheDepletionOfTheRootZone) {
    // The bundled potato with a root zone of 40 cm throughout (compartments 1-30: 20 of 1 cm, 10
    // of 2 cm, all in the topsoil) and daily profiles.
    TempDir dir;
    copyExample(dir, "scheduled_irrigation");
    replaceLine(dir, "potato.crp", "rdtb   =", "rdtb   = 0.00 40.0 2.00 40.0");
    replaceLine(dir, "potato.crp", "         1.00 40.0", "*");
    replaceLine(dir, "potato.crp", "         2.00 40.0", "*");
    replaceLine(dir, "orvan.kfl", "period  =", "period  = 1");
    replaceLine(dir, "orvan.kfl", "swvap   =", "swvap   = 1");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");

    // Scheduled irrigations: day number of 2016 and depth (mm).
    std::map<int, int> events;
    const std::vector<std::string> sc1 = lines(dir.read("field.sc1"));
    for (std::size_t k = 3; k < sc1.size(); ++k) {
        const std::vector<std::string> w = words(sc1[k]);
        ASSERT_EQ(w.size(), 4u);
        const int day = std::stoi(w[1].substr(0, 2)), month = std::stoi(w[1].substr(3, 2));
        events[orvan::DATONR(2016, month, day)] = std::stoi(w[3]);
    }
    ASSERT_GE(events.size(), 3u);
    double sum = 0.0;
    int previous = -100;
    for (const auto& [daynr, mm] : events) {
        EXPECT_EQ(mm, 25) << daynr;
        EXPECT_GE(daynr - previous, 4) << daynr;
        previous = daynr;
        sum += mm / 10.0;
    }
    EXPECT_NEAR(value(dayLine(dir.read("field.wba"), " 31/12/2016"), kIrrGross), sum, 0.05);

    // Depletion below field capacity (-100 cm) of the root zone at the end of a day, from the
    // heads of the profile file and the topsoil's functions.
    const double res = 0.02, sat = 0.40, alpha = 0.025, n = 1.7, m = 1.0 - 1.0 / n;
    auto theta = [&](double h) {
        return h >= -0.01 ? sat : res + (sat - res) / std::pow(1.0 + std::pow(std::fabs(alpha * h), n), m);
    };
    std::map<std::string, double> depletion;  // by date text
    {
        std::map<std::string, int> node;
        for (const std::string& line : lines(dir.read("field.vap"))) {
            const std::vector<std::string> w = words(line);
            if (w.empty() || line[0] == '*') continue;
            ASSERT_GE(w.size(), 5u) << line;
            const std::string date = line.substr(0, 11);
            const int i = ++node[date];
            if (i > 30) continue;
            const double dz = i <= 20 ? 1.0 : 2.0;
            depletion[date] += (theta(-100.0) - theta(std::stod(w[4]))) * dz;
        }
    }
    // Scheduling runs from 1 June (day 153) to the potato's maturity on 17 September (day 261):
    // an irrigation follows every day whose previous day ended more than 2 cm below field
    // capacity, unless one was given within the last three days; none follows any other day.
    const double criterion = 2.0, margin = 1.0e-3;
    int checked = 0, last = -100;
    for (int d = 153; d <= 261; ++d) {
        const auto before = depletion.find(dateText(2016, d - 1));
        ASSERT_NE(before, depletion.end()) << d;
        const bool irrigated = events.count(d) == 1;
        if (irrigated) {
            EXPECT_GT(before->second, criterion) << "irrigation on day " << d;
        } else if (before->second > criterion + margin) {
            EXPECT_LT(d - last, 4) << "no irrigation on day " << d << ", depletion " << before->second;
        }
        if (irrigated) last = d;
        ++checked;
    }
    EXPECT_EQ(checked, 109);
    EXPECT_EQ(events.begin()->first >= 153 && events.rbegin()->first <= 261, true);
}

TEST(IrrigationCase, IrrigationWaterCarriesItsSoluteIntoTheSoilAndTheIrrigationFile) {
    // The tracer example (one set of files, so full dates) with 25 mm of water of 0.1 mg/cm3 on
    // 15 June and 15 July 2016, and the irrigation file for external models.
    TempDir dir;
    copyExample(dir, "solute_tracer");
    replaceLine(dir, "orvan.kfl", "irgfil  =", "irgfil  = 'salt' 'salt'");
    replaceLine(dir, "orvan.kfl", "swair   =", "swair   = 1\nairnam  = 'tracer'");
    dir.write("salt.irg",
              "date_irg = 15-jun-2016 15-jul-2016\ndepth = 25.0 25.0\nconc = 0.1 0.1\nsua = 1 1\n");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    // In at the top: the rain (83.80 cm of 0.001 mg/cm3) and 5 cm of 0.1 mg/cm3.
    EXPECT_EQ(dayLine(dir.read("tracer.sba"), " 31/12/2016")[2], "0.5838E+00");
    const std::vector<std::string> air = lines(dir.read("tracer.air"));
    ASSERT_EQ(air.size(), 6u);
    EXPECT_EQ(air[4], "'IRRIGATION' 2016 167   167     0.025     0.100");
    EXPECT_EQ(air[5], "'IRRIGATION' 2016 197   197     0.025     0.100");
}

TEST(IrrigationCase, ScheduledCropStillGrowingAtTheEndOfItsSubRunClosesItsFile) {
    struct Watch : orvan::OrvanRoutines {
        bool openAfterSubRun = true;
        void SOIL(int task, orvan::Simulation& sim) override {
            OrvanRoutines::SOIL(task, sim);
            if (task == orvan::kFinish) {
                const auto& f = sim.irrigation.output.file;
                openAfterSubRun = f.opened || (f.unit != 0 && orvan::datafile::unitOpen(sim.io, f.unit));
            }
        }
    };
    TempDir dir;
    copyExample(dir, "scheduled_irrigation");
    replaceLine(dir, "orvan.kfl", "esrun   =", "esrun   = 31-jul-2016");
    replaceLine(dir, "orvan.kfl", "outdat  =", "outdat  = 30-apr-2016 31-jul-2016");
    std::istringstream in;
    std::ostringstream screen;
    orvan::Simulation sim(dir.path(), in, screen);
    Watch routines;
    EXPECT_EQ(orvan::ORVAN(sim, routines, "orvan"), orvan::kRunCompleted) << screen.str();
    EXPECT_FALSE(routines.openAfterSubRun);
    EXPECT_EQ(lines(dir.read("field.sc1")).size(), 6u);  // header and the irrigations of June and July
}
