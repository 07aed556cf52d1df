// A simple crop through the whole model with the real weather of 2016: the bundled example,
// a crop on a soil held wet by a shallow groundwater level, the same crop on a freely draining
// soil, and the crop file of a crop still growing when its sub-run ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/units.hpp"
#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

int runOrvan(const fs::path& dir) {
    std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// The line of a daily file that starts with the given date (" d/mm/yyyy"), split in words.
std::vector<std::string> dayLine(const std::string& text, const std::string& date) {
    for (const std::string& line : lines(text))
        if (line.rfind(date, 0) == 0) return words(line);
    ADD_FAILURE() << "no line for " << date;
    return {};
}

void replaceLine(orvan::testing::TempDir& dir, const std::string& file, const std::string& start,
                 const std::string& with) {
    std::string text = dir.read(file);
    const auto at = text.find(start);
    ASSERT_NE(at, std::string::npos) << start;
    text.replace(at, text.find('\n', at) - at, with);
    dir.write(file, text);
}

// The example folder with one crop from 1 May to 30 September: full soil cover, crop factor 1,
// no interception, no wet stress, and an output day on 30 September.
void fullCoverCrop(orvan::testing::TempDir& dir) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "simple_crop", dir.path(),
             fs::copy_options::recursive);
    dir.write("field.cal",
              "crpfil = 1*'full'\nType = 1*1\ncapfil = 1*' '\nd1_cal = 1*1\nm1_cal = 1*5\n"
              "d2_cal = 1*30\nm2_cal = 1*9\nd3_cal = 1*30\nm3_cal = 1*9\n");
    dir.write("full.crp",
              "idev = 1\nlcc = 366\nkdif = 1.0\nkdir = 0.75\nswgc = 2\ngctb = 0.0 1.0 2.0 1.0\nswcf = 1\n"
              "cftb = 0.0 1.0 2.0 1.0\nrdtb = 0.0 30.0 2.0 30.0\nkytb = 0.0 1.0\nhlim1 = 100.0\n"
              "hlim2u = 100.0\nhlim2l = 100.0\nhlim3h = -1000.0\nhlim3l = -1000.0\nhlim4 = -16000.0\n"
              "rsc = 70.0\nadcrh = 0.5\nadcrl = 0.1\necmax = 1.7\necslop = 12.0\ncofab = 0.0\n"
              "rdctb = 0.0 1.0 1.0 0.0\n");
    replaceLine(dir, "orvan.kfl", "outdat  =", "outdat  = 30-apr-2016 30-sep-2016 31-dec-2016");
}

// Sum of the reference evapotranspiration (cm) of May to September in the weather file.
double referenceEvapotranspirationMayToSeptember(const orvan::testing::TempDir& dir) {
    double mm = 0.0;
    for (const std::string& line : lines(dir.read("real.016"))) {
        const std::vector<std::string> w = words(line);
        if (w.size() != 11 || w[0] != "'DeBilt'") continue;
        const int month = std::stoi(w[2]);
        if (month >= 5 && month <= 9) mm += std::stod(w[10]);
    }
    return mm / 10.0;
}

// Columns of the water balance file: date, day, rain gross and net, irrigation gross and net,
// runoff, potential and actual transpiration, ...
constexpr int kTpot = 7, kTact = 8;

}  // namespace

TEST(SimpleCropCase, BundledExampleGrowsTwoCrops) {
    orvan::testing::TempDir dir;
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "simple_crop", dir.path(),
             fs::copy_options::recursive);
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    const std::vector<std::string> potato = lines(dir.read("field.cr1"));
    const std::vector<std::string> rye = lines(dir.read("field.cr2"));
    ASSERT_GT(potato.size(), 4u);
    ASSERT_GT(rye.size(), 4u);
    EXPECT_EQ(potato[0], "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT  RELY*");
    EXPECT_EQ(rye[0], potato[0]);
    // The potato matures after its 140 days (17 September); the rye grows to its end date.
    EXPECT_EQ(potato.back().substr(0, 24), " 17/09/2016 261 140 2.00");
    EXPECT_EQ(rye.back().substr(0, 19), " 31/12/2016 366  83");
    EXPECT_EQ(dir.read("orvan.log").find("WARNING"), std::string::npos);
}

