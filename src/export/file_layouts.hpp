#pragma once
// The layouts of the fixed-column output files, one description per file kind: which lines
// hold data, and the fields of a data line in order with their widths, names, units and long
// names. The export reads the files by these field positions; adding a file kind is adding an
// entry to the table.
#include <string>
#include <vector>

namespace orvan::exporting {

// What a field of a data line holds.
enum class FieldRole {
    Skip,       // blanks or a repeated date: not exported
    Date,       // day/month/year: " 1/03/2002" (the day may be blank-padded or have a leading zero)
    Year,       // the year of the date, with a day number in a DayNumber field
    DayNumber,  // day number 1..366 of the year
    Depth,      // depth of a compartment centre (cm, negative below the surface): the depth of the row
    Value,      // a number of the row
    Text,       // a text of the row (a flag letter); in the CSV file only
    Repeated,   // the rest of the line: one field of this width per compartment (wide profile lines)
};

struct Field {
    FieldRole role = FieldRole::Value;
    int width = 0;
    std::string name;      // CSV column and NetCDF variable name
    std::string unit;      // as in the CSV header ("cm"), "1" for a number without unit
    std::string longName;  // NetCDF long_name
    std::string missing;   // the text the writer prints for "no value" (-99.9 without soil heat)
    bool daily = false;    // state blocks: a value of the day, not of a compartment
    int variant = 0;       // state blocks: only in files of this variant (0: both)
};

// Where the name of a file of the kind comes from.
enum class FileNaming {
    PerSubRun,  // path + outfil(sub-run) + extension
    Fixed,      // path + the name part of a key-file keyword + extension (one file per run)
};

// How the data lines of a file of the kind are arranged.
enum class FileForm {
    TimeSeries,   // one line per output day
    Profile,      // one line per compartment and output day (long form already)
    WideProfile,  // one line per output day, with a Repeated field per compartment
    Report,       // the balance report of each sub-run (label : value lines)
    StateBlocks,  // state and flux files for external models: initial and daily blocks of records
};

// The fields of one form of data line, in files that hold lines of several forms.
struct LineVariant {
    std::string header;  // the form holds from the comment line that begins with this text on
    std::string prefix;  // or: the form of the data lines that begin with this text
    std::vector<Field> fields;
};

struct FileLayout {
    std::string kind;       // short name of the kind, used as CSV file suffix and NetCDF group: "wba"
    std::string extension;  // ".wba"; with `numbered` the extension is followed by a digit 1..9
    std::string title;      // what the file holds
    FileNaming naming = FileNaming::PerSubRun;
    std::string nameKeyword;  // FileNaming::Fixed: the key-file keyword of the name part ("airnam")
    FileForm form = FileForm::TimeSeries;
    std::string linePrefix;  // data lines begin with this text (after it the fields start); empty: any
    std::vector<Field> fields;
    // WideProfile: the compartment of the k-th repeated value (k = 0, 1, ...) is
    // repeatFirst + k * repeatStep.
    int repeatFirst = 1;
    int repeatStep = 1;
    // Files of several line forms (crop files of the three crop kinds, increment and cumulative
    // lines): the forms, whose value fields together make the columns. With `mergeSameDate` a
    // line of another form with the date of the row before completes that row.
    std::vector<LineVariant> variants = {};
    bool mergeSameDate = false;
    bool numbered = false;  // one file per crop: extension + the crop's number 1..9
    // A line dated as the next data line is the initial profile of a new soil state (its first
    // value is then no air temperature): the rows get initial = true.
    bool initialProfiles = false;
    // State blocks: the variant of the files (1 short, 2 long) and whether they are binary.
    int variant = 0;
    bool binary = false;
};

// Every file kind the export knows.
const std::vector<FileLayout>& fileLayouts();

// The layout of a kind ("wba"); nullptr when unknown.
const FileLayout* findLayout(const std::string& kind);

}  // namespace orvan::exporting
