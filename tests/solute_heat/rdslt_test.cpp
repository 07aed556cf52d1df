// Reading the solute data file in a run directory of its own, with the log open as in a run.
#include "solute_heat/rdslt.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "datafile/messages.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "support/temp_dir.hpp"

namespace orvan::solute_heat {
namespace {

using Keywords = std::map<std::string, std::string>;

// Every option on, for a profile of 3 compartments in 2 layers.
Keywords allOptions() {
    // The lists fit the sizes that read() passes: three cmli values for the compartments, two
    // fdepth values for the layers. The keyword swsolscheme is left out, so a test that wants the
    // implicit scheme adds it.
    return {{"cpre", "0.01"},    {"cmli", "0.5 0.25 0.0"}, {"ddif", "0.5"},
            {"ldis", "2.0"},     {"tscf", "0.8"},          {"swsp", "1"},
            {"kf", "0.3"},       {"frexp", "0.9"},         {"cref", "1.5"},
            {"swdc", "1"},       {"decpot", "0.05"},       {"gampar", "0.08"},
            {"rtheta", "0.3"},   {"bexp", "0.7"},          {"fdepth", "1.0 0.5"},
            {"swpref", "1"},     {"kmobil", "0.1"},        {"swbr", "1"},
            {"haquif", "200.0"}, {"poros", "0.35"},        {"kfsat", "0.2"},
            {"decsat", "0.01"},  {"cdraini", "0.05"},      {"cdrain", "0.07"}};
}

// One run directory with its log, simulation and solute state. Tests create a new object for each
// file they read, so no value or message carries over from an earlier read.
class SoluteFileRun {
  public:
    SoluteFileRun() : sim(std::make_unique<Simulation>(dir.path(), in_, screen_)) {
        const int log = datafile::GETUN(sim->io, 20, 30);
        datafile::FOPNTX(sim->io, log, "ORVAN.LOG", "new", "del");
        datafile::MESSINI(sim->io, false, true, log);
        sim->run.logUnit = log;
    }
    void read(const Keywords& k) {
        std::ostringstream o;
        o << "* solute data\n";
        // The map yields its keys in alphabetical order, so the file starts with bexp whatever the
        // order in allOptions().
        for (const auto& [key, value] : k) o << key << " = " << value << "\n";
        dir.write("case.slt", o.str());
        RDSLT(*sim, "case.slt", 3, 2, state);
    }

    orvan::testing::TempDir dir;
    SoluteState state;

  private:
    std::istringstream in_;
    std::ostringstream screen_;

  public:
    // Declared last because it is built from dir and both streams, which must be initialised
    // before it. It is also destroyed first, while they still exist.
    std::unique_ptr<Simulation> sim;
};

TEST(RdsltTest, ReadsEveryOptionAndSetsSwitchedOffOptionsToTheirInactiveValues) {
    {
        SoluteFileRun run;
        run.read(allOptions());
        const SoluteParameters& p = run.state.par;
        EXPECT_EQ(p.cmli[1], 0.5);
        EXPECT_EQ(p.cmli[2], 0.25);
        EXPECT_EQ(p.kf, 0.3);
        EXPECT_EQ(p.cref, 1.5);
        EXPECT_EQ(p.fdepth[2], 0.5);
        EXPECT_EQ(p.kmobil, 0.1);
        EXPECT_EQ(p.haquif, 200.0);
        EXPECT_EQ(p.poros, 0.35);
        EXPECT_EQ(run.state.CGROUND, 0.05);  // cdraini with the aquifer reservoir
        EXPECT_EQ(p.swsolscheme, 0);         // the explicit scheme without the keyword
    }
    {
        Keywords k = allOptions();
        k["swsolscheme"] = "1";
        SoluteFileRun run;
        run.read(k);
        EXPECT_EQ(run.state.par.swsolscheme, 1);
    }
    {
        Keywords k = allOptions();
        // Only the switches change; the file still holds kf = 0.3, poros = 0.35 and the rest. The
        // values expected below therefore show that RDSLT overrides what the file gives when an
        // option is off. Here swbr = 0 also moves CGROUND from 0.05 to 0.07.
        k["swsp"] = k["swdc"] = k["swpref"] = k["swbr"] = "0";
        SoluteFileRun run;
        run.read(k);
        const SoluteParameters& p = run.state.par;
        EXPECT_EQ(p.kf, 0.0);
        EXPECT_EQ(p.frexp, 1.0);
        EXPECT_EQ(p.cref, 1.0);
        EXPECT_EQ(p.decpot, 0.0);
        EXPECT_EQ(p.gampar, 0.0);
        EXPECT_EQ(p.rtheta, 0.5);
        EXPECT_EQ(p.bexp, 0.0);
        EXPECT_EQ(p.fdepth[1], 0.0);
        EXPECT_EQ(p.kmobil, 0.0);
        EXPECT_EQ(p.haquif, 100.0);
        EXPECT_EQ(p.poros, 1.0);
        EXPECT_EQ(p.kfsat, 0.0);
        EXPECT_EQ(p.decsat, 0.0);
        EXPECT_EQ(run.state.CGROUND, 0.07);  // cdrain
    }
}

TEST(RdsltTest, StopsOnValuesTheEquationsCannotTake) {
    struct Case {
        const char* keyword;
        const char* value;
        const char* message;  // part of the stop text, "" for the library's own message
    };
    // Each case replaces or adds one keyword in the full set. The switches stay at 1, which the
    // checks worded "with adsorption" and "with the aquifer reservoir" rely on.
    const Case cases[] = {
        {"cref", "0.0", "cref should be greater than 0 with adsorption"},
        {"frexp", "0.0", "frexp should be greater than 0 with adsorption"},
        {"haquif", "0.0", "haquif should be greater than 0 with the aquifer reservoir"},
        {"poros", "0.0", "poros should be greater than 0 with the aquifer reservoir"},
        {"cmli", "0.5 0.5", ""},  // two values for three compartments
        {"kf", "101.0", ""},      // out of range
        {"swsolscheme", "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        Keywords k = allOptions();
        k[c.keyword] = c.value;
        SoluteFileRun run;
        try {
            run.read(k);
            // Unlike FAIL(), this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << "no stop";
        } catch (const Stop& stop) {
            const std::string text = stop.what();
            // With an empty message the stop itself is the whole check; the file name is then not
            // looked for either.
            if (*c.message != '\0') {
                EXPECT_NE(text.find(c.message), std::string::npos) << text;
                EXPECT_NE(text.find("case.slt"), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
}  // namespace orvan::solute_heat
