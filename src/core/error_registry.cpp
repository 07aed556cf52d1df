/*
 * Keeps problems as a capped list of records in order of registration, with texts padded to a
 * fixed width. The named setters pass through one routine that checks capacity and severity;
 * queries, retrieval, removal and report scan the same list. A separate status number is raised by
 * fatal registrations and outlives the records.
 */
#include "core/error_registry.hpp"

#include <algorithm>
#include <ostream>

#include "textfmt/fixed_format.hpp"

namespace orvan {

using textfmt::padded;

void ErrorRegistry::ERRORSETERROR(int code, std::string_view summary, int severity, std::string_view source) {
    // From the 101st on, records are dropped without notice, so the earliest ones are kept.
    if (static_cast<int>(records_.size()) >= kMaxRecords) return;
    if (severity < 0 || severity > 10) {
        // The caller's code and texts are not stored: severity 11 leaves a record with code 0 and
        // severity 2.
        records_.push_back({0, padded("Error level not in range 0..10", kTextLength),
                            padded("ERROR module", kTextLength), kError});
        return;
    }
    records_.push_back({code, padded(summary, kTextLength), padded(source, kTextLength), severity});
}

void ErrorRegistry::SETINFORMATIONAL(int code, std::string_view summary, std::string_view source) {
    ERRORSETERROR(code, summary, kInformational, source);
}
void ErrorRegistry::SETWARNING(int code, std::string_view summary, std::string_view source) {
    ERRORSETERROR(code, summary, kWarning, source);
}
void ErrorRegistry::SETERROR(int code, std::string_view summary, std::string_view source) {
    ERRORSETERROR(code, summary, kError, source);
}
// Three calls from status 0 give 300. Of the registration routines only this one raises the
// status; severity 3 passed to ERRORSETERROR or SETUSERERROR just adds a record.
void ErrorRegistry::SETFATALERROR(int code, std::string_view summary, std::string_view source) {
    ERRORSETERROR(code, summary, kFatal, source);
    // Raised also when the registry is full, so that the run still stops.
    errorStatus_ = errorStatus_ == 0 ? 100 : errorStatus_ + 100;
}
void ErrorRegistry::SETUSERERROR(int code, std::string_view summary, int severity, std::string_view source) {
    ERRORSETERROR(code, summary, severity, source);
}

bool ErrorRegistry::ERRORFINDSEV(int severity) const {
    return std::any_of(records_.begin(), records_.end(),
                       [severity](const ErrorRecord& r) { return r.severity == severity; });
}

void ErrorRegistry::ERRORGETERROR(int n, int severity, int& code, std::string& summary, std::string& source,
                                  int length) const {
    int seen = 0;
    for (const ErrorRecord& r : records_) {
        if (r.severity != severity) continue;
        // Counts matching records only; n below 1 matches none and ends in code -1.
        if (++seen == n) {
            code = r.code;
            summary = padded(r.summary, length);
            source = padded(r.source, length);
            return;
        }
    }
    code = -1;
    summary.assign(static_cast<std::size_t>(std::max(length, 0)), ' ');
    source = summary;
}

void ErrorRegistry::ERRORCLEARLEVEL(int severity) {
    std::erase_if(records_, [severity](const ErrorRecord& r) { return r.severity == severity; });
}

void ErrorRegistry::WRITEERRORS(std::ostream& out) const {
    if (records_.empty()) return;
    out << "code source" << std::string(7, ' ') << "summary" << std::string(76, ' ') << "severity\n";
    for (const ErrorRecord& r : records_) {
        // Twelve characters of source and a blank fill the header's 13 columns; longer names are
        // cut.
        out << textfmt::I(r.code, 4) << ' ' << r.source.substr(0, 12) << ' ' << r.summary
            << textfmt::I(r.severity, 4) << '\n';
    }
}

}  // namespace orvan
