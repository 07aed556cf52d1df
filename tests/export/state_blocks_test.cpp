// The state and flux files for external models exported: the text and the binary form of one
// run give the same values to the text's precision, and the heads, water contents and
// temperatures of the daily blocks are those of the profile file of the same days.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_command.hpp"
#include "export_test_support.hpp"

namespace fs = std::filesystem;

namespace orvan::testing {
namespace {

// Half a unit of the last digit the text shows ("-.712E+2": 0.05; "0.242543": 5e-7).
double halfUnit(const std::string& text) {
    const std::size_t e = text.find_first_of("Ee");
    const std::string mantissa = text.substr(0, e);
    const std::size_t dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
    return 0.5 * std::pow(10.0, exponent - decimals);
}

// Runs the example with both forms of the state and flux file switched on.
void runWithStateFiles(const TempDir& dir, const std::string& example, int variant) {
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / example, dir.path(), fs::copy_options::recursive);
    std::string key = dir.read("orvan.kfl");
    const std::string v = std::to_string(variant);
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"swafo   = 0", "swafo = " + v + "\nafonam = 'ext'\n"},
          {"swaun   = 0", "swaun = " + v + "\naunnam = 'ext'\n"}}) {
        ASSERT_NE(key.find(from), std::string::npos) << from;
        key.replace(key.find(from), from.size(), to);
    }
    dir.write("orvan.kfl", key);
    ASSERT_EQ(runProgram(dir.path()), 0) << dir.read("screen.txt");
    std::ostringstream told;
    exporting::exportCase(dir.path(), "orvan", dir / "out", true, true, told);
}

void expectTextEqualsBinary(const Csv& text, const Csv& binary) {
    ASSERT_EQ(text.header, binary.header);
    ASSERT_EQ(text.rows.size(), binary.rows.size());
    for (std::size_t i = 0; i < text.rows.size(); ++i)
        for (std::size_t k = 5; k < text.header.size(); ++k) {
            const std::string& t = text.rows[i][k];
            const std::string& b = binary.rows[i][k];
            ASSERT_EQ(t.empty(), b.empty()) << text.header[k] << " row " << i;
            if (t.empty()) continue;
            EXPECT_NEAR(std::stod(t), std::stod(b), halfUnit(t) * 1.0001 + 1e-7)
                << text.header[k] << " row " << i;
        }
}

// The daily rows against the profile file: same days, heads and water contents to the
// precision of the coarser text.
void expectProfileValues(const Csv& state, const Csv& vap, const std::string& column,
                         const std::string& vapColumn) {
    std::map<std::string, std::string> profile;  // date/compartment depth -> value
    for (const auto& row : vap.rows)
        profile[row[0] + "/" + row[static_cast<std::size_t>(vap.column("depth [cm]"))]] =
            row[static_cast<std::size_t>(vap.column(vapColumn))];
    int compared = 0;
    for (const auto& row : state.rows) {
        if (row[2] == "1") continue;  // initial block
        const std::string& v = row[static_cast<std::size_t>(state.column(column))];
        const auto it = profile.find(row[0] + "/" + row[4]);
        ASSERT_NE(it, profile.end()) << row[0] << " " << row[4];
        if (v.empty() || it->second.empty()) {
            EXPECT_EQ(v.empty(), it->second.empty()) << column;
            continue;
        }
        EXPECT_NEAR(std::stod(v), std::stod(it->second), halfUnit(v) + halfUnit(it->second))
            << column << " " << row[0];
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

TEST(ExportStateBlocks, ShortVariantTextAndBinaryOfTheBareSoil) {
    TempDir dir;
    runWithStateFiles(dir, "bare_soil", 1);
    const Csv text = readCsv(dir.read("out/ext_afo.csv"));
    const Csv binary = readCsv(dir.read("out/ext_aun.csv"));
    const Csv vap = readCsv(dir.read("out/bare_vap.csv"));
    // One initial block and one daily block per output day, 100 compartments each.
    ASSERT_EQ(text.rows.size(), (1 + vap.rows.size() / 100) * 100);
    EXPECT_EQ(text.rows[0][2], "1");
    EXPECT_EQ(text.rows[100][2], "0");
    EXPECT_EQ(text.header[5], "day_count [d]");
    expectTextEqualsBinary(text, binary);
    expectProfileValues(text, vap, "pressure_head [cm]", "pressure_head [cm]");
    expectProfileValues(binary, vap, "water_content [cm3/cm3]", "water_content [cm3/cm3]");
    // The second agricultural year continues the soil state: no second initial block.
    int initialRows = 0, secondYear = 0;
    for (const auto& row : text.rows) {
        initialRows += row[2] == "1";
        secondYear += row[1] == "2";
    }
    EXPECT_EQ(initialRows, 100);
    EXPECT_GT(secondYear, 0);
}

TEST(ExportStateBlocks, LongVariantWithSoilTemperatures) {
    TempDir dir;
    runWithStateFiles(dir, "soil_heat", 2);
    const Csv text = readCsv(dir.read("out/ext_pfo.csv"));
    const Csv binary = readCsv(dir.read("out/ext_pun.csv"));
    expectTextEqualsBinary(text, binary);
    const Csv vap = readCsv(dir.read("out/heat_vap.csv"));
    expectProfileValues(text, vap, "soil_temperature [degC]", "soil_temperature [degC]");
    EXPECT_FALSE(text.rows.back()[static_cast<std::size_t>(text.column("air_temperature [degC]"))].empty());
    EXPECT_EQ(text.header.size(), binary.header.size());
}

}  // namespace
}  // namespace orvan::testing
