// Salinity stress of root water uptake through the whole model: the concentrations come from the
// solute file, through the solute part's initial state, into root water extraction. A crop that
// starts on the first day of the run takes up water in its first time step from the initial
// profile, so a salt concentration chosen to give the stress factor 0.5 in every compartment
// halves that step's uptake exactly; while the rain leaches the salt the uptake recovers.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/model_routines.hpp"
#include "model/simulation.hpp"
#include "core/task.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double kEcPerConcentration = 1.4919999837875366;  // EC of 1 mg/cm3 at saturation
constexpr double kEcmax = 1.7, kEcslop = 12.0;

// Sets a key-file keyword (the record that starts with it) to a value.
void setKey(orvan::testing::TempDir& dir, const std::string& name, const std::string& value) {
    std::string text = dir.read("orvan.kfl");
    const auto at = text.find("\n" + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    text.replace(at + 1, text.find('\n', at + 1) - at - 1, name + " = " + value);
    dir.write("orvan.kfl", text);
}

// The simple-crop example with one crop from 1 January to 30 September: full soil cover,
// crop factor 1, no wet stress, the salinity threshold kEcmax and slope kEcslop.
void crop(orvan::testing::TempDir& dir) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "simple_crop", dir.path(),
             fs::copy_options::recursive);
    dir.write("field.cal",
              "crpfil = 1*'full'\nType = 1*1\ncapfil = 1*' '\nd1_cal = 1*1\nm1_cal = 1*1\n"
              "d2_cal = 1*30\nm2_cal = 1*9\nd3_cal = 1*30\nm3_cal = 1*9\n");
    dir.write("full.crp",
              "idev = 1\nlcc = 366\nkdif = 1.0\nkdir = 0.75\nswgc = 2\ngctb = 0.0 1.0 2.0 1.0\nswcf = 1\n"
              "cftb = 0.0 1.0 2.0 1.0\nrdtb = 0.0 30.0 2.0 30.0\nkytb = 0.0 1.0\nhlim1 = 100.0\n"
              "hlim2u = 100.0\nhlim2l = 100.0\nhlim3h = -1000.0\nhlim3l = -1000.0\nhlim4 = -16000.0\n"
              "rsc = 70.0\nadcrh = 0.5\nadcrl = 0.1\necmax = 1.7\necslop = 12.0\ncofab = 0.0\n"
              "rdctb = 0.0 1.0 1.0 0.0\n");
    setKey(dir, "outdat", "30-sep-2016 31-dec-2016");
}

// A solute file of a salt that neither adsorbs nor decays nor enters the roots, with the given
// initial concentration per compartment and none in the rain.
void saltFile(orvan::testing::TempDir& dir, const std::vector<double>& cmli) {
    std::string text = "cpre = 0.0\ncmli =";
    for (std::size_t i = 1; i < cmli.size(); ++i) {
        char value[32];
        std::snprintf(value, sizeof value, " %.12g", cmli[i]);
        text += value;
        if (i % 5 == 0) text += "\n";
    }
    text += "\nddif = 0.0\nldis = 5.0\ntscf = 0.0\nswsp = 0\nswdc = 0\nswpref = 0\nswbr = 0\ncdrain = 0.0\n";
    dir.write("crop.slt", text);
}

// The model's routines, keeping the water contents before the first soil time step and the
// root water extraction of that step.
struct FirstStep : orvan::OrvanRoutines {
    std::vector<double> theta, qroot;
    double qrosum = -1.0;
    void SOIL(int task, orvan::Simulation& sim) override {
        const bool first = task == orvan::kRates && qrosum < 0.0;
        if (first) theta = sim.soil.water.THETA;
        OrvanRoutines::SOIL(task, sim);
        if (first) {
            qroot = sim.soil.water.QROOT;
            qrosum = sim.soil.water.QROSUM;
        }
    }
};

struct CaseRun {
    FirstStep routines;
    orvan::RunOutcome outcome = orvan::kRunStopped;
    std::string wba;
    int numnod = 0;
    std::vector<double> layerThsat;  // saturated water content of each compartment's layer

    void run(const orvan::testing::TempDir& dir) {
        std::istringstream in;
        std::ostringstream screen;
        orvan::Simulation sim(dir.path(), in, screen);
        outcome = orvan::ORVAN(sim, routines, "orvan");
        const orvan::soil::SoilProfile& p = sim.soil.profile;
        numnod = p.numnod;
        layerThsat.assign(static_cast<std::size_t>(numnod) + 1, 0.0);
        for (int i = 1; i <= numnod; ++i) layerThsat[static_cast<std::size_t>(i)] = p.layerOf(i).THSAT;
        wba = dir.read("field.wba");
    }
};

// Actual transpiration (cm) of the .wba line of a date.
double transpirationOn(const std::string& wba, const std::string& date) {
    std::istringstream in(wba);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(date, 0) != 0) continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        return std::stod(w.at(8));
    }
    ADD_FAILURE() << "no line for " << date;
    return 0.0;
}

}  // namespace

TEST(SalinityCase, SaltOfTheSoluteFileHalvesRootUptake) {
    orvan::testing::TempDir freshDir;
    crop(freshDir);
    CaseRun fresh;
    fresh.run(freshDir);
    ASSERT_EQ(fresh.outcome, orvan::kRunCompleted) << freshDir.read("orvan.log");
    ASSERT_GT(fresh.routines.qrosum, 0.0);

    // The concentration of each compartment whose electrical conductivity EC = 1.492 c theta/thsat
    // lies 50/ecslop above ecmax: the stress factor (100 - (EC - ecmax) ecslop)/100 is then 0.5.
    const double ec = kEcmax + 50.0 / kEcslop;
    std::vector<double> cmli(static_cast<std::size_t>(fresh.numnod) + 1, 0.0);
    for (int i = 1; i <= fresh.numnod; ++i) {
        const auto k = static_cast<std::size_t>(i);
        cmli[k] = ec / (kEcPerConcentration * fresh.routines.theta[k] / fresh.layerThsat[k]);
    }
    orvan::testing::TempDir saltyDir;
    crop(saltyDir);
    setKey(saltyDir, "swsolu", "1");
    saltFile(saltyDir, cmli);
    CaseRun salty;
    salty.run(saltyDir);
    ASSERT_EQ(salty.outcome, orvan::kRunCompleted) << saltyDir.read("orvan.log");

    EXPECT_NEAR(salty.routines.qrosum, 0.5 * fresh.routines.qrosum, 1e-9 * fresh.routines.qrosum);
    for (int i = 1; i <= fresh.numnod; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_NEAR(salty.routines.qroot[k], 0.5 * fresh.routines.qroot[k], 1e-12) << "compartment " << i;
    }
    // In January the rain leaches the salt from the root zone, so the month's transpiration stays
    // below the fresh soil's, by less than half (1.51 against 1.80 cm when written).
    const double fresh30 = transpirationOn(fresh.wba, " 30/01/2016");
    const double salty30 = transpirationOn(salty.wba, " 30/01/2016");
    EXPECT_GT(fresh30, 0.0);
    EXPECT_LT(salty30, 0.95 * fresh30);
    EXPECT_GT(salty30, 0.5 * fresh30);
}
