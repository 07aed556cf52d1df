#pragma once
// Values of a case set for one run without editing its files: "FILE:KEYWORD=VALUE". The
// reading engine applies them to the parsed values of the named data file, before any reader
// asks: the keyword's value is replaced, or the keyword added when the file lacks it. The
// file on disk is not changed.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvan::datafile {

struct KeywordOverride {
    std::string file;     // the data file as the user named it ("topsoil.sol", "data/topsoil.sol")
    std::string keyword;  // as the user spelt it
    std::string value;    // the value as written in a data file ("20.0", "10*1.0 90*2.0", "'real'")
};

// The text without leading and trailing blanks and tabs.
std::string stripped(std::string_view text);

// "FILE:KEYWORD=VALUE"; throws std::invalid_argument with a message that says what to write.
KeywordOverride parseOverride(std::string_view text);

// The value as a data-file literal: a bare word that the syntax cannot take as a value
// (weather, real.016) is a text and gets its quotes; everything else is kept as given.
std::string overrideLiteral(std::string_view value);

// Whether the override is of the data file `fileName` (as its reader opened it, resolved
// against `runDir`): the same file, or, for an override named without a directory, a file of
// that name in any directory of the case. Letter case is ignored, as files are opened in lower
// case.
bool overrideOf(const KeywordOverride& o, const std::filesystem::path& runDir, std::string_view fileName);

// The line the log gets for an override: " Override of topsoil.sol: cofgen3 = 20.0".
std::string overrideLogLine(const KeywordOverride& o);

}  // namespace orvan::datafile
