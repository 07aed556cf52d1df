// Whole cases with faulty input, each a small change of the bundled example, run through the
// program as a user runs it: every one stops with its message, or ends through the error
// registry, and leaves neither a success marker, nor scratch files, nor the lock of the run
// directory behind. Also the batch use of the program: no wait for a console without a
// terminal, and one run at a time in a directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datafile/run_lock.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A change of one file of the case: `from` replaced by `to` (the whole file when `from` is empty).
struct Edit {
    std::string file, from, to;
};

// The bundled example in a fresh directory, with edits.
struct Case {
    orvan::testing::TempDir dir;

    explicit Case(const std::vector<Edit>& edits) {
        fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(),
                 fs::copy_options::recursive);
        for (const Edit& e : edits) {
            if (e.from.empty()) {
                dir.write(e.file, e.to);
                continue;
            }
            std::string text = dir.read(e.file);
            const auto at = text.find(e.from);
            if (at == std::string::npos) {
                ADD_FAILURE() << e.file << " has no " << e.from;
                continue;
            }
            text.replace(at, e.from.size(), e.to);
            dir.write(e.file, text);
        }
    }

    int run() const {
        const std::string cmd =
            "cd '" + dir.path().string() + "' && '" ORVAN_BINARY "' < /dev/null > screen.txt 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Names of the data-file reader's scratch files left in the directory.
    std::vector<std::string> scratchFiles() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("rd$", 0) == 0 || name.rfind("RD$", 0) == 0) left.push_back(name);
        }
        return left;
    }
};

// The key-file lists of sub-runs with `n` entries each.
std::vector<Edit> subRunLists(int n) {
    const std::string r = std::to_string(n) + "*";
    return {{"orvan.kfl", "irgfil  = ' ' ' '", "irgfil  = " + r + "' '"},
            {"orvan.kfl", "calfil  = ' ' ' '", "calfil  = " + r + "' '"},
            {"orvan.kfl", "drfil   = ' ' ' '", "drfil   = " + r + "' '"},
            {"orvan.kfl", "bbcfil  = 'free' 'free'", "bbcfil  = " + r + "'free'"},
            {"orvan.kfl", "outfil  = 'bare' 'bare'", "outfil  = " + r + "'bare'"}};
}

std::vector<Edit> withSubDayRain(const std::string& records) {
    return {{"orvan.kfl", "swrai   = 0", "swrai   = 1"}, {"realr.016", "", records}};
}

const Edit kPenmanMonteith{"orvan.kfl", "swetr   = 1", "swetr   = 0"};

TEST(BadInput, EachCaseStopsWithItsMessageAndLeavesNothingBehind) {
    struct Expected {
        const char* label;
        std::vector<Edit> edits;
        int status;
        std::string message;  // a line of the log
    };
    const Expected cases[] = {
        {"a sub-day record of day 2147483647",
         withSubDayRain("S 2 1 2016 12 0 3.3\nS 2147483647 1 2016 6 0 1.0\n"), 2,
         "METEO - date 2147483647/1/2016 does not exist in sub-day rainfall file realR.016 at line 2"},
        {"a negative first sub-day amount", withSubDayRain("S 2 1 2016 6 0 -1.0\nS 2 1 2016 12 0 3.3\n"), 2,
         "METEO - negative cumulative rainfall in sub-day rainfall file realR.016 at line 1"},
        {"sub-day rain above the day's rain", withSubDayRain("S 2 1 2016 6 0 1.0\nS 2 1 2016 12 0 5.0\n"), 2,
         "METEO - the rainfall of 2/1/2016 in sub-day rainfall file realR.016 (5 mm) differs from the "
         "rainfall in meteo file real.016 (3.3 mm)"},
        {"sub-run lists of two lengths", {{"orvan.kfl", "calfil  = ' ' ' '", "calfil  = 3*' '"}}, 2,
         " fatal error in key-file orvan.kfl: irgfil gives 2 values, calfil 3; a list of files per sub-run "
         "gives one value for every sub-run or one value for all"},
        {"three sub-runs for two agricultural years", subRunLists(3), 2,
         " fatal error in key-file orvan.kfl: irgfil gives 3 sub-runs"},
        {"residual equal to saturated water content",
         {{"topsoil.sol", "cofgen2 = 0.40", "cofgen2 = 0.02"}},
         2,
         ": cofgen1 (residual water content) should be smaller than cofgen2 (saturated water content)"},
        {"bottom option 9 without groundwater in the profile",
         {{"free.bbc", "",
           "swbotb = 9\nshape_9 = 0.8\nhdrain_9 = -100.0\ndate_bb9a = 1-jan-2016 31-dec-2017\n"
           "HeadAqAve = -200.0 -200.0\nrecires = 0.01\ndate_bb9b = 1-jan-2016 31-dec-2017\nQbot = 0.0 0.0\n"},
          {"bare.pfd", "gwli      = -250.0", "gwli      = -350.0"}},
         1,
         "9999 CalcGWL      Groundwater table below lower boundary"},
        {"tmin above tmax under Penman-Monteith",
         {kPenmanMonteith, {"real.016", "1760.0    5.2    8.2", "1760.0    9.2    8.2"}},
         2,
         "METEO - tmin above tmax in meteo file real.016 on 3/1/2016: tmin 9.2, tmax 8.2"},
        {"dtmin above dtmax",
         {{"bare.pfd", "dtmin     = 1.0e-5", "dtmin     = 0.1"},
          {"bare.pfd", "dtmax     = 0.2", "dtmax     = 0.05"}},
         2,
         ": dtmin should not be larger than dtmax"},
        {"sand, silt and clay far from 1",
         {{"bare.pfd", "psand     = 0.80 0.65", "psand     = 1.00 0.65"}},
         2,
         ": psand + psilt + pclay of layer 1 is 1.200, not 1"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.label);
        Case run(c.edits);
        EXPECT_EQ(run.run(), c.status) << run.dir.read("screen.txt");
        EXPECT_NE(run.dir.read("orvan.log").find(c.message), std::string::npos) << run.dir.read("orvan.log");
        EXPECT_FALSE(run.dir.exists("orvan.oke"));
        EXPECT_EQ(run.scratchFiles(), std::vector<std::string>{});
        EXPECT_FALSE(run.dir.exists(orvan::datafile::kRunLockFile));
    }
}

