// A case run in a directory of its own, in this process: the files it created, and the report
// of a run that does not complete as the log holds it.
#include "batch/case_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch_support.hpp"
#include "run/routines.hpp"
#include "support/temp_dir.hpp"

namespace orvan::batch {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Lists the directory before and after the run. The names that are new must equal the names in the
// report, so a created file left out of the report fails the test, and so does a reported file
// that is not there.
TEST(CaseRunInDirectory, ListsTheFilesItCreatedInOrder) {
    TempDir dir;
    testing::exampleCase(dir.path(), testing::shortPeriod());
    std::set<std::string> inputs;
    // Taken after exampleCase has rewritten the key file and before the run starts, so the copied
    // example's own files do not count as created.
    for (const auto& e : fs::directory_iterator(dir.path())) inputs.insert(e.path().filename().string());
    std::istringstream console;
    std::ostringstream screen;
    CaseReport report;
    ASSERT_EQ(runCase(dir.path(), "orvan", report, console, screen), kRunCompleted) << screen.str();
    std::set<std::string> created;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (!inputs.contains(e.path().filename().string())) created.insert(e.path().filename().string());
    std::set<std::string> listed;
    for (const fs::path& p : report.files) {
        // The comparison below uses bare file names, so a file of the same name in another
        // directory would pass unnoticed without this check.
        EXPECT_EQ(p.parent_path(), dir.path());
        listed.insert(p.filename().string());
    }
    EXPECT_EQ(listed, created);
    // The set has dropped repeated names; a list of three paths with one name twice would give 2
    // against 3 here.
    EXPECT_EQ(listed.size(), report.files.size()) << "a file listed twice";
    // Fatal on failure, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(report.files.empty());
    EXPECT_EQ(report.files.front().filename(), "orvan.log");
    EXPECT_EQ(report.files.back().filename(), "orvan.oke");
    EXPECT_TRUE(report.messages.empty());
    EXPECT_NE(screen.str().find("simulation successfully terminated"), std::string::npos);
}

// A run that must stop. `settings` are laid over the short period, and `message` is compared as a
// prefix, so it can end before text that changes from run to run, such as the temporary directory
// after "looked for none.016 in ".
struct StopCase {
    const char* name;
    std::map<std::string, std::string> settings;
    int status;
    std::string message;
    std::vector<std::string> report;  // lines the messages hold, in this order
};

class CaseRunReport : public ::testing::TestWithParam<StopCase> {};

TEST_P(CaseRunReport, HoldsTheLinesOfTheLog) {
    const StopCase& c = GetParam();
    TempDir dir;
    std::map<std::string, std::string> settings = testing::shortPeriod();
    // Assignment by key lets a case override a setting of the short period as well as add one.
    // Every key must occur in the example's key file, since exampleCase counts the replacements.
    for (const auto& [k, v] : c.settings) settings[k] = v;
    testing::exampleCase(dir.path(), settings);
    std::istringstream console;
    std::ostringstream screen;
    CaseReport report;
    EXPECT_EQ(runCase(dir.path(), "orvan", report, console, screen), c.status);
    EXPECT_TRUE(report.message.starts_with(c.message)) << report.message;
    auto at = report.messages.begin();
    for (const std::string& line : c.report) {
        // The search goes on from the line last found, so the expected lines must appear in the
        // given order while other lines may stand between them.
        at = std::find_if(at, report.messages.end(),
                          [&](const std::string& m) { return m.starts_with(line); });
        ASSERT_NE(at, report.messages.end()) << line << "\n" << testing::readText(dir / "orvan.log");
    }
    // A stopped run must still list its log among the files it created.
    EXPECT_TRUE(std::find(report.files.begin(), report.files.end(), dir / "orvan.log") != report.files.end());
}

// exampleCase replaces lines in place, so the 21 and 29 in the messages are the line numbers of
// fmay and lat in the bundled key file. A line added above them there changes these texts. In the
// second case the base name 'none' and the year 2016 give the file name none.016.
INSTANTIATE_TEST_SUITE_P(
    Stops, CaseRunReport,
    ::testing::Values(StopCase{"real_for_an_integer",
                               {{"fmay", "1.0"}},
                               kRunStopped,
                               "orvan.kfl:21: fmay: holds a real number, a whole number is needed; write a whole "
                               "number, without a decimal point",
                               {"Routine RDDATA, called by RDSINR, attempts to read", "into INTEGER variable FMAY",
                                "ERROR in RDDATA: On data file this variable is REAL",
                                "Write a whole number without a decimal point, for instance fmay = 1",
                                "Fatal execution error in RDDATA"}},
                      StopCase{"missing_weather_file",
                               {{"metfil", "'none'"}},
                               kRunStopped,
                               "none.016: missing weather file of 2016: looked for none.016 in ",
                               {"none.016: missing weather file of 2016"}},
                      StopCase{"range",
                               {{"lat", "99.0"}},
                               kRunStopped,
                               "orvan.kfl:29: lat = 99.0 is outside -60 .. 60",
                               {"ERROR in RDSDOR: Range error of identifier 'lat',",
                                "ERROR in RDSDOR: orvan.kfl:29: lat = 99.0 is outside"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvan::batch
