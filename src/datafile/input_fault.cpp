/*
 * Turns a located fault of the input into one line of text, which is either gathered or shown.
 * While a check is collecting, collectFault keeps the fault in the IoState and the caller reads
 * on; otherwise it returns false, and showFault can put the text on the console and in an open
 * log. Both build the text with faultText, and collectFault also compares those texts to recognise
 * a repeat.
 */
#include "datafile/input_fault.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "datafile/io_state.hpp"
#include "datafile/messages.hpp"
#include "datafile/text_helpers.hpp"
#include "datafile/units.hpp"

namespace orvan::datafile {

std::string faultText(const InputFault& f) {
    std::string text = std::string(trimmed(f.file));
    if (f.line > 0) text += ":" + std::to_string(f.line);
    if (!text.empty()) text += ": ";
    if (!f.keyword.empty()) {
        text += f.keyword;
        text += f.value.empty() ? ": " : " = " + f.value + " ";
    }
    text += f.problem;
    if (!f.remedy.empty()) text += "; " + f.remedy;
    return text;
}

std::string faultNumber(double value, bool asValue) {
    if (std::isnan(value)) return "nan";
    char buffer[40];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
    // With asValue, -15 comes out of to_chars as "-15" and becomes "-15.0". Text with a point or
    // an exponent stays as it is, and the 'n' keeps "inf" from becoming "inf.0".
    if (asValue && text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

std::string faultNumber(long long value) {
    return std::to_string(value);
}

InputFault rangeFault(std::string file, int line, std::string keyword, std::string value,
                      const std::string& min, const std::string& max, std::string_view what) {
    InputFault f;
    f.file = std::move(file);
    f.line = line;
    f.keyword = std::move(keyword);
    f.value = std::move(value);
    f.problem = min == max ? "is not " + min : "is outside " + min + " .. " + max;
    if (!what.empty()) f.problem += " (" + std::string(what) + ")";
    f.remedy = min == max ? "write " + min : "write a value from " + min + " to " + max;
    return f;
}

void showFault(IoState& io, std::string_view routine, const InputFault& fault) {
    const std::string text = faultText(fault);
    io.consoleOut->write(text.data(), static_cast<std::streamsize>(text.size()));
    *io.consoleOut << '\n';
    io.consoleOut->flush();
    bool screen = true, log = false;
    int unit = 0;
    // Only the log flag and unit are used from here on; the console has its text already, whatever
    // the screen setting.
    MESSTA(io, screen, log, unit);
    const std::string prefix = routine.empty() ? " ERROR: " : " ERROR in " + std::string(routine) + ": ";
    if (log && tryWriteLine(io, unit, prefix + text)) flushUnit(io, unit);
}

bool collectFault(IoState& io, const InputFault& fault, bool steers) {
    FaultCollector& c = io.faults;
    if (!c.collecting) return false;
    // A file read again (for each sub-run) repeats its faults: each is kept once. A value that
    // has a fault already gets no second one from a later check of the bound it was set to.
    const std::string text = faultText(fault);
    const bool known = std::any_of(c.faults.begin(), c.faults.end(), [&](const InputFault& f) {
        return faultText(f) == text || (!fault.keyword.empty() && f.keyword == fault.keyword &&
                                        f.file == fault.file && f.line == fault.line);
    });
    // Tested before dependentFile is set below, so a steering fault is itself kept and only later
    // ones of that file are dropped.
    if (c.dependentFile != fault.file && !known) {
        c.faults.push_back(fault);
        // The log of the check holds each fault as a run's log would.
        bool screen = true, log = false;
        int unit = 0;
        MESSTA(io, screen, log, unit);
        if (log && tryWriteLine(io, unit, " ERROR: " + text)) flushUnit(io, unit);
    }
    if (steers) c.dependentFile = fault.file;
    // True also for a repeated or dropped fault: the caller must read on in those cases too.
    return true;
}

}  // namespace orvan::datafile