TEST(BadInput, SlightlyOffTextureOnlyWarnsAndTheRunEnds) {
    Case run({{"bare.pfd", "psand     = 0.80 0.65", "psand     = 0.85 0.65"}});
    EXPECT_EQ(run.run(), 0) << run.dir.read("screen.txt");
    EXPECT_NE(run.dir.read("orvan.log")
                  .find(" WARNING from RDPFD: psand + psilt + pclay of layer 1 is 1.050, not 1"),
              std::string::npos);
}

// With scaling every realisation writes its own files, named without blanks.
TEST(BadInput, ScaledRealisationsWriteFilesWithoutLeadingBlanks) {
    std::vector<Edit> edits = subRunLists(1);
    edits.push_back({"orvan.kfl", "esrun   = 31-dec-2017", "esrun   = 31-jan-2016"});
    edits.push_back({"orvan.kfl", "sw1fil  = 1", "sw1fil  = 0"});
    edits.push_back({"bare.pfd", "swscal    = 0", "swscal = 1\nnscale = 2\nisclay = 1\nfscale = 1.0 1.1"});
    Case run(edits);
    ASSERT_EQ(run.run(), 0) << run.dir.read("screen.txt");
    for (const char* name : {"bare1.wba", "bare2.wba", "bare1.bal", "bare2.bal"})
        EXPECT_TRUE(run.dir.exists(name)) << name;
    for (const auto& entry : fs::directory_iterator(run.dir.path()))
        EXPECT_NE(entry.path().filename().string().front(), ' ') << entry.path();
}

// A library caller that runs a case in its own process gets the same clean-up at a stop, and
// the directory is free for the next run.
TEST(BadInput, ALibraryRunThatStopsCleansUpAndFreesTheDirectory) {
    Case run({{"topsoil.sol", "cofgen2 = 0.40", "cofgen2 = 0.02"}});
    {
        std::istringstream in;
        std::ostringstream screen;
        orvan::Simulation sim(run.dir.path(), in, screen);
        orvan::OrvanRoutines routines;
        EXPECT_THROW(orvan::ORVAN(sim, routines, "orvan"), orvan::Stop);
        EXPECT_EQ(run.scratchFiles(), std::vector<std::string>{});
        EXPECT_FALSE(sim.io.runLock.held());
    }
    fs::copy_file(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil" / "topsoil.sol",
                  run.dir / "topsoil.sol", fs::copy_options::overwrite_existing);
    std::istringstream in;
    std::ostringstream screen;
    orvan::Simulation sim(run.dir.path(), in, screen);
    orvan::OrvanRoutines routines;
    EXPECT_EQ(orvan::ORVAN(sim, routines, "orvan"), orvan::kRunCompleted);
}

// A second run in a directory where a run is active stops at once and touches none of the
// files of the active run.
TEST(BadInput, ASecondRunInABusyDirectoryStopsWithoutTouchingItsFiles) {
    Case run({});
    run.dir.write("orvan.log", "log of the active run\n");
    run.dir.write("orvan.oke", "marker of an earlier run\n");
    orvan::datafile::RunDirectoryLock active;
    ASSERT_EQ(active.acquire(run.dir.path()), orvan::datafile::RunDirectoryLock::Result::Acquired);
    EXPECT_EQ(run.run(), 2);
    EXPECT_NE(run.dir.read("screen.txt").find(" ERROR: another ORVAN run is active in directory "),
              std::string::npos)
        << run.dir.read("screen.txt");
    EXPECT_EQ(run.dir.read("orvan.log"), "log of the active run\n");
    EXPECT_EQ(run.dir.read("orvan.oke"), "marker of an earlier run\n");
    EXPECT_FALSE(run.dir.exists("bare.wba"));
    active.release();
    EXPECT_EQ(run.run(), 0) << run.dir.read("screen.txt");
}

// A stop before the log is open asks for <Enter> on a terminal only: with standard input an
// open pipe that never delivers a line, the program ends at once with the same message.
TEST(BadInput, AStopWithoutTerminalDoesNotWaitForTheConsole) {
    Case run({});
    fs::create_directory(run.dir / "orvan.log");  // the log cannot be created
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string screenFile = (run.dir / "screen.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, screenFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, run.dir.path().c_str());
    pid_t pid = 0;
    char program[] = ORVAN_BINARY;
    char* argv[] = {program, nullptr};
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 600 && !ended; ++waited) {
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    ::close(pipeEnds[1]);
    ASSERT_TRUE(ended) << "the program waited for the console";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(run.dir.read("screen.txt").find(" Fatal execution error, press <Enter>"), std::string::npos)
        << run.dir.read("screen.txt");
}

}  // namespace
