// A detailed crop through the whole model with real weather: the bundled potato of 2016, the
// same potato on a wet soil in 2016 and 2017 (development and maturity checked against the
// weather file, actual equal to potential, the season's use of light), and a stop of the crop
// through the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_case.hpp"

using orvan::testing::copyExample;
using orvan::testing::replaceLine;
using orvan::testing::runOrvan;
using orvan::testing::textLines;

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A data line of the detailed crop's file in its fixed columns.
struct CropLine {
    std::string date;
    int daycrop = 0;
    double dvs = 0, lai = 0;
    std::string cpwdm, cwdm, cpwso, cwso;
};

std::vector<CropLine> cropLines(const std::string& text) {
    std::vector<CropLine> out;
    for (const std::string& line : textLines(text)) {
        if (line.starts_with("*") || line.size() < 73) continue;
        CropLine c;
        c.date = words(line.substr(0, 11))[0];
        c.daycrop = std::stoi(line.substr(15, 4));
        c.dvs = std::stod(line.substr(19, 5));
        c.lai = std::stod(line.substr(24, 5));
        c.cpwdm = line.substr(49, 6);
        c.cwdm = line.substr(55, 6);
        c.cpwso = line.substr(61, 6);
        c.cwso = line.substr(67, 6);
        out.push_back(c);
    }
    return out;
}

// The days of the weather file by date (d/mm/yyyy as the crop file writes it): radiation
// (kJ/m2/d), tmin and tmax (degrees C).
struct WeatherDay {
    double rad, tmin, tmax;
};
std::map<std::string, WeatherDay> weatherDays(const orvan::testing::TempDir& dir, const std::string& file) {
    std::map<std::string, WeatherDay> out;
    for (const std::string& line : textLines(dir.read(file))) {
        const std::vector<std::string> w = words(line);
        if (w.size() != 11 || w[0] != "'DeBilt'") continue;
        const int month = std::stoi(w[2]);
        const std::string date = w[1] + "/" + (month < 10 ? "0" : "") + w[2] + "/" + w[3];
        out[date] = {std::stod(w[4]), std::stod(w[5]), std::stod(w[6])};
    }
    return out;
}

// The daily increase of the temperature sum of the example's potato (its dtsmtb: 0 up to 2
// degrees C, then one degree-day per degree).
double temperatureSumIncrease(double tmean) {
    if (tmean <= 2.0) return 0.0;
    if (tmean <= 13.0) return tmean - 2.0;
    return 11.0 + (tmean - 13.0);
}

}  // namespace

TEST(DetailedCropCase, BundledExampleGrowsAPotato) {
    orvan::testing::TempDir dir;
    copyExample(dir, "detailed_crop");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    const std::vector<std::string> all = textLines(dir.read("field.cr1"));
    ASSERT_GT(all.size(), 5u);
    EXPECT_EQ(all[0], "*DATE       DAY ID DVS  LAI  CF/H  RD  CRT0 CRT1 CPWDM CWDM  CPWSO CWSO *");
    const std::vector<CropLine> crop = cropLines(dir.read("field.cr1"));
    ASSERT_FALSE(crop.empty());
    // The potato matures (DVS 2) before its latest harvest date, with tubers.
    EXPECT_GE(crop.back().dvs, 2.0);
    EXPECT_LT(crop.back().daycrop, 153);
    EXPECT_GT(std::stoi(crop.back().cwso), 5000);
    EXPECT_EQ(dir.read("orvan.log").find("WARNING"), std::string::npos);
}

