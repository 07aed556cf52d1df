#pragma once
// Shared pieces of the export tests: running a bundled example in a fresh directory, and
// reading CSV files and the data lines of fixed-column files independently of the export's
// layout table (the fixed-column fields are separated by blanks in these runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvan::testing {

inline int runProgram(const std::filesystem::path& dir, const std::string& args = "") {
    const std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' " + args + " > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies examples/<name> into the directory and runs it there.
inline void runExample(const TempDir& dir, const std::string& name) {
    std::filesystem::copy(std::filesystem::path(ORVAN_SOURCE_DIR) / "examples" / name, dir.path(),
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(runProgram(dir.path()), 0) << dir.read("screen.txt");
}

inline std::vector<std::string> splitOn(const std::string& text, char sep) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A CSV file: its header cells and its rows of cells.
struct Csv {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    int column(const std::string& heading) const {
        for (std::size_t i = 0; i < header.size(); ++i)
            if (header[i] == heading) return static_cast<int>(i);
        ADD_FAILURE() << "no column " << heading;
        return 0;
    }
};

inline Csv readCsv(const std::string& text) {
    Csv csv;
    std::istringstream in(text);
    std::string line;
    if (std::getline(in, line)) csv.header = splitOn(line, ',');
    while (std::getline(in, line)) csv.rows.push_back(splitOn(line, ','));
    return csv;
}

// The data lines of a fixed-column file: not a comment, not blank.
inline std::vector<std::string> dataLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '*' && l.find_first_not_of(' ') != std::string::npos) out.push_back(l);
    return out;
}

// "dd/mm/yyyy" (day possibly one digit) as an ISO date.
inline std::string isoOf(const std::string& dmy) {
    const std::vector<std::string> p = splitOn(dmy, '/');
    if (p.size() != 3) return "?" + dmy;
    return p[2] + "-" + (p[1].size() == 1 ? "0" : "") + p[1] + "-" + (p[0].size() == 1 ? "0" : "") + p[0];
}

}  // namespace orvan::testing
