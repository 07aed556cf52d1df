// A field drained to a ditch with a weir, run end to end on the real De Bilt weather: the
// bundled example, its files read back by column, and two runs of one pipe drain that take the
// two drainage code paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

const fs::path kExample = fs::path(ORVAN_SOURCE_DIR) / "examples" / "ditch_weir";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void edit(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& edits) {
    std::string text = readFile(file);
    for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> dataLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '*') lines.push_back(line);
    return lines;
}

double column(const std::string& line, int first, int width) {
    return std::stod(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width)));
}

// One line of ".swb" (the initial line included).
struct SwbLine {
    std::string date;
    int month = 0, nr = 0;
    double WLST = 0.0, WLS = 0.0, WST = 0.0;
    double inc[3] = {}, cum[3] = {};  // D+RO+R, QSUPP, QOUT
};
std::vector<SwbLine> readSwb(const std::string& text) {
    std::vector<SwbLine> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const bool initial = line.rfind("*>> initial", 0) == 0;
        if (line.empty() || (line[0] == '*' && !initial)) continue;
        SwbLine s;
        s.date = initial ? "initial" : line.substr(1, 10);
        s.month = initial ? 0 : std::stoi(line.substr(4, 2));
        s.nr = initial ? 0 : static_cast<int>(column(line, 12, 4));
        s.WLST = column(line, 23, 7);
        s.WLS = column(line, 30, 7);
        s.WST = column(line, 37, 6);
        for (int k = 0; k < 3; ++k) {
            s.inc[k] = column(line, 43 + 7 * k, 7);
            s.cum[k] = column(line, 64 + 7 * k, 7);
        }
        lines.push_back(s);
    }
    return lines;
}

// The storage of the example's ditch (cm over the field) at the rows of the level-storage table,
// interpolated linearly between them: bed at -150 cm, 100 cm wide, slopes 1:2, 50 m apart.
double ditchStorage(double z) {
    auto trapezoid = [](double level) {
        const double d = level + 150.0;
        return d <= 0.0 ? 0.0 : d * (100.0 + d / 0.5) / 5000.0;
    };
    const double step = 150.0 / 20.0;
    const double below = -150.0 + step * std::floor((z + 150.0) / step);
    return trapezoid(below) + (trapezoid(below + step) - trapezoid(below)) * (z - below) / step;
}

// The model's routines, checking the balance of the reservoir on every accepted step.
class ReservoirRecorder : public orvan::OrvanRoutines {
  public:
    void SOIL(int task, orvan::Simulation& sim) override {
        const auto& r = sim.drainage.reservoir;
        const double before = r.WST, dt = sim.run.DT;
        const double runoffBefore = sim.soil.task.balance.cumulative.runoff;
        OrvanRoutines::SOIL(task, sim);
        if (task != orvan::kRates || sim.run.REDOFLAG != 0 || sim.run.RESTARTFLAG != 0) return;
        ++steps;
        if (r.WST <= 0.0) return;
        const double runoff = sim.soil.task.balance.cumulative.runoff - runoffBefore;
        const double bypass = sim.soil.task.cracks.bypassFlow;
        const double residual =
            r.WST - before - ((sim.drainage.QDRTOT + bypass + r.QSUPP - r.QOUT) * dt + runoff);
        worst = std::max(worst, std::fabs(residual));
        // The inflow is the drainage of the ditch level as the soil counted it.
        inflowGap = std::max(inflowGap, std::fabs(sim.drainage.QDRTOT - sim.soil.water.QDRLEV[1]));
    }
    int steps = 0;
    double worst = 0.0, inflowGap = 0.0;
};

struct ExampleRun {
    ExampleRun() {
        fs::copy(kExample, dir.path(), fs::copy_options::recursive);
        orvan::Simulation sim(dir.path(), in, screen);
        outcome = orvan::ORVAN(sim, routines, "orvan");
    }
    orvan::testing::TempDir dir;
    std::istringstream in;
    std::ostringstream screen;
    ReservoirRecorder routines;
    orvan::RunOutcome outcome = orvan::kRunStopped;
};

