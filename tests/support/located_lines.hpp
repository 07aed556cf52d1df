#pragma once
// The located messages ("topsoil.sol:5: cofgen3 = ...") that stops add to the screen and the
// log after their long-standing texts. Tests of those texts compare them without the located
// lines, which tests of their own check.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace orvan::testing {

// Whether a line is a located message: on the screen "FILE[:LINE]: ...", in the log the same
// after " ERROR in ROUTINE: " or " ERROR: ".
inline bool isLocatedLine(const std::string& line) {
    static const std::regex located(R"(^( ERROR( in [A-Z0-9]+)?: )?[^ :]+(:[0-9]+)?: .*)");
    return std::regex_match(line, located);
}

inline std::vector<std::string> withoutLocatedLines(std::vector<std::string> lines) {
    std::erase_if(lines, isLocatedLine);
    return lines;
}

}  // namespace orvan::testing
