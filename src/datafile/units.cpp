// Free-unit search and the checked open call.
#include "datafile/units.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/text_helpers.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::datafile {

namespace fs = std::filesystem;

namespace {

// Applied to the name without trailing blanks, and again to a name typed in the overwrite dialog.
constexpr std::size_t kMaxNameLength = 132;

bool inUse(const IoState& io, int unit) {
    return unitOpen(io, unit);
}

// Equal bounds pass this test although the searches stop before last; such an empty range ends in
// their "cannot find free unit number" error instead.
void checkRange(IoState& io, const char* module, const char* message, int first, int last) {
    if (first < kFirstUnit || last > kLastUnit || first > last) FATALERR(io, module, message);
}

// The arguments of one FOPENG call, as given, for the report that follows every failure.
struct OpenArguments {
    int unit;
    std::string name, status, type;
    int recordLength;
    std::string privilege;
};

void argumentReport(IoState& io, const OpenArguments& a, int iostat) {
    using textfmt::I;
    writeMessageLine(io, "");
    writeMessageLine(io, " Arguments of the CALL to FOPENG leading to this error:");
    writeMessageLine(io, "   Unit             = " + I(a.unit, 5));
    writeMessageLine(io, "   File name        =    " + std::string(trimmed(a.name)));
    writeMessageLine(io, "   File status      =    " + std::string(trimmed(a.status)));
    writeMessageLine(io, "   File type        =    " + std::string(trimmed(a.type)));
    writeMessageLine(io, "   Record length    = " + I(a.recordLength, 4));
    writeMessageLine(io, "   Delete privilege =    " + std::string(trimmed(a.privilege)));
    // Zero stands for a failure found by a check of the arguments, where there is no system code
    // to show.
    if (iostat != 0)
        writeMessageLine(io, "   IOSTAT           = " + I(iostat, 6) + " <-- system I/O status code");
}

// The report of the call, then the located message on the screen and in the log, and
// the stop.
[[noreturn]] void reportAndStop(IoState& io, const OpenArguments& a, const std::string& cause, int iostat,
                                const InputFault* located = nullptr) {
    argumentReport(io, a, iostat);
    InputFault f;
    // A caller that knows more, as for a missing file, supplies its own fault with a remedy;
    // otherwise one is built from the name and the cause, with '' standing in for a blank name.
    if (located) {
        f = *located;
    } else {
        f.file = trimmed(a.name).empty() ? std::string("''") : std::string(trimmed(a.name));
        f.problem = "cannot be opened: " + cause;
        if (iostat != 0) f.problem += " (" + std::error_code(iostat, std::generic_category()).message() + ")";
    }
    showFault(io, "FOPENG", f);
    fatalStop(io, "", "", "ERROR in FOPENG: " + cause, faultText(f));
}

// Writes the message line and then hands over to reportAndStop. Code that has already written a
// differently worded line calls reportAndStop directly, so that the message does not appear twice.
[[noreturn]] void openFailure(IoState& io, const OpenArguments& a, const std::string& message, int iostat = 0,
                              const InputFault* located = nullptr) {
    MESSWRT(io, "ERROR in FOPENG", message);
    reportAndStop(io, a, message, iostat, located);
}

// Compares canonical paths, not names, so a file opened under another spelling or through a
// symbolic link is still recognised.
bool openElsewhere(const IoState& io, const fs::path& canonical) {
    for (const auto& f : io.units)
        if (f && f->canonical == canonical) return true;
    return false;
}

// Both the path stored with an open unit and the path being tested must come from here, or
// openElsewhere would compare different forms. If the links cannot be resolved, the absolute path
// with its "." and ".." parts removed is used.
fs::path canonicalOf(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? fs::absolute(p, ec).lexically_normal() : c;
}

// Removes an existing file (never a directory); returns the system status code, 0 on success.
int removeExisting(const fs::path& p) {
    std::error_code ec;
    // fs::remove would delete an empty directory, hence this test. symlink_status looks at the
    // link itself, so a link to a directory passes and only the link is removed.
    if (fs::is_directory(fs::symlink_status(p, ec))) return EISDIR;
    // fs::remove returns false without an error when nothing was there; that is turned into a
    // status code so that 0 means a file was really removed.
    if (!fs::remove(p, ec) && !ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return ec ? ec.value() : 0;
}

}  // namespace

// The unit last is excluded: 10 and 19 try 10 to 18. Nothing is reserved, so a second call before
// the unit is opened returns the same number.
int GETUN(IoState& io, int first, int last) {
    checkRange(io, "GETUN", "unit number outside range", first, last);
    for (int u = first; u < last; ++u)
        if (!inUse(io, u)) return u;
    FATALERR(io, "GETUN", "cannot find free unit number");
}

int GETUN2(IoState& io, int first, int last, int count) {
    checkRange(io, "GETUN2", "unit number range invalid", first, last);
    if (count < 1) FATALERR(io, "GETUN2", "invalid value of NUM");
    // Units above the table are never in use, so the block is only checked up to the last unit.
    long long u = first;
    while (u < last) {
        const int start = static_cast<int>(u);
        if (inUse(io, start)) {
            ++u;
            continue;
        }
        if (count == 1) return start;
        // The sum is formed in long long so that a large count cannot overflow, then cut to the
        // end of the table: with u = 98 and count = 5, only unit 99 is examined besides the start.
        const long long blockEnd = std::min<long long>(u + count - 1, kLastUnit);
        bool blocked = false;
        for (long long k = u + 1; k <= blockEnd; ++k) blocked = blocked || inUse(io, static_cast<int>(k));
        if (!blocked) return start;
        u += count;
    }
    FATALERR(io, "GETUN2", "cannot find free unit number");
}

bool unitOpen(const IoState& io, int unit) {
    // The range is tested before the table is indexed, so any integer may be passed; the close and
    // name functions rely on this.
    return unit >= kFirstUnit && unit <= kLastUnit && io.units[static_cast<std::size_t>(unit)] != nullptr;
}

std::string unitFileName(const IoState& io, int unit) {
    return unitOpen(io, unit) ? io.units[static_cast<std::size_t>(unit)]->name : std::string();
}

fs::path unitFilePath(const IoState& io, int unit) {
    return unitOpen(io, unit) ? io.units[static_cast<std::size_t>(unit)]->path : fs::path();
}

// Either kind of slash ends the directory part, whatever the platform: "Data/Run1/SOIL.Dat"
// becomes "Data/Run1/soil.dat".
std::string lowerCaseFileName(std::string_view name) {
    std::string result(name);
    const std::size_t start = result.find_last_of("/\\");
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    return result.substr(0, from) + toLower(result.substr(from));
}

InputFault missingFileFault(const IoState& io, std::string_view name) {
    const std::string given(trimmed(name));
    const fs::path path = resolveName(io, given);
    InputFault f;
    f.file = given;
    std::error_code ec;
    fs::path dir = path.parent_path();
    const fs::path shownDir = fs::absolute(dir, ec).lexically_normal();
    f.problem = "missing file: looked for " + path.filename().string() + " in " + shownDir.string();
    f.remedy = "create it, or correct the name that points to it";
    // A file that differs only in the letter case of its name is the likely one.
    const std::string wanted = toLower(path.filename().string());
    // A directory that is absent or unreadable sets ec, the loop does not run, and the general
    // remedy stays.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string there = it->path().filename().string();
        // The name looked for is already in lower case, so a match such as Soil.DAT for soil.dat
        // must contain capitals. The first match found ends the search.
        if (there != path.filename().string() && toLower(there) == wanted) {
            f.remedy = "rename " + there + " to " + path.filename().string() +
                       " (file names are opened in lower case)";
            break;
        }
    }
    return f;
}