TEST(DitchWeir, ExampleBalancesTheDitchOnEveryStepAndLine) {
    ExampleRun run;
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    EXPECT_GT(run.routines.steps, 1000);
    EXPECT_LT(run.routines.worst, 1e-9);
    EXPECT_LT(run.routines.inflowGap, 1e-12);
    EXPECT_EQ(run.screen.str().find(">>Error in cumulative water balance of sw"), std::string::npos);

    const std::vector<SwbLine> swb = readSwb(run.dir.read("ditch.swb"));
    ASSERT_EQ(swb.size(), 1u + 366u + 1u + 365u);  // initial line, the days of 2016, start of 2017, 2017
    double initial = swb[0].WST;
    int subRuns = 0;
    for (std::size_t k = 0; k < swb.size(); ++k) {
        const SwbLine& s = swb[k];
        if (k == 0 || s.nr == 0) {
            // A sub-run starts from its own wlact with all sums at zero.
            ++subRuns;
            initial = s.WST;
            for (double v : {s.inc[0], s.inc[1], s.inc[2], s.cum[0], s.cum[1], s.cum[2]})
                EXPECT_EQ(v, 0.0) << s.date;
            continue;
        }
        // Storage change = inflow + supply - outflow, within what the 1-decimal storages allow.
        EXPECT_NEAR(s.WST - initial, s.cum[0] + s.cum[1] - s.cum[2], 0.05 + 0.1 + 0.015) << s.date;
        // The storage is the ditch's trapezoid at the table's levels.
        EXPECT_NEAR(s.WST, ditchStorage(s.WLS), 0.05 + 0.05 * 0.1) << s.date;
        // Increments follow from the cumulative values, from 0 at the start of the sub-run.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(s.inc[c], s.cum[c] - swb[k - 1].cum[c], 0.011) << s.date;
    }
    EXPECT_EQ(subRuns, 2);
}

TEST(DitchWeir, DrainageFileAddsUpToTheReservoirInflow) {
    ExampleRun run;
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    const std::vector<SwbLine> swb = readSwb(run.dir.read("ditch.swb"));
    const std::vector<std::string> drf = dataLines(run.dir.read("ditch.drf"));
    ASSERT_EQ(drf.size(), 2u * (366u + 365u));
    std::vector<const SwbLine*> days;
    for (const SwbLine& s : swb)
        if (s.date != "initial" && s.nr != 0) days.push_back(&s);
    ASSERT_EQ(days.size(), drf.size() / 2);
    for (std::size_t d = 0; d < days.size(); ++d) {
        const std::string& inc = drf[2 * d];
        const std::string& cum = drf[2 * d + 1];
        ASSERT_EQ(inc.substr(2, 10), days[d]->date);
        const auto value = [](const std::string& line, int k, int w) { return column(line, 17 + 8 * k, w); };
        // D+RO+R of ".swb" = CQDRD + CRUNO + CQDRAR of ".drf"; with one ditch CQDRD is CQD(1).
        EXPECT_NEAR(days[d]->inc[0], value(inc, 5, 8) + value(inc, 6, 8) + value(inc, 7, 8), 0.02)
            << days[d]->date;
        EXPECT_NEAR(days[d]->cum[0], value(cum, 5, 8) + value(cum, 6, 8) + value(cum, 7, 8), 0.16)
            << days[d]->date;
        EXPECT_EQ(value(cum, 0, 8), value(cum, 5, 8)) << days[d]->date;
        // The first record of a sub-run counts from 0: its increment is its cumulative value.
        if (days[d]->nr == 1) {
            EXPECT_NEAR(value(inc, 0, 8), value(cum, 0, 8), 0.05) << days[d]->date;
        }
    }
}

