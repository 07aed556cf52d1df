// Grass through the whole model with the real weather of De Bilt: the bundled grass field over
// two years, and the same sward on a wet soil in 2016 (actual equal to potential, every harvest
// the standing dry matter before the cut less what is left standing, the year's harvest, the
// rooting depth within its limit).
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_case.hpp"

using orvan::testing::copyExample;
using orvan::testing::replaceLine;
using orvan::testing::runOrvan;
using orvan::testing::textLines;

namespace {

// A data line of the grass crop file in its fixed columns.
struct GrassLine {
    std::string date;
    int daycrop = 0;
    double crt0 = 0;
    int rd = 0;
    std::string pstdm, stdm, phadm, hadm;
    int standing() const { return std::stoi(stdm); }
    int harvested() const { return std::stoi(hadm); }
};

std::vector<GrassLine> grassLines(const std::string& text) {
    std::vector<GrassLine> out;
    for (const std::string& line : textLines(text)) {
        if (line.starts_with("*") || line.size() < 57) continue;
        GrassLine g;
        g.date = line.substr(0, 11);
        g.daycrop = std::stoi(line.substr(15, 4));
        g.rd = std::stoi(line.substr(24, 4));
        g.crt0 = std::stod(line.substr(28, 5));
        g.pstdm = line.substr(33, 6);
        g.stdm = line.substr(39, 6);
        g.phadm = line.substr(45, 6);
        g.hadm = line.substr(51, 6);
        out.push_back(g);
    }
    return out;
}

}  // namespace

TEST(GrassCase, BundledExampleMowsTheFieldInBothYears) {
    orvan::testing::TempDir dir;
    copyExample(dir, "grass");
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    const std::string text = dir.read("field.cr1");
    const std::vector<std::string> all = textLines(text);
    ASSERT_GT(all.size(), 3u);
    EXPECT_EQ(all[0], "*DATE       DAY ID LAI  RD  CRT0 PSTDM STDM  PHADM HADM *");
    // One file for both years: one header, then the lines of each year's sward.
    int headers = 0;
    for (const std::string& l : all) headers += l.starts_with("*DATE") ? 1 : 0;
    EXPECT_EQ(headers, 1);
    const std::vector<GrassLine> crop = grassLines(text);
    int lastDays = 0;
    for (const GrassLine& g : crop) {
        if (g.date != " 31/12/2016" && g.date != " 31/12/2017") continue;
        ++lastDays;
        std::cout << "harvested on" << g.date << ": actual " << g.harvested() << " kg/ha, potential "
                  << g.phadm << " kg/ha\n";
        EXPECT_GT(g.harvested(), 10000) << g.date;
        EXPECT_LE(g.harvested(), std::stoi(g.phadm)) << g.date;
    }
    EXPECT_EQ(lastDays, 2);
    EXPECT_EQ(dir.read("orvan.log").find("WARNING"), std::string::npos);
}

TEST(GrassCase, WetSoilGrowsAndMowsThePotentialSward) {
    orvan::testing::TempDir dir;
    copyExample(dir, "grass");
    // 2016 alone, a line every day; groundwater 50 cm below the surface all year and no uptake
    // stress on the wet side: the sward transpires its potential.
    dir.write("wet.bbc", "swbotb = 1\ndd_bbc1 = 1 31\nmm_bbc1 = 1 12\ngwlevel = -50.0 -50.0\n");
    for (const auto& [key, value] : {std::pair{"esrun   =", "31-dec-2016"},
                                     {"outdat  =", "30-jun-2016 31-dec-2016"},
                                     {"period  =", "1"},
                                     {"sw1fil  =", "0"},
                                     {"irgfil  =", "1*' '"},
                                     {"calfil  =", "1*'field'"},
                                     {"drfil   =", "1*' '"},
                                     {"bbcfil  =", "1*'wet'"},
                                     {"outfil  =", "1*'field'"}})
        replaceLine(dir, "orvan.kfl", key, std::string(key) + " " + value);
    replaceLine(dir, "grass.pfd", "gwli      =", "gwli      = -50.0");
    for (const auto& [key, value] : {std::pair{"hlim1  =", "100.0"},
                                     {"hlim2u =", "100.0"},
                                     {"hlim2l =", "100.0"},
                                     {"hlim3h =", "-1000.0"},
                                     {"hlim3l =", "-1000.0"},
                                     {"hlim4  =", "-16000.0"}})
        replaceLine(dir, "grass.crp", key, std::string(key) + " " + value);
    ASSERT_EQ(runOrvan(dir.path()), 0) << dir.read("screen.txt");
    const std::vector<GrassLine> crop = grassLines(dir.read("field.cr1"));
    ASSERT_EQ(crop.size(), 366u);

    int cuts = 0;
    for (std::size_t i = 0; i < crop.size(); ++i) {
        const GrassLine& g = crop[i];
        SCOPED_TRACE(g.date);
        // The actual sward is the potential one on every line.
        EXPECT_EQ(g.pstdm, g.stdm);
        EXPECT_EQ(g.phadm, g.hadm);
        EXPECT_EQ(g.crt0, 1.0);
        // RDMAX = min(rds 100, rdc 50).
        EXPECT_LE(g.rd, 50);
        // A sward that ends a day above the threshold of the next day is cut on that day.
        if (i + 1 < crop.size() && g.standing() > (g.daycrop + 1 > 210 ? 3701 : 4201)) {
            EXPECT_GT(crop[i + 1].harvested(), g.harvested());
        }
        if (i == 0 || g.harvested() == crop[i - 1].harvested()) continue;
        // A cut: the harvest is what stood at the start of the day less what is left standing
        // (the printed values are rounded to whole kg/ha).
        ++cuts;
        const GrassLine& before = crop[i - 1];
        EXPECT_GT(before.standing(), g.daycrop > 210 ? 3699 : 4199);
        EXPECT_NEAR(g.harvested() - before.harvested(), before.standing() - g.standing(), 2);
        EXPECT_LT(g.standing(), 800);
    }
    EXPECT_EQ(crop.back().rd, 50);
    const int year = crop.back().harvested();
    std::cout << "2016 on a wet soil: " << cuts << " cuts, harvested " << year << " kg/ha\n";
    EXPECT_GE(cuts, 3);
    EXPECT_GE(year, 10000);
    EXPECT_LE(year, 20000);
}
