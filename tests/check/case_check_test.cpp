// The check of a case before it runs, on copies of the bundled example with one fault each,
// and as a command of the program.
#include "check/case_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "datafile/run_lock.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using orvan::testing::TempDir;

namespace orvan::check {
namespace {

// Each test copies a bundled example into its own temporary directory, damages the copy where a
// fault is wanted, and compares what checkCase reports with the expected status and texts. The
// report reaches the assertions in two ways: through its fields, and through the text that
// printReport makes of it. The tests also pin what the check leaves on disk, which is its own log
// and no output of a run. One test holds the directory's run lock to see the check refuse, and the
// last goes through the built program and a shell, so that the exit status is covered too.
void copyExample(const TempDir& dir) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
}

// Replaces the first occurrence of `from` in a file of the case.
void edit(const TempDir& dir, const std::string& file, const std::string& from, const std::string& to) {
    // Only the first occurrence changes, so `from` has to be long enough to hit the intended line;
    // several callers include the padding before the equals sign for that. The assertion keeps a
    // changed example from turning a fault into a silent no-op. It returns from this helper only:
    // the calling test goes on with the file unedited, already marked as failed.
    std::string text = dir.read(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    dir.write(file, text);
}

// Goes through the same printReport whose wording the tests pin, and doubles as the message of
// failed assertions. The fixed name "orvan" is the one the in-process checks pass to checkCase.
std::string reportText(const CheckReport& report) {
    std::ostringstream out;
    printReport(out, "orvan", report);
    return out.str();
}

// Counts from 1 and includes comment and blank lines, as an editor does. A result of 0 means that
// no line holds the text, which can't be mistaken for a line number.
int lineOf(const TempDir& dir, const std::string& file, const std::string& text) {
    std::istringstream in(dir.read(file));
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        ++n;
        if (l.find(text) != std::string::npos) return n;
    }
    return 0;
}

TEST(CaseCheck, BundledExamplePassesAndWritesNoOutput) {
    TempDir dir;
    copyExample(dir);
    const CheckReport report = checkCase(dir.path(), "orvan");
    EXPECT_EQ(report.status, kCaseStarts) << reportText(report);
    // Key file, profile, bottom boundary, two soil files and two weather files.
    EXPECT_EQ(report.filesRead, 7);
    // Compares the whole text, not a part of it, so an extra line for an error or an unused name
    // fails here as well.
    EXPECT_EQ(
        reportText(report),
        "check of orvan.kfl: 7 files read, 0 missing, 0 errors, 0 unused names: the case would start\n");
    // Looks at what is left in the directory after the check: neither a file whose name starts
    // with RD$ nor an output of a run may be there.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.rfind("RD$", 0), 0u) << name;
        for (const char* output :
             {"bare.wba", "bare.vap", "bare.inc", "hfinal.dat", "orvan.log", "orvan.oke"})
            EXPECT_NE(name, output);
    }
    EXPECT_TRUE(dir.exists(kCheckLog));
}

TEST(CaseCheck, EveryBundledExamplePasses) {
    int examples = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(ORVAN_SOURCE_DIR) / "examples")) {
        // Entries without a key file of this name are not cases that can be checked under "orvan".
        if (!fs::exists(entry.path() / "orvan.kfl")) continue;
        TempDir dir;
        fs::copy(entry.path(), dir.path(), fs::copy_options::recursive);
        // Reads the directory anew at each call. A set makes the comparison independent of the
        // order in which the iterator gives the entries, which is unspecified.
        const auto files = [&] {
            std::set<std::string> names;
            for (const auto& f : fs::directory_iterator(dir.path()))
                names.insert(f.path().filename().string());
            return names;
        };
        // Has to be taken before checkCase runs; taken later, it would already contain whatever
        // the check wrote and the comparison would prove nothing.
        std::set<std::string> expected = files();
        const CheckReport report = checkCase(dir.path(), "orvan");
        EXPECT_EQ(report.status, kCaseStarts) << entry.path().filename() << "\n" << reportText(report);
        // The check writes its log and nothing else.
        expected.insert(kCheckLog);
        EXPECT_EQ(files(), expected) << entry.path().filename();
        ++examples;
    }
    // Without a lower bound the test would pass with nothing checked if the loop skipped all
    // entries.
    EXPECT_GE(examples, 5);
}

