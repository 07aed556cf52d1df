// The bundled example run by the main program inside the test process: two simulations at once
// on two threads, each in its own directory, write the files of a single run; and the end of a
// sub-run, with every output file that any combination of switches opens, still finds units
// for its balance report and its final heads.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datafile/units.hpp"
#include "model/output_files.hpp"
#include "output/soil_output.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/temp_dir.hpp"

namespace orvan {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

const fs::path kExample = fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil";

// A copy of the example in `dir`, its key file changed by the (text, replacement) edits.
void copyExample(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    fs::copy(kExample, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "orvan.kfl", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    in.close();
    std::string key = text.str();
    for (const auto& [from, to] : edits) {
        const auto at = key.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        key.replace(at, from.size(), to);
    }
    std::ofstream(dir / "orvan.kfl", std::ios::binary) << key;
}

struct RunResult {
    RunOutcome outcome = kRunStopped;
    std::string screen;
};

RunResult runIn(const fs::path& dir, ModelRoutines& routines) {
    std::istringstream console;
    std::ostringstream screen;
    Simulation sim(dir, console, screen);
    RunResult result;
    result.outcome = ORVAN(sim, routines, "orvan");
    result.screen = screen.str();
    return result;
}

RunResult runIn(const fs::path& dir) {
    OrvanRoutines routines;
    return runIn(dir, routines);
}

// Every file of the directory that is not one of the example's input files, by name.
std::map<std::string, std::string> outputFiles(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (fs::exists(kExample / name)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[name] = text.str();
    }
    return files;
}

// The log without its "Generated on" line, the one line that holds the time of the run.
std::string withoutRunTime(const std::string& log) {
    std::istringstream in(log);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with(" Generated on:")) kept += line + "\n";
    return kept;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

TEST(ExampleRuns, TwoSimulationsOnTwoThreadsWriteTheFilesOfASingleRun) {
    TempDir single, first, second;
    copyExample(single.path());
    copyExample(first.path());
    copyExample(second.path());
    ASSERT_EQ(runIn(single.path()).outcome, kRunCompleted);
    const std::map<std::string, std::string> expected = outputFiles(single.path());
    for (const char* name :
         {"bare.wba", "bare.inc", "bare.bal", "bare.vap", "hfinal.dat", "orvan.log", "orvan.oke"})
        ASSERT_TRUE(expected.contains(name)) << name;

    RunResult a, b;
    std::thread one([&] { a = runIn(first.path()); });
    std::thread two([&] { b = runIn(second.path()); });
    one.join();
    two.join();
    for (const auto& [dir, result] : {std::pair{&first, &a}, std::pair{&second, &b}}) {
        SCOPED_TRACE(dir->path().string());
        EXPECT_EQ(result->outcome, kRunCompleted) << result->screen;
        std::map<std::string, std::string> got = outputFiles(dir->path());
        ASSERT_EQ(got.size(), expected.size());
        for (const auto& [name, text] : expected) {
            if (name == "orvan.log")
                EXPECT_EQ(withoutRunTime(got[name]), withoutRunTime(text));
            else
                EXPECT_TRUE(got[name] == text) << name << " differs from the file of the single run";
        }
    }
}

// The model's routines, with the stand-ins of every output file that the processes not in this
// build open when they are switched on: the crop files of three crops, the scheduled-irrigation
// files, the drainage and surface-water files, the temperature and solute files and the four
// files for external models. They are opened on the output units as their writers open them,
// before the end of each sub-run, and stay open over that end.
class EveryFileOpen : public OrvanRoutines {
  public:
    void SOIL(int task, Simulation& sim) override {
        if (task == kFinish) {
            const output::OutputContext ctx = output::soilOutputContext(sim);
            for (std::size_t k = 0; k < kExtensions.size(); ++k)
                output::openOutputFile(sim.io, ctx, kExtensions[k], standIns_[k]);
            openAtSubRunEnd.push_back(openOutputUnits(sim));
        }
        OrvanRoutines::SOIL(task, sim);
        if (task == kFinish && sim.run.key.sw1fil == 0) closeStandIns(sim);
    }
    void closeOutputFiles(Simulation& sim) override {
        closeStandIns(sim);
        OrvanRoutines::closeOutputFiles(sim);
    }

    static constexpr std::array<const char*, 15> kExtensions = {".cr1", ".cr2", ".cr3", ".sc1", ".sc2",
                                                                ".sc3", ".drf", ".swb", ".man", ".tep",
                                                                ".sba", ".afo", ".pun", ".ate", ".air"};
    std::vector<int> openAtSubRunEnd;  // output units in use when each sub-run ends

  private:
    static int openOutputUnits(const Simulation& sim) {
        int n = 0;
        for (int u = datafile::kOutputUnitFirst; u < datafile::kOutputUnitEnd; ++u)
            n += datafile::unitOpen(sim.io, u);
        return n;
    }
    void closeStandIns(Simulation& sim) {
        for (output::OutputFileState& f : standIns_) {
            if (f.opened) datafile::closeUnit(sim.io, f.unit);
            f = output::OutputFileState{};
        }
    }
    std::array<output::OutputFileState, kExtensions.size()> standIns_{};
};

TEST(ExampleRuns, SubRunEndsWithEveryOutputFileOpenWriteTheirBalanceAndFinalHeads) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> edits;
        std::vector<std::string> balanceFiles;  // one report per sub-run, in order
        std::vector<int> openAtSubRunEnd;       // output units in use as each sub-run ends
    };
    const std::vector<Case> cases = {
        // The second sub-run ends with the balance file of the first still open.
        {"one set of files", {}, {"bare.bal", "bare.bal"}, {19, 20}},
        {"files per sub-run",
         {{"sw1fil  = 1", "sw1fil  = 0"}, {"outfil  = 'bare' 'bare'", "outfil  = 'one' 'two'"}},
         {"one.bal", "two.bal"},
         {19, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        copyExample(dir.path(), c.edits);
        EveryFileOpen routines;
        const RunResult result = runIn(dir.path(), routines);
        ASSERT_EQ(result.outcome, kRunCompleted) << result.screen << dir.read("orvan.log");
        // The log, the example's three daily files and the fifteen stand-ins: nearly twice the ten
        // units of 20..29, before the balance report and the final heads take theirs.
        EXPECT_EQ(routines.openAtSubRunEnd, c.openAtSubRunEnd);

        const std::array<const char*, 2> periods = {"Period             :  1/01/2016 until  31/12/2016",
                                                    "Period             :  1/01/2017 until  31/12/2017"};
        for (std::size_t run = 0; run < 2; ++run) {
            const std::string bal = dir.read(c.balanceFiles[run]);
            const auto at = bal.find(periods[run]);
            EXPECT_NE(at, std::string::npos) << c.balanceFiles[run] << ":\n" << bal;
            EXPECT_NE(bal.find("Water balance components (cm)", at), std::string::npos) << bal;
        }
        // The final heads of the last sub-run: 100 compartments in records of ten.
        const std::vector<std::string> heads = lines(dir.read("hfinal.dat"));
        ASSERT_EQ(heads.size(), 10u);
        for (const std::string& record : heads) EXPECT_EQ(record.size(), 110u) << record;
        for (const char* extension : EveryFileOpen::kExtensions) {
            const std::string base = c.balanceFiles[1].substr(0, c.balanceFiles[1].find('.'));
            EXPECT_TRUE(dir.exists(base + extension)) << base + extension;
        }
        EXPECT_EQ(dir.read("orvan.log").find("cannot find free unit number"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvan
