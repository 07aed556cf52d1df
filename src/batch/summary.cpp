/*
 * Turns the results of cases into rows of text, writes those rows as a CSV file and reads such a
 * file back. A result is flattened by summaryFields, may be merged with rows of an earlier batch
 * by withKeptRows, and goes to disk through writeSummaryFile. The column layout is shared by
 * position: the header names, baseFields, the sub-run loops and the reader's fixed positions must
 * change together. Both directions rebuild the header from a column count with headerFor, so a
 * file is accepted only when its header is what the writer would produce.
 */
#include "batch/summary.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "batch/case_list.hpp"

namespace orvan::batch {

namespace {

// Indexed by the value of Outcome, and outcomeFromName casts a position back, so the order must be
// that of the enum: "missing" at position 3 is Outcome::missing.
constexpr std::array<const char*, 7> kOutcomeNames = {"completed", "interrupted", "stopped",  "missing",
                                                      "crashed",   "timeout",     "cancelled"};

std::string formatted(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

const char* outcomeName(Outcome o) {
    return kOutcomeNames[static_cast<std::size_t>(o)];
}

std::optional<Outcome> outcomeFromName(const std::string& name) {
    for (std::size_t i = 0; i < kOutcomeNames.size(); ++i)
        if (name == kOutcomeNames[i]) return static_cast<Outcome>(i);
    return std::nullopt;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::string& summaryHeader() {
    static const std::string header =
        "case,directory,base_name,outcome,exit_status,wall_seconds,simulated_days,time_steps,"
        "balance_error_cm,unconverged_steps,largest_balance_error_cm,message";
    return header;
}

// The order of the terms must match the order in which summaryFields appends the values; for n = 2
// the first name is rain_cm_2.
std::vector<std::string> subRunColumns(int n) {
    std::vector<std::string> names;
    for (const char* term : {"rain", "runoff", "evaporation", "transpiration", "bottom_flux", "drainage",
                             "storage_change", "balance_error"})
        names.push_back(std::string(term) + "_cm_" + std::to_string(n));
    return names;
}

namespace {

// Must equal the number of names in summaryHeader and of values in baseFields; headerFor counts
// the sub-run columns from here.
constexpr std::size_t kBaseColumns = 12;
constexpr std::size_t kSubRunColumns = 8;

std::string headerFor(std::size_t columns) {
    std::string header = summaryHeader();
    // Rounds up to whole sub-runs: 28 columns give (16 + 7) / 8 = 2, and 13 columns already give
    // 1. The comparison comes first because the unsigned subtraction would wrap for fewer than 12
    // columns.
    const std::size_t subRuns =
        columns > kBaseColumns ? (columns - kBaseColumns + kSubRunColumns - 1) / kSubRunColumns : 0;
    for (std::size_t n = 1; n <= subRuns; ++n)
        for (const std::string& c : subRunColumns(static_cast<int>(n))) header += "," + c;
    return header;
}

}  // namespace

std::string csvField(const std::string& value) {
    // Only a field with a separator, a quote or a line end is quoted; a"b becomes "a""b" and plain
    // text stays as it is.
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

bool readCsvRecord(std::istream& in, std::vector<std::string>& fields) {
    fields.clear();
    // Peeking before reading means that a line end at the very end of the file does not yield one
    // more, empty record.
    if (in.peek() == std::char_traits<char>::eof()) return false;
    std::string field;
    bool quoted = false;
    for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
        const char c = static_cast<char>(ch);
        if (quoted) {
            // Between quotes, commas and line ends are data, so one record may span several lines.
            if (c != '"') {
                field += c;
            } else if (in.peek() == '"') {
                // Of a doubled quote one is kept; the second is consumed here so that it does not
                // close the field.
                field += static_cast<char>(in.get());
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            // A carriage return outside quotes is dropped, so files with CRLF and LF line ends
            // read alike.
            field += c;
        }
    }
    // The last field has no comma after it and is added here. A blank line therefore gives one
    // empty field, which the callers test for.
    fields.push_back(field);
    return true;
}

static std::vector<std::string> baseFields(const CaseResult& r) {
    // A value that is not set becomes an empty field, which keeps it apart from a real 0.
    auto number = [](const auto& v) { return v ? std::to_string(*v) : std::string(); };
    return {std::to_string(r.index),
            r.directory,
            r.baseName,
            outcomeName(r.outcome),
            number(r.exitStatus),
            formatted("%.3f", r.wallSeconds),
            number(r.simulatedDays),
            number(r.timeSteps),
            r.balanceError ? formatted("%.6g", *r.balanceError) : std::string(),
            number(r.unconvergedSteps),
            r.largestBalanceError ? formatted("%.6g", *r.largestBalanceError) : std::string(),
            r.message};
}

// The length of a row tells how many sub-runs it holds: 12 + 8 per sub-run, so 28 fields for two.
// writeSummary sizes the header from it.
std::vector<std::string> summaryFields(const CaseResult& r) {
    std::vector<std::string> fields = baseFields(r);
    for (const SubRunBalance& b : r.subRuns)
        for (double v : {b.rain, b.runoff, b.evaporation, b.transpiration, b.bottomFlux, b.drainage,
                         b.storageChange, b.balanceError})
            fields.push_back(formatted("%.6g", v));
    return fields;
}

std::vector<std::vector<std::string>> withKeptRows(const std::vector<std::vector<std::string>>& kept,
                                                   std::vector<std::vector<std::string>> rows) {
    if (kept.empty()) return rows;
    rows.insert(rows.end(), kept.begin(), kept.end());
    const auto number = [](const std::vector<std::string>& r) {
        return r.empty() ? 0 : std::atoi(r[0].c_str());
    };
    // The sort compares numbers, not text, so case 10 follows case 9. Being stable, it leaves a
    // new row ahead of a kept row with the same number; neither is dropped.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const auto& a, const auto& b) { return number(a) < number(b); });
    return rows;
}

void writeSummary(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    // Starting from the base columns gives a full header even when there are no rows.
    std::size_t columns = kBaseColumns;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    const std::string header = headerFor(columns);
    // Counted again because headerFor rounds up to whole sub-runs: a widest row of 14 fields gets
    // 20 columns, and rows are padded to that width.
    columns = static_cast<std::size_t>(std::count(header.begin(), header.end(), ',')) + 1;
    out << header << "\n";
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < columns; ++i)
            out << (i ? "," : "") << (i < row.size() ? csvField(row[i]) : std::string());
        out << "\n";
    }
}

void writeSummaryFile(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows) {
    std::filesystem::path temporary = file;
    // The process number keeps two processes that write the same summary from sharing a temporary
    // file.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw UsageError("cannot write the summary " + temporary.string() + ": " + std::strerror(errno));
        writeSummary(out, rows);
        // Flushing brings out write errors, such as a full disk, while the old summary is still in
        // place; the block then closes the file before the rename.
        out.flush();
        if (!out) throw UsageError("cannot write the summary " + temporary.string());
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw UsageError("cannot write the summary " + file.string() + ": " + ec.message());
    }
}

std::vector<SummaryRow> readSummaryFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read the summary " + file.string() + ": " + std::strerror(errno));
    std::vector<std::string> fields;
    std::ostringstream header;
    if (!readCsvRecord(in, fields)) throw UsageError(file.string() + ": empty file, not a batch summary");
    for (std::size_t i = 0; i < fields.size(); ++i) header << (i ? "," : "") << fields[i];
    // headerFor gets the file's own column count, so any number of whole sub-runs passes, while 15
    // columns fail against the 20 names built for them.
    if (header.str() != headerFor(fields.size()))
        throw UsageError(file.string() + ": not a batch summary (header differs)");
    // Saved now because `fields` is reused for every following record.
    const std::size_t columns = fields.size();
    std::vector<SummaryRow> rows;
    for (int line = 2; readCsvRecord(in, fields); ++line) {
        const std::string where = file.string() + ":" + std::to_string(line) + ": ";
        if (fields.size() == 1 && fields[0].empty()) continue;
        // Besides catching damaged rows, this guarantees that the positions 0 and 3 used below
        // exist.
        if (fields.size() != columns)
            throw UsageError(where + std::to_string(fields.size()) + " fields instead of " +
                             std::to_string(columns));
        SummaryRow row;
        const std::string& index = fields[0];
        auto [ptr, ec] = std::from_chars(index.data(), index.data() + index.size(), row.index);
        // The whole field must be a number from 1 up: "12x" stops before the end of the text and
        // is refused, as are "0" and an empty field.
        if (ec != std::errc() || ptr != index.data() + index.size() || row.index < 1)
            throw UsageError(where + "bad case number '" + index + "'");
        const auto outcome = outcomeFromName(fields[3]);
        if (!outcome) throw UsageError(where + "unknown outcome '" + fields[3] + "'");
        row.outcome = *outcome;
        row.fields = fields;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace orvan::batch