TEST(DitchWeir, WeirLetsOutOnlyAboveItsCrestFollowingItsFormula) {
    ExampleRun run;
    ASSERT_EQ(run.outcome, orvan::kRunCompleted) << run.screen.str();
    const std::vector<SwbLine> swb = readSwb(run.dir.read("ditch.swb"));
    // Q (cm/d) = 1.7 x 100^(1 - 1.5) x 8.64 / 100 ha x h^1.5, h in cm over the crest.
    const double alphaw = 1.7 * 0.1 * 8.640000343322754 / 100.0;
    int quietDays = 0;
    for (std::size_t k = 2; k < swb.size(); ++k) {
        const SwbLine &a = swb[k - 1], &b = swb[k];
        if (b.nr == 0 || a.nr == 0) continue;
        if (a.WLS < b.WLST - 0.05 && b.WLS < b.WLST - 0.05 && a.WLST == b.WLST) {
            ++quietDays;
            EXPECT_EQ(b.inc[2], 0.0) << b.date;
        }
    }
    EXPECT_GT(quietDays, 50);

    // The wettest 30 days of the winters (the most outflow over the winter crest): the mean daily
    // outflow against the formula at the printed levels, each day at the mean of its start and
    // end levels.
    double best = -1.0, formula = 0.0;
    std::string from;
    for (std::size_t k = 31; k < swb.size(); ++k) {
        double out = 0.0, q = 0.0;
        bool winter = true;
        for (std::size_t j = k - 29; j <= k; ++j) {
            const SwbLine &a = swb[j - 1], &b = swb[j];
            winter = winter && a.nr != 0 && b.nr != 0 && (b.month <= 3 || b.month >= 11) && a.WLST == -110.0;
            out += b.inc[2];
            const double h = std::max(0.0, 0.5 * (a.WLS + b.WLS) - b.WLST);
            q += alphaw * std::pow(h, 1.5);
        }
        if (winter && out > best) {
            best = out;
            formula = q;
            from = swb[k - 29].date;
        }
    }
    ASSERT_GT(best, 3.0) << from;
    const double relative = std::fabs(best - formula) / best;
    EXPECT_LT(relative, 0.02) << "30 days from " << from << ": " << best / 30.0 << " cm/d out, formula "
                              << formula / 30.0 << " cm/d";
    std::cout << "[ wettest winter period from " << from << ": mean outflow " << best / 30.0
              << " cm/d, weir formula at the printed levels " << formula / 30.0 << " cm/d ("
              << 100.0 * relative << " %) ]\n";
}

// The example's field drained by one pipe (10 m apart at 100 cm, resistance 100 d) through either
// drainage code path; a ponding limit of 5 cm keeps both without runoff.
fs::path pipeCase(const orvan::testing::TempDir& dir, const std::string& name, bool surfaceWaterFile) {
    const fs::path d = dir.path() / name;
    fs::create_directory(d);
    for (const auto& entry : fs::directory_iterator(kExample))
        fs::copy(entry.path(), d / entry.path().filename());
    edit(d / "ditch.pfd", {{"pondmx    = 0.2", "pondmx    = 5.0"}});
    if (surfaceWaterFile) {
        edit(d / "ditch.dre",
             {{" 1     0     50.0  -150.0  -180.0   150.0  250.0    0.5    0.5   100.0    0.5",
               " 1     1     10.0  -100.0  -180.0   100.0  100.0    0.0    0.0     0.0    1.0"},
              {"swsrf  = 2", "swsrf  = 1"}});
    } else {
        std::ofstream(d / "ditch.drb")
            << "dramet = 3\nnrlevs = 1\ndrares1 = 100.0\ninfres1 = 100.0\nswallo1 = 3\n"
               "l1 = 10.0\nzbotdr1 = -100.0\nswdtyp1 = 1\n";
        edit(d / "orvan.kfl", {{"swdra   = 2", "swdra   = 1"}});
    }
    return d;
}

TEST(DitchWeir, OnePipeWithoutSurfaceWaterMatchesTheBasicResistance) {
    orvan::testing::TempDir dir;
    std::map<std::string, std::string> wba;
    std::string screen;
    for (const bool surface : {true, false}) {
        const fs::path d = pipeCase(dir, surface ? "extended" : "basic", surface);
        std::istringstream in;
        std::ostringstream out;
        orvan::Simulation sim(d, in, out);
        orvan::OrvanRoutines routines;
        ASSERT_EQ(orvan::ORVAN(sim, routines, "orvan"), orvan::kRunCompleted) << out.str();
        wba[surface ? "extended" : "basic"] = readFile(d / "ditch.wba");
        if (surface) {
            screen = out.str();
            EXPECT_FALSE(fs::exists(d / "ditch.swb"));
            EXPECT_FALSE(fs::exists(d / "ditch.man"));
            EXPECT_NE(readFile(d / "orvan.log").find("no .swb file is written"), std::string::npos);
        }
    }
    const auto a = dataLines(wba["extended"]), b = dataLines(wba["basic"]);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), 731u);
    int differing = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Tokens: date, day, then the numbers, then the date again.
        auto numbers = [](const std::string& line) {
            std::istringstream in(line);
            std::vector<std::string> tokens;
            for (std::string t; in >> t;) tokens.push_back(t);
            std::vector<double> v;
            for (std::size_t j = 1; j + 1 < tokens.size(); ++j) v.push_back(std::stod(tokens[j]));
            return v;
        };
        const std::vector<double> va = numbers(a[k]), vb = numbers(b[k]);
        ASSERT_EQ(va.size(), vb.size());
        ASSERT_GT(va.size(), 6u);
        EXPECT_EQ(va[5], 0.0) << "runoff: " << a[k];
        EXPECT_EQ(vb[5], 0.0) << "runoff: " << b[k];
        for (std::size_t j = 0; j < va.size(); ++j)
            EXPECT_NEAR(va[j], vb[j], 0.0100001) << a[k] << "\n" << b[k];
        if (a[k] != b[k]) ++differing;
    }
    EXPECT_EQ(differing, 0);
    std::cout << "[ one pipe, two code paths: " << differing << " of " << a.size()
              << " .wba lines differ ]\n";
    EXPECT_LT(differing, 5);
}

}  // namespace

