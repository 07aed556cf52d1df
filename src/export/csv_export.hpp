#pragma once
// Tidy CSV files of the output tables: a header row of column names with units in brackets,
// ISO dates, a column for the sub-run, no padding, empty fields for missing values; profiles in
// long form (one row per date and compartment).
#include <filesystem>
#include <iosfwd>
#include <string>

#include "export/output_tables.hpp"

namespace orvan::exporting {

// "rain_gross [cm]"; a field without a unit is its name alone.
std::string columnHeading(const Field& field);

void writeCsv(std::ostream& out, const Table& table);
// The same in pieces, for rows that are read one at a time: the header row of the table's
// columns (not for the balance report), then each row.
void writeCsvHeader(std::ostream& out, const Table& table);
void writeCsvRow(std::ostream& out, const Table& table, const Row& row);

// The CSV file of an output file: its name with the extension's dot as "_" and ".csv"
// ("bare.wba" gives "bare_wba.csv").
std::string csvFileName(const std::filesystem::path& outputFile);

}  // namespace orvan::exporting
