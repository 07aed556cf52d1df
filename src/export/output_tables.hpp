#pragma once
// The output files of a run read back by the field positions of their layouts: each data line
// becomes a row with its date, its sub-run and the texts of its fields exactly as printed
// (trimmed; a field of asterisks or the writer's "no value" text is empty). Wide profile lines
// become one row per compartment; the balance report becomes one row per term.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export/file_layouts.hpp"

namespace orvan::exporting {

struct Date {
    int year = 0, month = 0, day = 0;
    bool operator==(const Date&) const = default;
    auto operator<=>(const Date&) const = default;
};

// "2016-02-29".
std::string isoDate(const Date& d);
// Days from 1 January of year 1 (proleptic Gregorian calendar), to count days between dates.
long long dayIndex(const Date& d);

// The start dates of sub-runs 2, 3, ... of a run whose sub-runs continue one another; a date
// before the previous row's date starts the next sub-run as well (sub-runs repeating a period).
struct SubRunCalendar {
    std::vector<Date> laterStarts;
};

struct Row {
    Date date;
    int subRun = 1;
    int compartment = 0;  // profiles: the compartment of the row (1 = top)
    // Profiles: depth of the compartment centre (cm), exactly as the profile gives it when the
    // case's depths are known, otherwise as printed.
    std::string depth;
    std::string crop;                 // files of one crop each: the crop's name
    std::vector<std::string> values;  // one per value field of the layout, empty for no value
    bool initial = false;  // the initial profile of a new soil state (layouts with initialProfiles)
    int line = 0;          // data line of the file the row comes from (from 1)
};

// One term of a balance report.
struct ReportRow {
    int subRun = 1;
    Date start, end;       // the period of the sub-run
    std::string quantity;  // "profile", "water", "solute"
    std::string side;      // "storage", "in", "out" (empty for the profile depth)
    std::string term;      // "final", "rain", "drainage_level_1" ...
    std::string value;     // as printed
    std::string unit;
};

struct Table {
    const FileLayout* layout = nullptr;
    std::filesystem::path file;
    std::vector<const Field*> valueFields;  // the fields behind Row::values, in order
    std::vector<Row> rows;
    std::vector<ReportRow> report;
    std::vector<const void*> formsSeen;  // the line forms of the file's data lines (readRows)
};

// Reads an output file of the given layout. `fixedSubRun` > 0: every row belongs to that
// sub-run (one file per sub-run); 0: the sub-runs follow from the dates and the calendar.
// `depths` are the centre depths of compartments 1..n (index 0 unused), for the rows of
// profiles: the k-th line of a block of the profile file is compartment k.
Table readTable(const FileLayout& layout, const std::filesystem::path& file, int fixedSubRun,
                const SubRunCalendar& calendar, const std::vector<std::string>& depths);

// The same row by row, for the kinds of one line per row or per wide line (not the balance report
// nor the state blocks): `sink` receives each row as it is read, so no more than a line of the
// file is in memory (two wide lines for files of initial profiles); the table it is given (and
// returns) has the columns and no rows. The columns of variants are not pruned (readTable does).
Table readRows(const FileLayout& layout, const std::filesystem::path& file, int fixedSubRun,
               const SubRunCalendar& calendar, const std::vector<std::string>& depths,
               const std::function<void(const Table&, Row&&)>& sink);

// The trimmed text of a field, empty when it is asterisks or the field's "no value" text.
std::string fieldText(const std::string& line, std::size_t first, const Field& field);

}  // namespace orvan::exporting
