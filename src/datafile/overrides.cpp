/*
 * Parses a FILE:KEYWORD=VALUE text, decides whether an override belongs to a given data file, and
 * words its log line. parseOverride passes the value through overrideLiteral, so a KeywordOverride
 * it returns already holds the value in data-file form.
 */
#include "datafile/overrides.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "datafile/text_helpers.hpp"

namespace orvan::datafile {

namespace {

// Works on the text of the path alone, without looking at the disk: "data/../Topsoil.sol" becomes
// "topsoil.sol", but links are not followed.
std::string lowerPath(const std::filesystem::path& p) {
    return toLower(p.lexically_normal().generic_string());
}

bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

}  // namespace

std::string stripped(std::string_view text) {
    const std::size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return std::string(text.substr(a, text.find_last_not_of(" \t") - a + 1));
}

KeywordOverride parseOverride(std::string_view text) {
    const std::string given(text);
    const auto bad = [&](const std::string& why) {
        return std::invalid_argument("--set " + given + ": " + why +
                                     " (write FILE:KEYWORD=VALUE, for instance topsoil.sol:cofgen3=20.0)");
    };
    // The first = ends the target, so the value may contain further = signs. The last colon before
    // it separates the keyword, so a path may contain colons: "C:/case/topsoil.sol:cofgen3=20.0"
    // gives file "C:/case/topsoil.sol", keyword "cofgen3" and value "20.0".
    const std::size_t equal = text.find('=');
    if (equal == std::string_view::npos) throw bad("no '=' before the value");
    const std::string_view target = text.substr(0, equal);
    const std::size_t colon = target.rfind(':');
    if (colon == std::string_view::npos) throw bad("no ':' between the file and the keyword");
    KeywordOverride o;
    o.file = stripped(target.substr(0, colon));
    o.keyword = stripped(target.substr(colon + 1));
    o.value = stripped(text.substr(equal + 1));
    if (o.file.empty()) throw bad("no file name");
    if (o.keyword.empty() || !isNameStart(o.keyword.front()) ||
        !std::all_of(o.keyword.begin(), o.keyword.end(), isNameCharacter))
        throw bad("'" + o.keyword + "' is not a keyword");
    if (o.value.empty()) throw bad("no value");
    o.value = overrideLiteral(o.value);
    return o;
}

std::string overrideLiteral(std::string_view value) {
    const std::string v = stripped(value);
    // Numbers, quoted texts and anything else that does not start with a letter stay as they are.
    if (v.empty() || !isNameStart(v.front())) return v;
    // A bare word: a text, unless it is a logical or holds what a value list may hold.
    if (v.find_first_of(" ,*'") != std::string::npos) return v;
    return "'" + v + "'";
}

bool overrideOf(const KeywordOverride& o, const std::filesystem::path& runDir, std::string_view fileName) {
    const std::filesystem::path opened(fileName);
    const std::filesystem::path named(o.file);
    // An absolute path replaces runDir when joined, so relative and absolute spellings of one file
    // compare equal.
    if (lowerPath(runDir / opened) == lowerPath(runDir / named)) return true;
    // "topsoil.sol" also matches "data/Topsoil.sol", while "data/topsoil.sol" does not match
    // "other/topsoil.sol".
    return !named.has_parent_path() && toLower(opened.filename().string()) == toLower(named.string());
}

std::string overrideLogLine(const KeywordOverride& o) {
    return " Override of " + o.file + ": " + toLower(o.keyword) + " = " + o.value;
}

}  // namespace orvan::datafile