TEST(SimpleCropCase, WetSoilTranspiresItsPotential) {
    orvan::testing::TempDir dir;
    fullCoverCrop(dir);
    dir.write("wet.bbc", "swbotb = 1\ndd_bbc1 = 1 31\nmm_bbc1 = 1 12\ngwlevel = -50.0 -50.0\n");
    replaceLine(dir, "orvan.kfl", "bbcfil  =", "bbcfil  = 1*'wet'");
    replaceLine(dir, "crop.pfd", "gwli      =", "gwli      = -50.0");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");

    const std::vector<std::string> season = dayLine(dir.read("field.wba"), " 30/09/2016");
    ASSERT_GT(season.size(), static_cast<std::size_t>(kTact));
    EXPECT_EQ(season[kTpot], "48.06");
    EXPECT_NEAR(std::stod(season[kTpot]), referenceEvapotranspirationMayToSeptember(dir), 0.005);
    EXPECT_EQ(season[kTact], season[kTpot]);
    const std::vector<std::string> last = words(lines(dir.read("field.cr1")).back());
    ASSERT_EQ(last.size(), 9u);
    EXPECT_EQ(last[0], "30/09/2016");
    EXPECT_EQ(last[7], "1.00");  // CRT
    EXPECT_EQ(last[8], "1.00");  // RELY
}

TEST(SimpleCropCase, FreelyDrainingSoilTranspiresLessAndReportsTheRatio) {
    orvan::testing::TempDir dir;
    fullCoverCrop(dir);
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");

    const std::string wba = dir.read("field.wba");
    const std::vector<std::string> season = dayLine(wba, " 30/09/2016");
    ASSERT_GT(season.size(), static_cast<std::size_t>(kTact));
    const double tpot = std::stod(season[kTpot]), tact = std::stod(season[kTact]);
    EXPECT_EQ(season[kTpot], "48.06");
    EXPECT_LT(tact, tpot - 1.0);
    const std::vector<std::string> last = words(lines(dir.read("field.cr1")).back());
    ASSERT_EQ(last.size(), 9u);
    EXPECT_EQ(last[0], "30/09/2016");
    EXPECT_NEAR(std::stod(last[7]), tact / tpot, 0.006);  // CRT
    EXPECT_LT(std::stod(last[8]), 1.0);                   // RELY
    // After the harvest the bare soil takes up nothing.
    EXPECT_EQ(dayLine(wba, " 31/12/2016")[kTact], season[kTact]);
}

TEST(SimpleCropCase, CropStillGrowingAtTheEndOfItsSubRunClosesItsFile) {
    // The run ends on 31 July, the crop would grow until 30 September; with output files per
    // sub-run its file is closed with the sub-run.
    struct Watch : orvan::OrvanRoutines {
        bool openAfterSubRun = true;
        void SOIL(int task, orvan::Simulation& sim) override {
            OrvanRoutines::SOIL(task, sim);
            if (task == orvan::kFinish)
                openAfterSubRun =
                    sim.crop.output.opened || orvan::datafile::unitOpen(sim.io, sim.crop.output.unit);
        }
    };
    orvan::testing::TempDir dir;
    fullCoverCrop(dir);
    replaceLine(dir, "orvan.kfl", "esrun   =", "esrun   = 31-jul-2016");
    replaceLine(dir, "orvan.kfl", "outdat  =", "outdat  = 30-apr-2016 31-jul-2016");
    std::istringstream in;
    std::ostringstream screen;
    orvan::Simulation sim(dir.path(), in, screen);
    Watch routines;
    EXPECT_EQ(orvan::ORVAN(sim, routines, "orvan"), orvan::kRunCompleted) << screen.str();
    EXPECT_FALSE(routines.openAfterSubRun);
    EXPECT_EQ(words(lines(dir.read("field.cr1")).back())[0], "31/07/2016");
}