TEST(CaseCheck, FindsEachFaultOfACase) {
    struct Case {
        const char* what;
        // Applied to a fresh copy of the example, so faults don't add up from one case to the
        // next.
        std::function<void(const TempDir&)> fault;
        CheckStatus status;
        std::vector<std::string> expected;  // texts the report holds
    };
    // The faults cover two outcomes: names nobody reads leave the case able to start, while a
    // missing or invalid input makes it fail. A misspelt required keyword gives both messages, and
    // failure wins. For the layers, botcom = 30 90 still rises but ends at 90, where the passing
    // example ends at 100, so it no longer reaches numnod.
    const std::vector<Case> cases = {
        {"a misspelt optional keyword",
         [](const TempDir& d) { d.write("bare.pfd", d.read("bare.pfd") + "swcrak = 1  ! cracks on\n"); },
         kUnusedNamesOnly,
         {"unused: swcrak = 1 in bare.pfd line ", "is not used; did you mean swcrack?",
          "0 errors, 1 unused name: the case would start, with unused names"}},
        {"a keyword in the wrong file",
         [](const TempDir& d) { d.write("free.bbc", d.read("free.bbc") + "gwli = -100.0\n"); },
         kUnusedNamesOnly,
         {"gwli = -100.0 in free.bbc line ", "is not used; did you mean gwli in bare.pfd?"}},
        {"a misspelt required keyword",
         [](const TempDir& d) { edit(d, "bare.pfd", "pondmx    =", "pondmax   ="); },
         kCaseFails,
         {"bare.pfd: pondmx: is not in the file; add the line pondmx = ... (line 4 has pondmax: misspelt?)",
          "unused: pondmax = 0.2 in bare.pfd line 4 is not used; did you mean pondmx?"}},
        {"missing soil and weather files",
         [](const TempDir& d) {
             // Two files go at once to show that the check carries on after the first missing one
             // and counts both.
             fs::remove(d / "subsoil.sol");
             fs::remove(d / "real.017");
         },
         kCaseFails,
         {"missing file: subsoil.sol in ", "missing file: real.017 in ", "2 missing, 0 errors"}},
        {"a value out of range",
         [](const TempDir& d) { edit(d, "bare.pfd", "dtmax     = 0.2", "dtmax     = 5.0"); },
         kCaseFails,
         {"bare.pfd:10: dtmax = 5.0 is outside 0.01 .. 0.5 (largest time step, d); write a value from 0.01 "
          "to 0.5\n"}},
        {"inconsistent layers",
         [](const TempDir& d) { edit(d, "bare.pfd", "botcom    = 30 100", "botcom    = 30 90 "); },
         kCaseFails,
         {"bare.pfd:21: botcom: does not rise strictly to numnod"}},
        {"a bad bottom boundary option",
         [](const TempDir& d) { edit(d, "free.bbc", "swbotb = 7", "swbotb = 0"); },
         kCaseFails,
         {"free.bbc:6: swbotb = 0 is outside 1 .. 9 (kind of bottom boundary)"}},
        {"a missing irrigation file",
         [](const TempDir& d) { edit(d, "orvan.kfl", "irgfil  = ' ' ' '", "irgfil  = 'irr' 'irr'"); },
         kCaseFails,
         {"missing file: irr.irg in ", "1 missing, 0 errors"}},
        {"no key file",
         [](const TempDir& d) { fs::remove(d / "orvan.kfl"); },
         kCaseFails,
         {"missing file: orvan.kfl", "0 files read, 1 missing"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        copyExample(dir);
        c.fault(dir);
        const CheckReport report = checkCase(dir.path(), "orvan");
        const std::string text = reportText(report);
        EXPECT_EQ(report.status, c.status) << c.what << "\n" << text;
        // The texts are looked for independently, so their order in the report is not tested.
        for (const std::string& e : c.expected)
            EXPECT_NE(text.find(e), std::string::npos) << c.what << "\n" << text;
    }
}

TEST(CaseCheck, CropFilesOfTheCalendarAreRead) {
    TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "simple_crop", dir.path(),
             fs::copy_options::recursive);
    const CheckReport good = checkCase(dir.path(), "orvan");
    EXPECT_EQ(good.status, kCaseStarts) << reportText(good);
    // Key file, profile, bottom boundary, two soil files, the calendar, its two crops, one weather year.
    EXPECT_EQ(good.filesRead, 9) << reportText(good);

    // The first "kdif" in the file must be the keyword itself for this to misspell it. The result
    // is one fault seen from two sides: kdif is missing and kdiff is unused.
    edit(dir, "potato.crp", "kdif", "kdiff");
    const CheckReport bad = checkCase(dir.path(), "orvan");
    const std::string text = reportText(bad);
    EXPECT_EQ(bad.status, kCaseFails) << text;
    EXPECT_NE(text.find("potato.crp: kdif: is not in the file"), std::string::npos) << text;
    EXPECT_NE(text.find("unused: kdiff "), std::string::npos) << text;
    EXPECT_NE(text.find("did you mean kdif?"), std::string::npos) << text;
    // The missing kdif must not lead to kdir being reported as unused.
    EXPECT_EQ(text.find("unused: kdir"), std::string::npos) << text;
}

TEST(CaseCheck, IrrigationFilesAreRead) {
    struct Case {
        const char* example;
        const char* file;
        const char* from;
        const char* to;
        const char* expected;
    } cases[] = {
        {"fixed_irrigation", "summer.irg", "depth  =", "depht  =", "summer.irg: depth: is not in the file"},
        {"scheduled_irrigation", "potato.cap",
         "cirrs  =", "cirs   =", "potato.cap: cirrs: is not in the file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / c.example, dir.path(),
                 fs::copy_options::recursive);
        edit(dir, c.file, c.from, c.to);
        const CheckReport report = checkCase(dir.path(), "orvan");
        const std::string text = reportText(report);
        EXPECT_EQ(report.status, kCaseFails) << c.example << "\n" << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        // The misspelt name has to be reported with the file it stands in, besides the error about
        // the missing keyword.
        EXPECT_NE(text.find(std::string(" in ") + c.file + " line "), std::string::npos) << text;
    }
}

TEST(CaseCheck, UnusedKeywordLineNumbersCountCommentLines) {
    TempDir dir;
    copyExample(dir);
    // Puts the new name on a line of its own directly below swhyst. The expected number is then
    // computed from the edited file by lineOf, so the test doesn't depend on how many lines
    // precede it.
    edit(dir, "bare.pfd", "swhyst    = 0", "swhyst    = 0\nswhist = 1");
    const CheckReport report = checkCase(dir.path(), "orvan");
    ASSERT_EQ(report.unused.size(), 1u);
    EXPECT_EQ(report.unused[0], "swhist = 1 in bare.pfd line " +
                                    std::to_string(lineOf(dir, "bare.pfd", "swhist")) +
                                    " is not used; did you mean swhyst?");
}

TEST(CaseCheck, WaitsForARunGoingOnInTheDirectory) {
    TempDir dir;
    copyExample(dir);
    // Stands in for a run by holding the directory's lock from the test itself. checkCase must
    // therefore return with an error while the lock is held; if it blocked until the release
    // below, the test would never end.
    datafile::RunDirectoryLock run;
    ASSERT_EQ(run.acquire(dir.path()), datafile::RunDirectoryLock::Result::Acquired);
    const CheckReport busy = checkCase(dir.path(), "orvan");
    EXPECT_EQ(busy.status, kCaseFails);
    ASSERT_EQ(busy.errors.size(), 1u);
    EXPECT_NE(busy.errors[0].find("a run is going on in it"), std::string::npos);
    // The refusal comes before anything is written, so a run's directory is left without a check
    // log.
    EXPECT_FALSE(dir.exists(kCheckLog));
    // The second check shows that the refusal was due to the lock alone: the same case starts once
    // it is released.
    run.release();
    EXPECT_EQ(checkCase(dir.path(), "orvan").status, kCaseStarts);
}

TEST(CaseCheck, CommandExitStatus) {
    TempDir dir;
    copyExample(dir);
    // Returns the program's exit status, or -1 if it didn't exit normally, for instance when
    // killed by a signal. Each call overwrites check.txt, so a text must be read before the next
    // call.
    const auto run = [&](const std::string& args) {
        const std::string cmd =
            "cd '" + dir.path().string() + "' && '" ORVAN_BINARY "' check " + args + " > check.txt 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run(""), 0) << dir.read("check.txt");
    EXPECT_NE(dir.read("check.txt").find("the case would start"), std::string::npos);
    // Only the key file is copied, so both names share one profile. The misspelt line added next
    // therefore shows up under "other" and gives status 1, for unused names alone.
    fs::copy_file(dir / "orvan.kfl", dir / "other.kfl");
    dir.write("bare.pfd", dir.read("bare.pfd") + "swcrak = 1\n");
    EXPECT_EQ(run("other"), 1) << dir.read("check.txt");
    EXPECT_NE(dir.read("check.txt").find("check of other.kfl:"), std::string::npos);
    // Status 2 covers a case that can't start, here for want of a key file, as well as a wrong
    // command line such as two names where one is accepted.
    EXPECT_EQ(run("nosuch"), 2);
    EXPECT_EQ(run("one two"), 2);
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(dir.read("check.txt").find("Usage: orvan check [-C dir] [--set file:keyword=value]... [name]"),
              std::string::npos);
}

}  // namespace
}  // namespace orvan::check
