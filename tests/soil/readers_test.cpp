// Reading the profile data file and the soil hydraulic files from real files in a fresh run
// directory, with the log file open as in a run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "model/hydraulics.hpp"
#include "soil/rdpfd.hpp"
#include "soil/rdsol.hpp"
#include "support/temp_dir.hpp"

namespace orvan::soil {
namespace {

namespace fs = std::filesystem;

// A run directory with the log "ORVAN.LOG" open, removed at the end of the test.
class RunDir {
  public:
    // The simulation is built in the body rather than in an initialiser because in_ and dir_ are
    // declared after sim and do not exist yet when the members before them are initialised.
    RunDir() {
        sim = std::make_unique<Simulation>(dir_.path(), in_, screen);
        const int log = datafile::GETUN(sim->io, 20, 30);
        datafile::FOPNTX(sim->io, log, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim->io, false, true, log);
        // Keeps the unit number so that log() can close the same file later.
        sim->run.logUnit = log;
    }
    // Members are destroyed in reverse order of declaration, which would remove dir_ while the
    // simulation still exists. Resetting sim first ends its use of the directory before the
    // directory goes.
    ~RunDir() { sim.reset(); }

    // Writes a data file of "keyword = value" records (records end in CR LF).
    void write(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        // Binary mode keeps the CR LF written below as it is; text mode on Windows would turn it
        // into CR CR LF.
        std::ofstream out(dir_.path() / name, std::ios::binary);
        out << "* test data\r\n";
        for (const auto& [key, value] : entries) out << key << " = " << value << "\r\n";
    }
    // Closes the log before reading it, so that buffered text has reached the file. Call it only
    // after the reader under test has returned or thrown, since later messages no longer have an
    // open log. Some tests call it several times, so closing an already closed unit has to be
    // harmless.
    std::string log() {
        datafile::closeUnit(sim->io, sim->run.logUnit);
        std::ifstream in(dir_.path() / "orvan.log", std::ios::binary);
        // On a file system that distinguishes case only one of the two spellings exists. A
        // successful open also clears the failure state left by the first attempt.
        if (!in) in.open(dir_.path() / "ORVAN.LOG", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::ostringstream screen;
    std::unique_ptr<Simulation> sim;

  private:
    // Stays empty, so anything that asks for keyboard input meets the end of the stream instead of
    // waiting.
    std::istringstream in_;
    orvan::testing::TempDir dir_;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// A profile of two layers and four compartments with every option switched off.
Entries basicProfile() {
    // The base that the tests edit. Layer 1 is compartment 1 and layer 2 is compartments 2 to 4;
    // sand, silt and clay add up to 1 in both layers, with orgmat outside that sum. gwli has to
    // stay the last record, because one test replaces the last entry by the list of heads.
    return {{"pondmx", "2.0"},         {"swcfbs", "0"},
            {"swredu", "0"},           {"dtmin", "1.0e-6"},
            {"dtmax", "0.2"},          {"thetol", "0.0001"},
            {"gwlconv", "100.0"},      {"msteps", "10000"},
            {"swbalance", "1"},        {"numlay", "2"},
            {"numnod", "4"},           {"botcom", "1 4"},
            {"dz", "1.0 2.0 3.0 4.0"}, {"solfil", "'topsoil' 'subsoil'"},
            {"psand", "0.5 0.6"},      {"psilt", "0.3 0.2"},
            {"pclay", "0.2 0.2"},      {"orgmat", "0.05 0.0"},
            {"rds", "100.0"},          {"swhyst", "0"},
            {"swscal", "0"},           {"swmobi", "0"},
            {"swcrack", "0"},          {"swdivd", "0"},
            {"swinco", "2"},           {"gwli", "-150.0"}};
}

// Replaces the value of the first record with exactly this keyword, case included. A missing
// keyword marks the test as failed but lets it run on, so a mistyped edit cannot pass as an
// unchanged profile.
void set(Entries& e, const std::string& key, const std::string& value) {
    for (auto& [k, v] : e)
        if (k == key) {
            v = value;
            return;
        }
    ADD_FAILURE() << "no keyword " << key;
}
// Inserts keyword entries right after `after`.
void insertAfter(Entries& e, const std::string& after, const Entries& add) {
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].first == after) {
            // Returns straight after the insertion, because inserting shifts the later entries and
            // may move the whole vector. The added entries must not come from e itself.
            e.insert(e.begin() + static_cast<long>(i) + 1, add.begin(), add.end());
            return;
        }
    ADD_FAILURE() << "no keyword " << after;
}

TEST(ReadProfile, SwitchedOffGroupsGetTheirDefaults) {
    RunDir run;
    run.write("test.pfd", basicProfile());
    SoilProfile p;
    p.layers[1].pf1 = 3.0;  // values of an earlier reading are cleared with the option off
    p.shrina = 1.0;
    p.layers[2].thetcr = 0.25;  // kept
    // The name built from an empty path and "test" has to match the "test.pfd" written above.
    RDPFD(*run.sim, profileFileName("", "test"), p);
    EXPECT_EQ(p.pondmx, 2.0);
    // The switched-off factor becomes 1, while the reduction coefficient in the next check becomes
    // 0.
    EXPECT_EQ(p.cfbs, 1.0);
    EXPECT_EQ(p.cofred, 0.0);
    EXPECT_EQ(p.numlay, 2);
    EXPECT_EQ(p.numnod, 4);
    EXPECT_EQ(p.botcom[1], 1);
    EXPECT_EQ(p.botcom[2], 4);
    EXPECT_EQ(p.dz[4], 4.0);
    EXPECT_EQ(p.layers[1].solfil, "topsoil");
    EXPECT_EQ(p.layers[2].solfil, "subsoil");
    EXPECT_EQ(p.layers[1].orgmat, 0.05);
    EXPECT_EQ(p.layers[2].psand, 0.6);
    EXPECT_EQ(p.layers[1].pf1, 0.0);
    EXPECT_EQ(p.shrina, 0.0);
    // Unlike shrina, the critical water content survives a reading with the crack option off.
    EXPECT_EQ(p.layers[2].thetcr, 0.25);
    EXPECT_EQ(p.swinco, 2);
    EXPECT_EQ(p.gwli, -150.0);
    EXPECT_EQ(run.screen.str(), "");
}

TEST(ReadProfile, OptionalGroupsAreReadUnderTheirSwitches) {
    RunDir run;
    Entries e = basicProfile();
    set(e, "swcfbs", "1");
    insertAfter(e, "swcfbs", {{"cfbs", "0.9"}});
    set(e, "swredu", "2");
    insertAfter(e, "swredu", {{"cofred", "0.35"}, {"rsigni", "0.5"}});
    set(e, "swmobi", "1");
    insertAfter(e, "swmobi",
                {{"pf1", "1.0 1.0"},
                 {"fm1", "0.9 0.8"},
                 {"pf2", "3.0 4.0"},
                 {"fm2", "0.4 0.5"},
                 {"thetim", "0.1 0.05"}});
    set(e, "swcrack", "1");
    insertAfter(e, "swcrack",
                {{"shrina", "0.5"},
                 {"moisr1", "0.6"},
                 {"moisrd", "0.1"},
                 {"zncrack", "-5.0"},
                 {"geomf", "3.0"},
                 {"diampol", "40.0"},
                 {"rapcoef", "0.5"},
                 {"difdes", "0.2"},
                 {"thetcr", "0.3 0.35"}});
    set(e, "swdivd", "1");
    insertAfter(e, "swdivd", {{"cofani", "1.0 2.0"}});
    set(e, "swinco", "1");
    set(e, "gwli", "-1.0");
    // swinco = 1 starts from given heads, one for each of the four compartments, so the last
    // record changes from the groundwater level to the list hi.
    e.back().first = "hi";
    e.back().second = "-10.0 -20.0 -30.0 -40.0";
    run.write("test.pfd", e);
    SoilProfile p;
    RDPFD(*run.sim, profileFileName("", "test"), p);
    EXPECT_EQ(p.cfbs, 0.9);
    EXPECT_EQ(p.cofred, 0.35);
    EXPECT_EQ(p.layers[2].pf2, 4.0);
    EXPECT_EQ(p.layers[2].thetim, 0.05);
    EXPECT_EQ(p.zncrack, -5.0);
    EXPECT_EQ(p.layers[2].thetcr, 0.35);
    EXPECT_EQ(p.layers[2].cofani, 2.0);
    EXPECT_EQ(p.hi[3], -30.0);
}

TEST(ReadProfile, SolverChoiceIsOptional) {
    // Absent: 0. Given: 0..2, in any case of the keyword; outside the range the run stops.
    struct Case {
        const char* record;  // the swsolver record, or none
        int expected;        // -1: the run stops
    };
    // An expected value of -1 makes the test write 3, the first value above the range. The
    // upper-case record shows that keywords match without regard to case.
    const Case cases[] = {{nullptr, 0}, {"swsolver", 1}, {"SWSOLVER", 2}, {"swsolver", 0}, {"swsolver", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record ? c.record : "absent");
        RunDir run;
        Entries e = basicProfile();
        if (c.record)
            insertAfter(e, "swbalance", {{c.record, c.expected < 0 ? "3" : std::to_string(c.expected)}});
        run.write("test.pfd", e);
        SoilProfile p;
        p.swsolver = 1;  // a value of an earlier reading does not stay
        if (c.expected < 0) {
            EXPECT_THROW(RDPFD(*run.sim, profileFileName("", "test"), p), Stop);
            // The exception does not carry the check on the keyword, so the log is searched for
            // the name of the offending identifier.
            EXPECT_NE(run.log().find("Range error of identifier 'swsolver'"), std::string::npos);
            continue;
        }
        RDPFD(*run.sim, profileFileName("", "test"), p);
        EXPECT_EQ(p.swsolver, c.expected);
        EXPECT_EQ(p.numnod, 4);  // the keywords after it are read as before
    }
}

TEST(ReadProfile, ScalingFactors) {
    RunDir run;
    Entries e = basicProfile();
    set(e, "swscal", "1");
    // Three factors for two runs are accepted; a surplus does no harm, whereas fewer than nscale
    // values stop the run.
    insertAfter(e, "swscal", {{"nscale", "2"}, {"isclay", "2"}, {"fscale", "2.0 0.5 9.0"}});
    run.write("test.pfd", e);
    SoilProfile p;
    RDPFD(*run.sim, profileFileName("", "test"), p);
    EXPECT_EQ(p.nscale, 2);
    EXPECT_EQ(p.isclay, 2);
    EXPECT_EQ(p.fscale[1], 2.0);
    EXPECT_EQ(p.fscale[2], 0.5);
}

// Runs the reader expecting a stop; checks the message lines in the log and on the screen,
// followed by "Check log file" on the screen.
template <typename Read>
void expectStop(RunDir& run, Read read, const std::vector<std::string>& lines) {
    // The list of lines must not be empty, since its first line is looked up in the exception text
    // at the end. An exception of another type than Stop is not caught here and fails the test by
    // itself.
    std::string what;
    try {
        read();
        // Reached only if the reader returns normally; the message checks below then fail as well.
        ADD_FAILURE() << "no stop";
    } catch (const Stop& stop) {
        what = stop.what();
    }
    std::string screen, log;
    for (const std::string& line : lines) {
        // On the screen the lines must follow one another without a gap and end in the "Check log
        // file" line. In the log they are looked up one by one, so other text may stand between
        // them.
        screen += line + "\n";
        log += line;
    }
    EXPECT_NE(run.screen.str().find(screen + "Check log file\n"), std::string::npos) << run.screen.str();
    const std::string logText = run.log();
    for (const std::string& line : lines) EXPECT_NE(logText.find(line), std::string::npos) << logText;
    EXPECT_NE(what.find(lines.front()), std::string::npos) << what;
}

std::string name80(const std::string& name) {
    // Messages show the file name as a blank-padded field of 80 characters. The name may not be
    // longer than that: the subtraction is unsigned and would wrap to a huge count.
    return name + std::string(80 - name.size(), ' ');
}

TEST(ReadProfile, OptionCombinationsThatStop) {
    const std::string file = profileFileName("", "test");
    struct Case {
        const char* label;
        int swhyst, swscal, swmobi;
        std::string message;
    };
    // With the three options on together, the message on hysteresis and scaling wins, which fixes
    // the order of the checks. Hysteresis is tried with switch values 1 and 2, so the test for it
    // cannot be limited to 1.
    const Case cases[] = {
        {"hysteresis and scaling, also with preferential flow", 1, 1, 1,
         " Hysteresis in combination with scaling is not allowed; adapt: " + name80(file)},
        {"hysteresis and preferential flow", 2, 0, 1,
         " Hysteresis in combination with preferential flow is not allowed; adapt: " + name80(file)},
        {"scaling and preferential flow", 0, 1, 1,
         " Scaling in combination with preferential flow is not allowed; adapt: " + name80(file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir run;
        Entries e = basicProfile();
        set(e, "swhyst", std::to_string(c.swhyst));
        if (c.swhyst > 0) insertAfter(e, "swhyst", {{"tau", "0.2"}});
        set(e, "swscal", std::to_string(c.swscal));
        // No nscale: the first check comes before it is read.
        if (c.swscal == 1 && c.swhyst == 0)
            insertAfter(e, "swscal", {{"nscale", "1"}, {"isclay", "1"}, {"fscale", "1.0 1.0"}});
        set(e, "swmobi", std::to_string(c.swmobi));
        // The records of preferential flow are left out even where swmobi is 1, so the conflict
        // has to be found before the reader looks for pf1 and the rest.
        run.write("test.pfd", e);
        SoilProfile p;
        expectStop(run, [&] { RDPFD(*run.sim, file, p); }, {c.message});
    }
}

// Columns of up to 5000 compartments: the largest is read with its per-compartment lists; one
// more is refused by the range of numnod.
TEST(ReadProfile, ColumnsOfUpTo5000Compartments) {
    for (const int numnod : {501, 5000, 5001}) {
        RunDir run;
        Entries e = basicProfile();
        set(e, "numnod", std::to_string(numnod));
        set(e, "botcom", "1 " + std::to_string(numnod));
        set(e, "dz", "1.0 " + std::to_string(numnod - 1) + "*0.1");
        // The thickness list uses the repeat notation of the data files: for 5000 compartments it
        // is "1.0 4999*0.1", which gives 1 cm for the first compartment and 0.1 cm for the others.
        run.write("test.pfd", e);
        SoilProfile p;
        // kMaxNodes decides which outcome is expected, so 5000 must still be read and 5001
        // refused.
        if (numnod <= kMaxNodes) {
            RDPFD(*run.sim, profileFileName("", "test"), p);
            EXPECT_EQ(p.numnod, numnod);
            EXPECT_EQ(p.botcom[2], numnod);
            EXPECT_EQ(p.dz[numnod], 0.1);
        } else {
            EXPECT_THROW(RDPFD(*run.sim, profileFileName("", "test"), p), Stop);
            // The log has to name both the keyword and the limit, so that a user can see which
            // value to lower.
            EXPECT_NE(run.log().find("numnod"), std::string::npos);
            EXPECT_NE(run.log().find("5000"), std::string::npos) << run.log();
        }
    }
}

TEST(ReadProfile, InconsistentDiscretisationOrScalingStops) {
    const std::string file = profileFileName("", "test");
    const std::string fatal = " Fatal error in file: " + name80(file);
    const std::string botcom = fatal + ": the values of botcom should ascend strictly and end at numnod";
    auto scaling = [](const std::string& fscale) {
        // Captures the text by value. The parameter refers to a temporary that is gone by the time
        // the edit runs in the loop below, and a captured reference would dangle.
        return [fscale](Entries& e) {
            set(e, "swscal", "1");
            insertAfter(e, "swscal", {{"nscale", "3"}, {"isclay", "1"}, {"fscale", fscale}});
        };
    };
    struct Case {
        const char* label;
        std::function<void(Entries&)> edit;
        std::string message;
    };
    // The edits break one rule at a time. The texture sums are 0.6 + 0.2 + 0.4 = 1.2 for layer 2
    // and 0.35 + 0.3 + 0.2 = 0.85 for layer 1, so deviations to both sides stop the run and the
    // message gives the sum with three decimals.
    const Case cases[] = {
        {"botcom not ascending", [](Entries& e) { set(e, "botcom", "3 3"); }, botcom},
        {"botcom not ending at numnod", [](Entries& e) { set(e, "botcom", "1 3"); }, botcom},
        {"fewer scaling factors than runs", scaling("2.0 0.5"),
         fatal + ": fscale should give at least nscale values"},
        {"dtmin above dtmax",
         [](Entries& e) {
             set(e, "dtmin", "0.05");
             set(e, "dtmax", "0.04");
         },
         fatal + ": dtmin should not be larger than dtmax"},
        {"texture of layer 2 off by 0.2", [](Entries& e) { set(e, "pclay", "0.2 0.4"); },
         fatal + ": psand + psilt + pclay of layer 2 is 1.200, not 1"},
        {"texture of layer 1 short by 0.15", [](Entries& e) { set(e, "psand", "0.35 0.6"); },
         fatal + ": psand + psilt + pclay of layer 1 is 0.850, not 1"},
        {"a vertical mobile-fraction line",
         [](Entries& e) {
             set(e, "swmobi", "1");
             // In layer 1 both points of the line lie at 1.0, so its slope, (fm2 - fm1) / (pf2 -
             // pf1), would divide by zero. Layer 2 is valid, which shows that one bad layer is
             // enough.
             insertAfter(e, "swmobi",
                         {{"pf1", "1.0 1.0"},
                          {"fm1", "0.9 0.8"},
                          {"pf2", "1.0 4.0"},
                          {"fm2", "0.4 0.5"},
                          {"thetim", "0.1 0.05"}});
         },
         fatal + ": pf1 and pf2 should differ in every layer"},
        {"no vertical conductivity for the division of drainage",
         [](Entries& e) {
             set(e, "swdivd", "1");
             // Only the second layer has a zero, so the check has to look beyond the first.
             insertAfter(e, "swdivd", {{"cofani", "1.0 0.0"}});
         },
         fatal + ": cofani must be positive in every layer when swdivd = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir run;
        Entries e = basicProfile();
        c.edit(e);
        run.write("test.pfd", e);
        SoilProfile p;
        expectStop(run, [&] { RDPFD(*run.sim, file, p); }, {c.message});
    }
}

TEST(ReadProfile, TextureSlightlyOffOneIsReported) {
    struct Case {
        const char* psand;
        bool reported;
    };
    // The sums are 1.005 and 1.05 for layer 1 and 1.08 for layer 2: the first passes silently and
    // the other two are logged while the reading goes on. Together with the stop at 0.85 in the
    // test above, this brackets both tolerances.
    for (const Case& c : {Case{"0.505 0.6", false}, Case{"0.55 0.6", true}, Case{"0.5 0.68", true}}) {
        SCOPED_TRACE(c.psand);
        RunDir run;
        Entries e = basicProfile();
        set(e, "psand", c.psand);
        run.write("test.pfd", e);
        SoilProfile p;
        RDPFD(*run.sim, profileFileName("", "test"), p);
        const std::string log = run.log();
        // The search text ends before the layer number, so one check serves the cases of both
        // layers.
        EXPECT_EQ(log.find(" WARNING from RDPFD: psand + psilt + pclay of layer ") != std::string::npos,
                  c.reported)
            << log;
    }
}

// --- soil hydraulic files ---

Entries functionSoil() {
    // cofgen6 has to stay last, because the failure test replaces the last entry to get n = 1.
    // There is no cofgen7 here, since the reader derives it from n.
    return {{"SWPHYS", "1"},     {"cofgen1", "0.05"}, {"cofgen2", "0.45"}, {"cofgen3", "10.0"},
            {"cofgen4", "0.02"}, {"cofgen5", "0.5"},  {"cofgen6", "2.0"}};
}

std::string joined(const std::vector<double>& v) {
    std::ostringstream s;
    // Seventeen significant digits bring a double back unchanged when it is read, and showpoint
    // writes a decimal point even for whole numbers. The blank goes only between values, because
    // tellp is still 0 before the first.
    s.precision(17);
    for (double x : v) s << (s.tellp() > 0 ? " " : "") << std::showpoint << x;
    return s.str();
}

// flatTop: the row below saturation has the saturated head as well.
Entries tableSoil(double lowestHead = -1.0e6, double highestHead = 0.0, double step = 0.01,
                  bool flatTop = false) {
    // Builds 41 rows from a water content of 0.05 upward, to 0.45 with the default step. The
    // arguments replace the heads at the two ends or the step, so that a test can break one rule
    // of the table.
    std::vector<double> thetb, hbuf, kbuf;
    for (int j = 0; j <= 40; ++j) {
        thetb.push_back(0.05 + j * step);
        // Falls from 1 in the driest row to 0 at saturation. Halfway, at j = 20, the head is -10^3
        // = -1000 cm and the conductivity 10 x 10^-3.5 = 0.0032.
        const double frac = (40 - j) / 40.0;
        const bool top = j == 40 || (flatTop && j == 39);
        // Without the special case for the top row the formula would give -10^0 = -1 cm at
        // saturation instead of zero.
        hbuf.push_back(j == 0 ? lowestHead : (top ? highestHead : -std::pow(10.0, 6.0 * frac)));
        kbuf.push_back(10.0 * std::pow(1.0e-7, frac));
    }
    return {{"SWPHYS", "0"}, {"thetb", joined(thetb)}, {"hbuf", joined(hbuf)}, {"kbuf", joined(kbuf)}};
}

SoilProfile profileForSoil(int swhyst = 0, int swmobi = 0) {
    SoilProfile p;
    p.numlay = 2;
    p.layers[1].solfil = "soil1";
    p.layers[2].solfil = "soil2";
    p.swhyst = swhyst;
    p.swmobi = swmobi;
    return p;
}

TEST(ReadSoil, FunctionLayerParameters) {
    RunDir run;
    Entries e = functionSoil();
    run.write("soil1.sol", e);
    e.emplace_back("cofgen8", "0.04");
    run.write("soil2.sol", e);
    SoilProfile p = profileForSoil();
    // The last two arguments are the layer and the number of the run; the run number selects the
    // scaling factor.
    RDSOL(*run.sim, p, "", 1, 1);
    const SoilLayer& L = p.layers[1];
    EXPECT_EQ(L.swphys, 1);
    // Derived as m = 1 - 1/n = 1 - 1/2 = 0.5. The next value replaces the 0.5 read as cofgen5 and
    // agrees with m (0.5 + 2) = 1.25, so entry 5 no longer holds what the file gives.
    EXPECT_DOUBLE_EQ(L.cofgen[7], 0.5);
    EXPECT_DOUBLE_EQ(L.cofgen[5], 1.25);
    EXPECT_EQ(L.cofgen[8], 0.0);
    EXPECT_EQ(L.THSAT, 0.45);
    EXPECT_EQ(L.KSAT, 10.0);
    // The Mualem-Van Genuchten conductivity at a relative saturation of 0.99. With m = 0.5 the
    // inner power 1/m is a square and the outer power m a square root, giving about 7.34 against
    // 10 at saturation.
    EXPECT_DOUBLE_EQ(L.K99, 10.0 * std::pow(0.99, 0.5) * std::pow(1.0 - std::sqrt(1.0 - 0.99 * 0.99), 2.0));
    // With hysteresis the wetting alpha is read as well.
    p.swhyst = 1;
    RDSOL(*run.sim, p, "", 2, 1);
    EXPECT_EQ(p.layers[2].cofgen[8], 0.04);
}

TEST(ReadSoil, ScalingOfTheScaledLayerInEachRun) {
    RunDir run;
    run.write("soil1.sol", functionSoil());
    run.write("soil2.sol", functionSoil());
    SoilProfile p = profileForSoil();
    p.swscal = 1;
    p.isclay = 2;
    p.fscale[1] = 2.0;
    p.fscale[2] = 0.5;
    RDSOL(*run.sim, p, "", 1, 1);
    RDSOL(*run.sim, p, "", 2, 1);
    EXPECT_EQ(p.layers[1].KSAT, 10.0);  // not the scaled layer
    EXPECT_EQ(p.layers[1].cofgen[4], 0.02);
    // The conductivity scales with the square of the factor and alpha with the factor itself: 10 x
    // 2 x 2 = 40 and 0.02 x 2 = 0.04.
    EXPECT_DOUBLE_EQ(p.layers[2].KSAT, 40.0);
    EXPECT_DOUBLE_EQ(p.layers[2].cofgen[3], 40.0);
    EXPECT_DOUBLE_EQ(p.layers[2].cofgen[4], 0.04);
    // Starts again from the values in the file: 10 x 0.25 = 2.5. Scaling the 40 left by run 1
    // would give 10.
    RDSOL(*run.sim, p, "", 2, 2);  // run 2 uses its own factor
    EXPECT_DOUBLE_EQ(p.layers[2].KSAT, 2.5);
    EXPECT_DOUBLE_EQ(p.layers[2].cofgen[4], 0.01);
}

TEST(ReadSoil, TableLayerRows) {
    RunDir run;
    // Both end heads are slightly off their nominal values and still accepted; -980000 and -1.0e-5
    // are refused in the failure test below.
    run.write("soil1.sol", tableSoil(-990000.0, -1.0e-6));
    SoilProfile p = profileForSoil();
    RDSOL(*run.sim, p, "", 1, 1);
    const SoilLayer& L = p.layers[1];
    EXPECT_EQ(L.swphys, 0);
    // Rows are numbered by water content in hundredths, so 0.05 lands in row 5 and 0.45 in row 45.
    EXPECT_EQ(L.ITLO, 5);
    EXPECT_EQ(L.ITHI, 45);
    EXPECT_DOUBLE_EQ(L.THSAT, 0.45);
    EXPECT_EQ(L.HTAB[5], -990000.0);
    // The small negative head given for saturation is not kept here; the entry is exactly zero.
    EXPECT_EQ(L.HMID[45], 0.0);
    // Two rows beyond saturation mirror the heads below it, about +1.41 and +2.00 cm from rows 44
    // and 43, and the conductivity stays at its saturated value there.
    EXPECT_EQ(L.HTAB[46], -L.HTAB[44]);
    EXPECT_EQ(L.HTAB[47], -L.HTAB[43]);
    EXPECT_EQ(L.KTAB[47], L.KTAB[45]);
}

TEST(ReadSoil, FailuresWithTheirMessages) {
    const std::string file = soilFileName("", "soil1");
    const std::string fatal = " Fatal error in file: " + name80(file);
    struct Case {
        const char* label;
        Entries soil;
        int swhyst;
        std::vector<std::string> lines;
        // Stands last with a default, so that only the case with preferential flow has to give it.
        int swmobi = 0;
    };
    Entries flatCurve = functionSoil();
    // The last entry is cofgen6. With n = 1 the derived m = 1 - 1/n would be zero.
    flatCurve.back().second = "1.0";
    const Case cases[] = {
        {"table layer with hysteresis",
         tableSoil(),
         1,
         {" Error in file:" + name80(file) +
              ": In order to calculate hysteresis, the soil hydraulic functions",
          " should be described by the Mualem-Van Genuchten model;", " please adapt the *.SOL file"}},
        {"table layer with preferential flow",
         tableSoil(),
         0,
         {" Error in file:" + name80(file) +
              ": In order to calculate preferential flow, the soil hydraulic functions",
          " should be described by the Mualem-Van Genuchten model;", " please adapt the *.SOL file"},
         1},
        {"lowest head -980000 cm",
         tableSoil(-980000.0),
         0,
         {fatal + ": the lowest pressure head in",
          " the table of the soil hydraulic functions should be smaller than or equal to -1.0e6"}},
        {"highest head -1.0e-5 cm",
         tableSoil(-1.0e6, -1.0e-5),
         0,
         {fatal + ": the highest pressure head in",
          " the table of the soil hydraulic functions should be equal to zero"}},
        {"water contents in steps of 0.011",
         tableSoil(-1.0e6, 0.0, 0.011),
         0,
         {fatal + ": the values of thetb should ascend in steps of 0.01"}},
        {"two rows with the same head",
         tableSoil(-1.0e6, 0.0, 0.01, true),
         0,
         {fatal + ": the values of hbuf should ascend strictly with thetb"}},
        {"n of 1", flatCurve, 0, {fatal + ": cofgen6 (n) should be greater than 1"}},
        {"residual equal to saturated water content",
         {{"SWPHYS", "1"},
          {"cofgen1", "0.3"},
          {"cofgen2", "0.3"},
          {"cofgen3", "10.0"},
          {"cofgen4", "0.02"},
          {"cofgen5", "0.5"},
          {"cofgen6", "2.0"}},
         0,
         {fatal +
          ": cofgen1 (residual water content) should be smaller than cofgen2 (saturated water content)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RunDir run;
        // Only the first layer's file is written, since only layer 1 is read.
        run.write("soil1.sol", c.soil);
        SoilProfile p = profileForSoil(c.swhyst, c.swmobi);
        expectStop(
            run, [&] { RDSOL(*run.sim, p, "", 1, 1); }, c.lines);
    }
}

TEST(ReadSoil, WaterContentsBeyondTheTableRowsStop) {
    RunDir run;
    // The step of 0.01 and both end heads are valid, so the range alone can cause the stop: 0.97
    // is the highest content allowed and 0.98 lies one row beyond it.
    Entries e = {{"SWPHYS", "0"}, {"thetb", "0.97 0.98"}, {"hbuf", "-1.0e6 0.0"}, {"kbuf", "0.1 1.0"}};
    run.write("soil1.sol", e);
    SoilProfile p = profileForSoil();
    expectStop(run, [&] { RDSOL(*run.sim, p, "", 1, 1); },
               {" Fatal error in file: " + name80(soilFileName("", "soil1")) +
                ": the values of thetb should lie from 0.01 to 0.97"});
}

}  // namespace
}  // namespace orvan::soil
