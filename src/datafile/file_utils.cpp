// Small file utilities: delete a file, copy a text file into an open file, change an extension.
#include <system_error>

#include "datafile/messages.hpp"
#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"

namespace orvan::datafile {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxNameLength = 132;
constexpr std::size_t kCopyLineLength = 255;

// Compares the files themselves, not their names, so another spelling or a link to an open file is
// recognised. With the error code a failed comparison counts as no match instead of throwing.
bool openOnSomeUnit(const IoState& io, const fs::path& p) {
    std::error_code ec;
    for (int u = kFirstUnit; u <= kLastUnit; ++u)
        if (unitOpen(io, u) && fs::equivalent(unitFilePath(io, u), p, ec)) return true;
    return false;
}

}  // namespace

void DELFIL(IoState& io, const std::string& name, bool mustExist) {
    if (trimmed(name).empty()) FATALERR(io, "DELFIL", "empty file name");
    const fs::path p = resolveName(io, name);
    std::error_code ec;
    // The link itself is examined, not its target: a link whose target is gone still counts as
    // existing and can be removed.
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::exists(st)) {
        if (mustExist) FATALERR(io, "DELFIL", "file to be deleted does not exist");
        return;
    }
    // Only a file that is not in use is deleted; a directory of that name is never removed.
    if (fs::is_directory(st) || openOnSomeUnit(io, p) || !fs::remove(p, ec) || ec)
        FATALERR(io, "DELFIL", "cannot open file");
}

// The output unit must already be open and stays open; the input unit is opened and closed here.
void COPFL2(IoState& io, int inUnit, const std::string& name, int outUnit, bool header) {
    if (!unitOpen(io, outUnit)) FATALERR(io, "COPFL2", "output file not open");
    if (trimmed(name).empty()) FATALERR(io, "COPFL2", "no input file name");
    std::error_code ec;
    // A missing input file is passed over silently, before any header is written.
    if (!fs::exists(resolveName(io, name), ec)) return;
    FOPENG(io, inUnit, name, "OLD", "FS", 0, "");
    if (header) {
        const std::string rule = "*" + std::string(70, '-') + "*";
        std::string title = "* Contents of input file: " + std::string(trimmed(name));
        // Padding to 71 characters puts the closing star under that of the 72-character rule; a
        // longer title pushes it to the right.
        if (title.size() < 71) title.resize(71, ' ');
        writeLine(io, outUnit, rule);
        writeLine(io, outUnit, title + "*");
        writeLine(io, outUnit, rule);
        writeLine(io, outUnit, "");
    }
    std::string line;
    while (readLine(io, inUnit, line)) {
        if (line.size() > kCopyLineLength) line.resize(kCopyLineLength);
        std::string_view out = trimmed(line);
        // An empty line is written as one blank.
        writeLine(io, outUnit, out.empty() ? std::string_view(" ") : out);
    }
    closeUnit(io, inUnit);
}

void EXTENS(IoState& io, const std::string& name, const std::string& newExtension, int check,
            std::string& result, int resultLength) {
    const std::string_view given = trimmed(name);
    auto fail = [&](const char* message) {
        MESSWRT(io, "Input file name", given);
        FATALERR(io, "EXTENS", message);
    };
    if (given.empty()) fail("no filename supplied");
    if (given.size() > kMaxNameLength) fail("input filename too long");
    const std::string_view ext = trimmed(newExtension);
    const auto dir = given.find_last_of(":/\\");
    const auto dot = given.find_last_of('.');
    // A dot counts only after the last separator: "run.1/out" has no extension, so "txt" gives
    // "run.1/out.txt".
    const bool hasExtension = dot != std::string_view::npos && (dir == std::string_view::npos || dot > dir);
    const std::string_view stem = hasExtension ? given.substr(0, dot) : given;
    const std::string_view oldExt = hasExtension ? given.substr(dot + 1) : std::string_view();
    // Built as a string of its own, so result may be the same variable as name, into which stem
    // points.
    const std::string newName = std::string(stem) + "." + std::string(ext);
    if (newName.size() > kMaxNameLength) fail("new filename too long");
    // With check 1 a name that already has the new extension is refused, whatever its case:
    // "a.CRP" with "crp" stops.
    if (check == 1 && hasExtension && toUpper(oldExt) == toUpper(ext)) fail("old and new extension equal");
    if (static_cast<int>(newName.size()) > resultLength) fail("output string too short for new name");
    result = newName;
}

}  // namespace orvan::datafile