namespace {

// The example's ditch with q-h tables and an automatic weir in summer that adjusts its target
// once a week from three phases.
const char* const kAutomaticSummer =
    "imper_4b dd_MP mm_MP swman wscap wldip intwl\n"
    "    1     15    4     1    0.0   0.0    1\n"
    "    2     15   10     2    0.3  10.0    7\n"
    "    3     31   12     1    0.0   0.0    1\n"
    "swqhr = 2\n"
    "imper_4d imptab htab qtab\n"
    "1 1 100.0 30.0\n1 2 -90.0 0.5\n1 3 -110.0 0.0\n"
    "2 1 100.0 30.0\n2 2 -100.0 0.5\n2 3 -120.0 0.0\n"
    "3 1 100.0 30.0\n3 2 -90.0 0.5\n3 3 -110.0 0.0\n"
    "imper_4e1 dropr hdepth\n1 0.0 0.0\n2 2.0 -15.0\n3 0.0 0.0\n"
    "imper_4e2 impphase wlsman gwlcrit hcrit vcrit\n"
    "2 1 -110.0 0.0 0.0 0.0\n2 2 -90.0 -70.0 -40.0 2.0\n2 3 -70.0 -90.0 -70.0 5.0\n";

TEST(DitchWeir, AutomaticWeirAdjustsWeeklyFromItsPhases) {
    orvan::testing::TempDir dir;
    fs::copy(kExample, dir.path(), fs::copy_options::recursive);
    std::string dre = readFile(dir / "ditch.dre");
    const auto from = dre.find("imper_4b"), to = dre.find("* --- section 4d");
    ASSERT_NE(from, std::string::npos);
    dre.replace(from, to - from, kAutomaticSummer);
    std::ofstream(dir / "ditch.dre", std::ios::binary) << dre;
    std::istringstream in;
    std::ostringstream screen;
    orvan::Simulation sim(dir.path(), in, screen);
    ReservoirRecorder routines;
    ASSERT_EQ(orvan::ORVAN(sim, routines, "orvan"), orvan::kRunCompleted) << screen.str();
    EXPECT_LT(routines.worst, 1e-9);
    EXPECT_EQ(screen.str().find(">>Error in cumulative water balance of sw"), std::string::npos);

    const std::vector<std::string> man = dataLines(dir.read("ditch.man"));
    int automaticDays = 0, changes = 0;
    double previous = 0.0;
    bool previousAutomatic = false;
    for (const std::string& line : man) {
        const bool automatic = line[19] == 'a';
        const double target = column(line, 44, 7);
        const int nr = static_cast<int>(column(line, 12, 4));
        if (automatic) {
            ++automaticDays;
            if (previousAutomatic && target != previous) {
                ++changes;
                // Only on adjustment days, and falling by at most dropr x intwl = 14 cm.
                EXPECT_EQ(nr % 7, 0) << line;
                EXPECT_GE(target, previous - 14.0 - 1e-9) << line;
                EXPECT_TRUE(target == -110.0 || target == -90.0 || target == -70.0 || target < previous)
                    << line;
            }
            EXPECT_EQ(column(line, 79, 7), -120.0) << line;  // the crest of the summer q-h table
        }
        previous = target;
        previousAutomatic = automatic;
    }
    EXPECT_GT(automaticDays, 300);
    EXPECT_GT(changes, 2);
}

}  // namespace
