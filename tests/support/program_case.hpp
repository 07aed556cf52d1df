#pragma once
// A case run through the program binary in a test's own directory: a bundled example copied
// there, input lines replaced, the program run with its screen in screen.txt, the output files
// read back line by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace orvan::testing {

// Runs the program in `dir`; its exit status (-1 when it did not exit).
inline int runOrvan(const std::filesystem::path& dir) {
    const std::string cmd = "cd '" + dir.string() + "' && '" ORVAN_BINARY "' > screen.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of a text, without their line ends (CR LF or LF).
inline std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Replaces the line of `file` that starts with `start` by `with`.
inline void replaceLine(const TempDir& dir, const std::string& file, const std::string& start,
                        const std::string& with) {
    std::string text = dir.read(file);
    const auto at = text.find(start);
    ASSERT_NE(at, std::string::npos) << start;
    text.replace(at, text.find('\n', at) - at, with);
    dir.write(file, text);
}

// Copies the bundled example examples/<name> into `dir`.
inline void copyExample(const TempDir& dir, const std::string& name) {
    std::filesystem::copy(std::filesystem::path(ORVAN_SOURCE_DIR) / "examples" / name, dir.path(),
                          std::filesystem::copy_options::recursive);
}

}  // namespace orvan::testing
