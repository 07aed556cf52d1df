/*
 * Writes a table as comma-separated lines, either whole or row by row for a caller that never
 * holds the full table. A balance report has its own eight fixed columns and is written only by
 * the whole-table route. The header and row writers test the same layout switches in the same
 * order, so a column added to one must be added to the other at the same place.
 */
#include "export/csv_export.hpp"

#include <ostream>

namespace orvan::exporting {

std::string columnHeading(const Field& field) {
    return field.unit.empty() ? field.name : field.name + " [" + field.unit + "]";
}

void writeCsv(std::ostream& out, const Table& table) {
    const FileLayout& layout = *table.layout;
    if (layout.form == FileForm::Report) {
        out << "sub_run,period_start,period_end,quantity,side,term,value,unit\n";
        for (const ReportRow& r : table.report)
            out << r.subRun << ',' << isoDate(r.start) << ',' << isoDate(r.end) << ',' << r.quantity << ','
                << r.side << ',' << r.term << ',' << r.value << ',' << r.unit << '\n';
        return;
    }
    writeCsvHeader(out, table);
    for (const Row& row : table.rows) writeCsvRow(out, table, row);
}

void writeCsvHeader(std::ostream& out, const Table& table) {
    const FileLayout& layout = *table.layout;
    out << "date,sub_run";
    if (layout.numbered) out << ",crop";
    if (layout.initialProfiles) out << ",initial";
    if (layout.form != FileForm::TimeSeries) out << ",compartment,depth [cm]";
    // Headings and values are matched by position alone: the n-th value field heads the n-th entry
    // of a row's values.
    for (const Field* f : table.valueFields) out << ',' << columnHeading(*f);
    out << '\n';
}

void writeCsvRow(std::ostream& out, const Table& table, const Row& row) {
    const FileLayout& layout = *table.layout;
    out << isoDate(row.date) << ',' << row.subRun;
    if (layout.numbered) out << ',' << row.crop;
    if (layout.initialProfiles) out << ',' << (row.initial ? 1 : 0);
    if (layout.form != FileForm::TimeSeries) out << ',' << row.compartment << ',' << row.depth;
    for (const std::string& v : row.values) out << ',' << v;
    out << '\n';
}

// Only the last dot is replaced, so "a.b.wba" gives "a.b_wba.csv". Keeping the old extension in
// the name stops outputs that share a base name from overwriting each other.
std::string csvFileName(const std::filesystem::path& outputFile) {
    std::string name = outputFile.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name[dot] = '_';
    return name + ".csv";
}

}  // namespace orvan::exporting
