#pragma once
// Run directories for batch tests: copies of the bundled bare-soil example with the key file's
// settings changed line by line, the program run as a user runs it, and the files of two
// directories compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "batch/summary.hpp"

namespace orvan::testing {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A copy of examples/bare_soil in `dir` whose key file lines starting with the given keywords
// are replaced by "keyword = value" (the keyword must be there).
inline void exampleCase(const fs::path& dir, const std::map<std::string, std::string>& settings) {
    fs::create_directories(dir);
    fs::copy(fs::path(ORVAN_SOURCE_DIR) / "examples" / "bare_soil", dir, fs::copy_options::recursive);
    std::istringstream in(readText(dir / "orvan.kfl"));
    std::ostringstream out;
    std::size_t replaced = 0;
    for (std::string line; std::getline(in, line);) {
        for (const auto& [key, value] : settings) {
            if (line.starts_with(key + " ") || line.starts_with(key + "=")) {
                line = key + " = " + value;
                ++replaced;
            }
        }
        out << line << "\n";
    }
    ASSERT_EQ(replaced, settings.size()) << "a keyword is not in the example's key file";
    writeText(dir / "orvan.kfl", out.str());
}

// Twenty days of 2016: one sub-run, so the lists of files per sub-run have one entry.
inline std::map<std::string, std::string> shortPeriod() {
    return {{"esrun", "20-jan-2016"}, {"outdat", "10-jan-2016 20-jan-2016"},
            {"irgfil", "1*' '"},      {"calfil", "1*' '"},
            {"drfil", "1*' '"},       {"bbcfil", "1*'free'"},
            {"outfil", "1*'bare'"}};
}

// `orvan ARGS` in `dir`; the screen and the standard error go to `screen` (a file name in dir).
inline int runProgram(const fs::path& dir, const std::string& args,
                      const std::string& screen = "screen.txt") {
    const std::string cmd =
        "cd '" + dir.string() + "' && '" ORVAN_BINARY "' " + args + " > '" + screen + "' 2>&1 < /dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file's text with the lines that carry the time of the run ("Generated on:") blanked.
inline std::string withoutRunTime(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
        out << (line.find("Generated on:") == std::string::npos ? line : std::string("<time of the run>"))
            << "\n";
    return out.str();
}

// The relative names of all files under `dir`.
inline std::vector<std::string> filesUnder(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of `a` equals the file of the same name in `b` (the time of the run aside), and
// both hold the same files.
inline void expectSameFiles(const fs::path& a, const fs::path& b) {
    const auto names = filesUnder(a);
    EXPECT_EQ(names, filesUnder(b)) << a << " and " << b;
    for (const auto& name : names)
        EXPECT_EQ(withoutRunTime(readText(a / name)), withoutRunTime(readText(b / name))) << name;
}

// The rows of a summary file by case number.
inline std::map<int, batch::SummaryRow> summaryRows(const fs::path& file) {
    std::map<int, batch::SummaryRow> rows;
    for (auto& row : batch::readSummaryFile(file)) rows[row.index] = row;
    return rows;
}

}  // namespace orvan::testing