// Works on the text alone and does not ask whether the file exists. FOPENG and missingFileFault
// both use it, so the message names the place where the open call looked.
fs::path resolveName(const IoState& io, std::string_view name) {
    fs::path p(lowerCaseFileName(trimmed(name)));
    return p.is_absolute() ? p : io.runDir / p;
}

void closeUnit(IoState& io, int unit) {
    if (!unitOpen(io, unit)) return;
    io.units[static_cast<std::size_t>(unit)].reset();  // the stream is flushed and closed
}

void closeAndDelete(IoState& io, int unit) {
    if (!unitOpen(io, unit)) return;
    // The path is copied first because closeUnit destroys the object that holds it. Closing comes
    // before removal since some platforms refuse to delete an open file; a failed removal is
    // ignored.
    const fs::path p = io.units[static_cast<std::size_t>(unit)]->path;
    closeUnit(io, unit);
    std::error_code ec;
    fs::remove(p, ec);
}

void FOPNTX(IoState& io, int unit, const std::string& name, const std::string& status,
            const std::string& privilege) {
    FOPENG(io, unit, name, status, "FS", 0, privilege);
}

// The arguments are checked before the disk is consulted, and the unit table changes only in the
// last statement, so a failure on the way leaves the unit free.
void FOPENG(IoState& io, int unit, const std::string& name, const std::string& status,
            const std::string& type, int recordLength, const std::string& privilege) {
    // Copied before any change of case, so the report shows the arguments in the caller's
    // spelling.
    const OpenArguments args{unit, name, status, type, recordLength, privilege};

    // 1. Name length; the file is known by its lower-case name from here on.
    if (trimmed(name).size() > kMaxNameLength)
        openFailure(io, args, "File name too long for internal buffer");
    std::string fileName = lowerCaseFileName(trimmed(name));

    // 2-3. The unit.
    if (unit < kFirstUnit || unit > kLastUnit) openFailure(io, args, "Unit number is < 10 or > 99 !");
    if (unitOpen(io, unit)) {
        MESSWRT(io, "ERROR in FOPENG: Unit number is already in use for file", unitFileName(io, unit));
        reportAndStop(io, args, "Unit number is already in use for file " + unitFileName(io, unit), 0);
    }

    // 4. Status.
    std::string stat = toUpper(trimmed(status));
    // RDO becomes OLD plus a flag, so the later steps need to tell only two statuses apart.
    const bool readOnly = stat == "RDO";
    if (readOnly) stat = "OLD";
    if (stat != "NEW" && stat != "OLD") openFailure(io, args, "illegal file status");
    const bool isNew = stat == "NEW";

    // 5. Type: a form letter and an access letter, in either order.
    const std::string typ = toUpper(trimmed(type));
    if (typ.size() != 2) openFailure(io, args, "Illegal TYPE description");
    // The two letter sets do not overlap, so two characters with a hit in each set mean exactly
    // one of each. "SF" gives form at 1 and access at 0; "FF" fails for want of an access letter.
    const auto formAt = typ.find_first_of("FUB");
    if (formAt == std::string::npos) openFailure(io, args, "No FORM specified");
    const auto accessAt = typ.find_first_of("SD");
    if (accessAt == std::string::npos) openFailure(io, args, "No ACCESS specified");
    const FileForm form = typ[formAt] == 'F'   ? FileForm::Formatted
                          : typ[formAt] == 'U' ? FileForm::Unformatted
                                               : FileForm::Binary;
    const FileAccess access = typ[accessAt] == 'S' ? FileAccess::Sequential : FileAccess::Direct;

    // 6. Record length.
    if ((access == FileAccess::Sequential && recordLength != 0) ||
        (access == FileAccess::Direct && recordLength < 1))
        openFailure(io, args, "Illegal record length for direct access file");

    // 7. Privilege.
    const std::string priv = toUpper(trimmed(privilege));
    // This is only a warning: with OLD the loop below ends before the privilege is looked at.
    if (!isNew && !priv.empty()) WARNING(io, "FOPENG", "status OLD does not require a privilege");
    if (isNew && priv != "UNK" && priv != "DEL" && priv != "NOD") openFailure(io, args, "illegal privilege");

    // 8. Name present.
    if (fileName.empty()) openFailure(io, args, "zero length file name");

    // 9-10. Existence, for the given name and for each new name of the overwrite dialog.
    int refusals = 0;
    fs::path path;
    // Comes round again only when the user declines to overwrite and enters another name, which
    // then passes through the same existence and already-open tests.
    for (;;) {
        path = resolveName(io, fileName);
        std::error_code ec;
        const fs::file_status st = fs::status(path, ec);
        // A file that is not there may also set ec, and that is a normal result here, so only
        // other errors stop the run.
        if (ec && st.type() != fs::file_type::not_found)
            openFailure(io, args, "INQUIRE for file existence not successfull, check IOS value", ec.value());
        const bool exists = fs::exists(st);
        // Has to precede the removals below; otherwise a file in use on another unit could be
        // deleted under its open stream.
        if (exists && openElsewhere(io, canonicalOf(path))) openFailure(io, args, "File is already open");
        if (!isNew) {
            if (!exists) {
                // Recorded before the stop, as openFailure does not return. The fault is built
                // from the name as passed in, not from the lower-case one.
                io.missingFiles.push_back(fileName);
                const InputFault missing = missingFileFault(io, name);
                openFailure(io, args, "File does not exist", 0, &missing);
            }
            break;
        }
        if (!exists) break;
        if (priv == "NOD") openFailure(io, args, "Existing file cannot be deleted");
        if (priv == "DEL") {
            if (int code = removeExisting(path); code != 0)
                openFailure(io, args, "Existing file cannot be deleted", code);
            break;
        }
        // Privilege UNK: ask whether the file may be overwritten.
        writeMessageLine(io, " File " + fileName + " already exists");
        bool screen = true, log = false;
        int logUnit = 0;
        MESSTA(io, screen, log, logUnit);
        if (!screen) {
            MESSWRT(io, "FOPENG", "Screen i/o disabled ; cannot ask overwrite permission");
            reportAndStop(io, args, "Screen i/o disabled ; cannot ask overwrite permission", 0);
        }
        std::string answer;
        // Asks again until the answer is Y or N; lower-case letters count because of toUpper.
        do answer = toUpper(askConsole(io, "Overwrite (Y/N)", "N"));
        while (answer != "Y" && answer != "N");
        if (answer == "Y") {
            if (int code = removeExisting(path); code != 0)
                openFailure(io, args, "Existing file cannot be deleted", code);
            break;
        }
        std::string suggestion;
        // Suggests a numbered extension that grows with each refusal: out.dat gives out.001, and
        // the next refusal .002.
        EXTENS(io, fileName, textfmt::I(++refusals, 3, 3), 0, suggestion);
        fileName = lowerCaseFileName(askConsole(io, "Enter new file name", suggestion));
        if (fileName.size() > kMaxNameLength) openFailure(io, args, "File name too long for internal buffer");
    }

    // 11. Open.
    auto file = std::make_unique<OpenFile>();
    file->name = fileName;
    file->path = path;
    file->form = form;
    file->access = access;
    file->recordLength = access == FileAccess::Direct ? recordLength : 0;
    file->readOnly = readOnly;
    std::error_code ec;
    // Some platforms let a stream open a directory for reading, so this is tested before the open.
    if (fs::is_directory(path, ec)) openFailure(io, args, "system error while trying to open file", EISDIR);
    const auto binary = std::ios::binary;
    // Streams give no reason for a failed open; errno is cleared so that the code reported below
    // does not stem from an earlier call.
    errno = 0;
    if (isNew) {
        file->stream.open(path, std::ios::in | std::ios::out | std::ios::trunc | binary);
    } else if (readOnly) {
        file->stream.open(path, std::ios::in | binary);
    } else {
        // Without trunc this mode keeps the contents and does not create a file that is absent.
        file->stream.open(path, std::ios::in | std::ios::out | binary);
        if (!file->stream.is_open()) {
            // A file that may only be read is still usable as an input file.
            errno = 0;
            file->stream.open(path, std::ios::in | binary);
            file->readOnly = true;
        }
    }
    if (!file->stream.is_open()) openFailure(io, args, "system error while trying to open file", errno);
    // Taken after the open, when a new file exists and its full path can be resolved.
    file->canonical = canonicalOf(path);
    if (isNew) io.createdFiles.push_back(path);
    // The table takes ownership, and from here the unit counts as in use until closeUnit resets
    // the entry.
    io.units[static_cast<std::size_t>(unit)] = std::move(file);
}

}  // namespace orvan::datafile
