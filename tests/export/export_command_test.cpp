// `orvan export` as a user runs it after a run: the forms chosen, the output directory, a run
// without some files, and the exit status.
#include "export/export_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "datafile/run_lock.hpp"
#include "export_test_support.hpp"
#include "core/stop.hpp"

namespace fs = std::filesystem;

namespace orvan::testing {
namespace {

TEST(ExportCommand, FormsDirectoriesAndExitStatus) {
    TempDir dir;
    runExample(dir, "bare_soil");
    EXPECT_EQ(runProgram(dir.path(), "export --csv --out csv"), 0) << dir.read("screen.txt");
    EXPECT_NE(dir.read("screen.txt").find("bare.wba -> csv/bare_wba.csv (75 rows)"), std::string::npos)
        << dir.read("screen.txt");
    for (const char* f : {"csv/bare_wba.csv", "csv/bare_inc.csv", "csv/bare_vap.csv", "csv/bare_bal.csv"})
        EXPECT_TRUE(dir.exists(f)) << f;
    EXPECT_FALSE(dir.exists("csv/orvan.nc"));

    // Without a form both are written, next to the case; a file the run did not write is not exported.
    fs::remove(dir / "bare.inc");
    EXPECT_EQ(runProgram(dir.path(), "export"), 0) << dir.read("screen.txt");
    EXPECT_TRUE(dir.exists("bare_wba.csv"));
    EXPECT_FALSE(dir.exists("bare_inc.csv"));
    EXPECT_TRUE(dir.exists("orvan.nc"));
    EXPECT_FALSE(dir.exists("orvan_export.log"));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string().rfind("RD$", 0), 0u) << entry.path();

    // A key file newer than the outputs is not the one they came from.
    fs::copy_file(dir / "orvan.kfl", dir / "other.kfl");
    EXPECT_EQ(runProgram(dir.path(), "export --netcdf other"), 2);
    EXPECT_NE(dir.read("screen.txt").find("the outputs are from an earlier or unfinished run"), std::string::npos);
    EXPECT_FALSE(dir.exists("other.nc"));
    EXPECT_EQ(runProgram(dir.path(), "export --netcdf --force other"), 0) << dir.read("screen.txt");
    EXPECT_TRUE(dir.exists("other.nc"));

    EXPECT_EQ(runProgram(dir.path(), "export nosuch"), 2);
    EXPECT_NE(dir.read("screen.txt").find("orvan export: no key file nosuch.kfl"), std::string::npos);
    EXPECT_EQ(runProgram(dir.path(), "export --help"), 0);
    EXPECT_NE(dir.read("screen.txt").find("Usage: orvan export"), std::string::npos);
    EXPECT_EQ(runProgram(dir.path(), "export --bogus"), 2);
    EXPECT_NE(dir.read("screen.txt").find("Usage: orvan export"), std::string::npos);
}

TEST(ExportCommand, WaitsForARunGoingOnInTheDirectory) {
    TempDir dir;
    runExample(dir, "bare_soil");
    datafile::RunDirectoryLock run;
    ASSERT_EQ(run.acquire(dir.path()), datafile::RunDirectoryLock::Result::Acquired);
    std::ostringstream told;
    // While the lock is held the export ends in Stop, and it must do so before it creates its
    // output directory.
    EXPECT_THROW(exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told), Stop);
    EXPECT_FALSE(dir.exists("out"));
    run.release();
    // The same call now succeeds, so the lock alone had stopped it.
    EXPECT_EQ(exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told).filesRead, 4);
}

TEST(ExportCommand, CaseThatHasNotRunHasNothingToExport) {
    TempDir dir;
    // Copies the inputs without the run that runExample would add.
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir.path(), fs::copy_options::recursive);
    EXPECT_EQ(runProgram(dir.path(), "export"), 1);
    EXPECT_NE(dir.read("screen.txt").find("no output files"), std::string::npos);
}

}  // namespace
}  // namespace orvan::testing