TEST(DetailedCropCase, WetSoilGrowsThePotentialCrop) {
    // 2016 with the example's weather, 2017 with that of the bare soil: a cool spring in which
    // anthesis comes on a warm day far beyond its temperature sum.
    for (const int year : {2016, 2017}) {
        SCOPED_TRACE(year);
        const std::string yy = std::to_string(year).substr(1);
        orvan::testing::TempDir dir;
        copyExample(dir, "detailed_crop");
        if (year != 2016) {
            std::filesystem::copy_file(
                std::filesystem::path(ORVAN_SOURCE_DIR) / "examples/bare_soil" / ("real." + yy),
                dir.path() / ("real." + yy));
            replaceLine(dir, "orvan.kfl", "ssrun   =", "ssrun   = 1-jan-" + std::to_string(year));
            replaceLine(dir, "orvan.kfl", "esrun   =", "esrun   = 31-dec-" + std::to_string(year));
            replaceLine(dir, "orvan.kfl", "outdat  =",
                        "outdat  = 30-apr-" + std::to_string(year) + " 31-dec-" + std::to_string(year));
        }
        // Groundwater 50 cm below the surface all year and no uptake stress on the wet side: the
        // crop transpires its potential.
        dir.write("wet.bbc", "swbotb = 1\ndd_bbc1 = 1 31\nmm_bbc1 = 1 12\ngwlevel = -50.0 -50.0\n");
        replaceLine(dir, "orvan.kfl", "bbcfil  =", "bbcfil  = 1*'wet'");
        replaceLine(dir, "crop.pfd", "gwli      =", "gwli      = -50.0");
        replaceLine(dir, "orvan.kfl", "period  =", "period  = 1");
        for (const auto& [key, value] : {std::pair{"hlim1  =", "100.0"},
                                         {"hlim2u =", "100.0"},
                                         {"hlim2l =", "100.0"},
                                         {"hlim3h =", "-1000.0"},
                                         {"hlim3l =", "-1000.0"},
                                         {"hlim4  =", "-16000.0"}})
            replaceLine(dir, "potato.crp", key, std::string(key) + " " + value);
        ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
        const std::vector<CropLine> crop = cropLines(dir.read("field.cr1"));
        ASSERT_GT(crop.size(), 60u);
        const std::map<std::string, WeatherDay> weather = weatherDays(dir, "real." + yy);

        // The actual crop is the potential one on every line.
        for (const CropLine& c : crop) {
            EXPECT_EQ(c.cpwdm, c.cwdm) << c.date;
            EXPECT_EQ(c.cpwso, c.cwso) << c.date;
        }

        // Before DVS 1 the printed DVS is the running temperature sum over tsumea (150), and it
        // reaches 1.00 on the day that sum reaches 150; the crop matures (its last line) within a
        // day of the day the sum reaches tsumea + tsumam = 1700.
        double sum = 0.0;
        std::string anthesis, mature;
        std::size_t matureLine = 0;
        for (std::size_t i = 0; i < crop.size(); ++i) {
            const CropLine& c = crop[i];
            ASSERT_TRUE(weather.count(c.date)) << c.date;
            const WeatherDay& w = weather.at(c.date);
            sum += temperatureSumIncrease((w.tmin + w.tmax) / 2);
            if (sum < 150.0) {
                EXPECT_NEAR(c.dvs, sum / 150.0, 0.005 + 1e-9) << c.date;
                EXPECT_LT(c.dvs, 1.0) << c.date;
            } else if (anthesis.empty()) {
                EXPECT_GE(c.dvs, 1.0) << c.date;
                anthesis = c.date;
            }
            if (sum >= 1700.0 && mature.empty()) {
                mature = c.date;
                matureLine = i;
            }
        }
        EXPECT_FALSE(anthesis.empty());
        ASSERT_FALSE(mature.empty()) << "the temperature sum stays below 1700 until " << crop.back().date;
        EXPECT_GE(crop.back().dvs, 2.0);
        const long lastLine = static_cast<long>(crop.size()) - 1;
        EXPECT_LE(std::abs(lastLine - static_cast<long>(matureLine)), 1)
            << "matures on " << crop.back().date << ", sum 1700 on " << mature;
        double peak = 0.0;
        for (const CropLine& c : crop) peak = std::max(peak, c.lai);
        std::cout << year << ": DVS 1 on " << anthesis << ", mature on " << crop.back().date
                  << " (sum 1700 on " << mature << "), peak LAI " << peak << ", above-ground "
                  << crop.back().cwdm << " kg/ha, tubers " << crop.back().cwso << " kg/ha\n";

        // The season's gain of above-ground dry matter over the PAR its canopy intercepted (half
        // the global radiation, extinction kdif = 1 by the leaf area of the day before).
        double par = 0.0;           // MJ/m2
        double lai = 48.0 * 0.003;  // the leaf area at the start
        for (const CropLine& c : crop) {
            par += 0.5 * weather.at(c.date).rad / 1000.0 * (1.0 - std::exp(-lai));
            lai = c.lai;
        }
        const double gain = (std::stod(crop.back().cwdm) - 60.0) / 10.0;  // g/m2
        const double use = gain / par;
        std::cout << "dry matter " << gain << " g/m2 over intercepted PAR " << par << " MJ/m2: " << use
                  << " g/MJ\n";
        EXPECT_GT(use, 1.5);
        EXPECT_LT(use, 3.5);
    }
}

TEST(DetailedCropCase, FailedPartitioningStopsTheRun) {
    orvan::testing::TempDir dir;
    copyExample(dir, "detailed_crop");
    // Leaves, stems and tubers take 101 % of the above-ground growth at the start.
    replaceLine(dir, "potato.crp", "fotb   = 0.00 0.00", "fotb   = 0.00 0.01");
    EXPECT_EQ(runOrvan(dir.path()), 2);
    const std::string screen = dir.read("screen.txt");
    EXPECT_NE(screen.find("CROPD - Partitioning error: crop file potato.crp, crop day"), std::string::npos)
        << screen;
    EXPECT_NE(dir.read("orvan.log").find("CROPD - Partitioning error"), std::string::npos);
    EXPECT_FALSE(dir.exists("orvan.oke"));
}
