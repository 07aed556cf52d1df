/*
 * Forms the library's message lines and sends them to the screen, the log or both. The informative
 * and warning calls build one line and hand it to writeMessageLine, which asks MESSTA where it
 * goes; fatalStop does its own sending because its screen and log texts differ. The stored
 * settings count only while the registry code under MESSAG is at least 1, so MESSINI has to write
 * both; without that code the screen alone is used. Console questions go to the screen whatever
 * the settings say.
 */
#include "datafile/messages.hpp"

#include <unistd.h>

#include <algorithm>

#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"
#include "core/stop.hpp"

namespace orvan::datafile {

namespace {

constexpr std::size_t kKeyLength = 6;
constexpr std::size_t kMaxKeys = 10;
constexpr std::size_t kQuestionField = 50;
// Exactly kKeyLength characters in upper case. MESSINI stores its code under this key and MESSTA
// looks it up.
const char* const kMessageKey = "MESSAG";

// Keys that agree in their first six letters are the same key: "messages" becomes MESSAG, and "ab"
// becomes AB followed by four blanks.
std::string registryKey(std::string_view key) {
    std::string k = toUpper(key.substr(0, std::min(key.size(), kKeyLength)));
    k.resize(kKeyLength, ' ');
    return k;
}

void toScreen(IoState& io, std::string_view line) {
    io.consoleOut->write(line.data(), static_cast<std::streamsize>(line.size()));
    *io.consoleOut << '\n';
    io.consoleOut->flush();
}

void toLog(IoState& io, int unit, std::string_view line) {
    // A log that cannot take the line (closed, read-only, disk full) must not hide the message
    // that is being reported, so a failure here is not itself an error.
    if (tryWriteLine(io, unit, line)) flushUnit(io, unit);
}

}  // namespace

bool standardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

// Task 1 overwrites a known key in place, so a full registry still accepts updates and only an
// eleventh distinct key is fatal. Task 2 returns its result through `code`, which task 1 only
// reads.
void AMBUSY(IoState& io, int task, std::string_view key, int& code) {
    if (task != 1 && task != 2) FATALERR(io, "AMBUSY", "illegal ITASK value");
    const std::string k = registryKey(key);
    auto it =
        std::find_if(io.busyKeys.begin(), io.busyKeys.end(), [&](const auto& e) { return e.first == k; });
    if (task == 2) {
        code = it == io.busyKeys.end() ? 0 : it->second;
        return;
    }
    if (it != io.busyKeys.end()) {
        it->second = code;
        return;
    }
    if (io.busyKeys.size() >= kMaxKeys) FATALERR(io, "AMBUSY", "too many names");
    io.busyKeys.emplace_back(k, code);
}

// Searches the registry itself, since `io` is const here and AMBUSY takes one it may change. A
// missing key counts as code 0.
void MESSTA(const IoState& io, bool& screen, bool& log, int& logUnit) {
    const std::string k = registryKey(kMessageKey);
    auto it =
        std::find_if(io.busyKeys.begin(), io.busyKeys.end(), [&](const auto& e) { return e.first == k; });
    const int code = it == io.busyKeys.end() ? 0 : it->second;
    if (code < 1) {
        screen = true;
        log = false;
        logUnit = 0;
        return;
    }
    screen = io.messages.toScreen;
    log = io.messages.toLog;
    logUnit = io.messages.logUnit;
}

void MESSINI(IoState& io, bool screen, bool log, int logUnit) {
    if (log && logUnit == 0) {
        // Code 0 makes MESSTA return its built-in defaults, so the notice below reaches the screen
        // even if an earlier call had switched it off.
        io.messages = MessageSettings{};
        int code = 0;
        AMBUSY(io, 1, kMessageKey, code);
        MESSWRT(io, "MESSINI", "DORVIK messages to default");
        return;
    }
    // The sign of the unit is dropped: -40 and 40 both select unit 40. Settings and code are
    // stored before anything is reported, because the messages below are routed by them.
    io.messages = MessageSettings{screen, log, logUnit < 0 ? -logUnit : logUnit};
    int code = 1;
    AMBUSY(io, 1, kMessageKey, code);
    if (!log) return;
    if (!unitOpen(io, io.messages.logUnit)) {
        // Opened before the two messages, so that they can go to the new log as well.
        FOPNTX(io, io.messages.logUnit, "DORVIK.LOG", "NEW", "DEL");
        WARNING(io, "MESSINI", "logfile unit not open");
        MESSWRT(io, "MESSINI", "logfile DORVIK.LOG created");
    }
}

void writeMessageLine(IoState& io, std::string_view line) {
    bool screen = true, log = false;
    int unit = 0;
    MESSTA(io, screen, log, unit);
    if (screen) toScreen(io, line);
    if (log) toLog(io, unit, line);
}

void MESSWRT(IoState& io, std::string_view module, std::string_view message) {
    module = trimmed(module);
    message = trimmed(message);
    std::string line;
    if (module.empty() && message.empty())
        line = " WARNING from MESSWRT: both strings EMPTY";
    else if (message.empty())
        line = " " + std::string(module);
    else
        line = " " + std::string(module) + ": " + std::string(message);
    writeMessageLine(io, line);
}

void WARNING(IoState& io, std::string_view module, std::string_view message) {
    module = trimmed(module);
    message = trimmed(message);
    std::string line;
    if (module.empty() && message.empty())
        line = " WARNING from unspecified source";
    else if (message.empty())
        line = " WARNING from " + std::string(module);
    else
        line = " WARNING from " + std::string(module) + ": " + std::string(message);
    writeMessageLine(io, line);
}

void flushAllUnits(IoState& io) {
    for (int u = kFirstUnit; u <= kLastUnit; ++u)
        if (unitOpen(io, u)) flushUnit(io, u);
}

void fatalStop(IoState& io, std::string_view module, std::string_view message, const std::string& stopText,
               const std::string& located) {
    module = trimmed(module);
    message = trimmed(message);
    const std::string mod(module), msg(message);
    std::string logLine, screenLine, screenLine2, notice, notice2;
    if (msg.empty() && mod.empty()) {
        logLine = " Fatal execution error";
        screenLine = " Fatal execution error, press <Enter>";
        notice = " Fatal execution error, see also log-file";
    } else if (msg.empty()) {
        logLine = " Fatal execution error in " + mod;
        screenLine = " Fatal execution error in " + mod + ", press <Enter>";
        notice = " Fatal execution error in " + mod + ", see also log-file";
    } else {
        logLine = " ERROR in " + mod + ": " + msg;
        screenLine = logLine;
        screenLine2 = " Press <Enter>";
        notice = logLine;
        notice2 = " See also log-file";
    }
    bool screen = true, log = false;
    int unit = 0;
    // The settings are read once, before any output, and decide both the texts written and whether
    // to wait for Enter.
    MESSTA(io, screen, log, unit);
    if (screen) {
        toScreen(io, screenLine);
        if (!screenLine2.empty()) toScreen(io, screenLine2);
    }
    // Written before the wait below, so the log gets the text even if nobody answers the prompt.
    if (log) toLog(io, unit, logLine);
    if (screen) {
        // When input is not a terminal nobody can press Enter, and reading would use up a line of
        // redirected input.
        if (io.consoleIsTerminal) {
            std::string answer;
            std::getline(*io.consoleIn, answer);
        }
    } else {
        // With screen output off the console still gets a notice, so the run does not end
        // silently.
        toScreen(io, notice);
        if (!notice2.empty()) toScreen(io, notice2);
    }
    flushAllUnits(io);
    // The log line starts with a blank, which substr(1) removes: " ERROR in AMBUSY: too many
    // names" is thrown as "ERROR in AMBUSY: too many names". A given stopText replaces this.
    throw Stop(stopText.empty() ? std::string(trimmed(logLine.substr(1))) : stopText, located);
}

void FATALERR(IoState& io, std::string_view module, std::string_view message) {
    fatalStop(io, module, message, std::string());
}

std::string askConsole(IoState& io, std::string_view question, std::string_view defaultAnswer) {
    std::string prompt =
        " " + std::string(trimmed(question)) + " [" + std::string(trimmed(defaultAnswer)) + "]";
    // Short prompts are padded so that the colons line up; a longer prompt is kept whole.
    if (prompt.size() < kQuestionField) prompt.resize(kQuestionField, ' ');
    for (;;) {
        *io.consoleOut << prompt << ": ";
        io.consoleOut->flush();
        std::string answer;
        // A last line without a line end still counts as an answer; getline fails at the end of
        // input only when it has read nothing.
        if (std::getline(*io.consoleIn, answer)) {
            // Lines ending in CR LF leave the CR in the answer; without this an empty answer would
            // not select the default.
            if (!answer.empty() && answer.back() == '\r') answer.pop_back();
            std::string_view a = trimmed(answer);
            const auto first = a.find_first_not_of(' ');
            if (first == std::string_view::npos) return std::string(trimmed(defaultAnswer));
            return std::string(a.substr(first));
        }
        if (io.consoleIn->eof() || io.consoleIn->bad()) {
            toScreen(io, "");
            toScreen(io, " End_Of_File detected ; program STOP");
            flushAllUnits(io);
            throw Stop("End_Of_File detected ; program STOP");
        }
        // Any other read failure is cleared, since the stream would otherwise refuse every further
        // read, and the question is asked again.
        io.consoleIn->clear();
        toScreen(io, " Enter a CHARACTER string !!");
        toScreen(io, " Use <CTRL> Z  to STOP (<Command>. on Mac)");
    }
}

}  // namespace orvan::datafile
