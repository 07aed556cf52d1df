#pragma once
// What the export needs to know of a case, read from its key file and profile with the
// model's own readers: the names of the output files the run wrote, the sub-runs and their
// start dates, and the depths of the compartments.
#include <filesystem>
#include <string>
#include <vector>

#include "export/output_tables.hpp"

namespace orvan::exporting {

// One output file of the run that exists.
struct OutputFile {
    const FileLayout* layout = nullptr;
    std::filesystem::path path;
    int fixedSubRun = 0;  // > 0: the file of that sub-run alone
};

struct CaseOutputs {
    std::string baseName;  // of the key file
    std::string project;
    Date start;  // first day of the run
    int subRuns = 1;
    SubRunCalendar calendar;
    // Centre depth of compartments 1..numnod (index 0 unused) exactly as the profile gives it, in
    // the shortest text that reads back to the same double, and their thicknesses (cm).
    std::vector<std::string> depths;
    std::vector<double> thicknesses;
    // crops[k][c]: crop c of sub-run k's calendar (index 0 unused).
    struct CalendarCrop {
        std::string name;  // its crop data file
        int swcf = 0;      // what its crop files print as CF/H: 1 a crop factor, 2 a height (cm), 0 unknown
    };
    std::vector<std::vector<CalendarCrop>> crops;
    std::vector<OutputFile> files;  // in the order of the layout table
    // The NetCDF files the run wrote itself (swnetcdf = 1): outfil + ".nc" of each sub-run (one
    // file with sw1fil = 1), those that exist and are not older than the sub-run's ".bal".
    std::vector<std::filesystem::path> runNetcdf;

    // Whether the files are those of the last run, and complete: the success marker is there and
    // neither it nor an output file is older than an input file. `staleReason` tells why not.
    bool current = true;
    std::string staleReason;

    // Crop number `crop` of `subRun` (an empty entry when unknown).
    CalendarCrop crop(int subRun, int crop) const;
};

// The message of a refusal to read outputs that are not those of a finished last run.
inline constexpr const char* kStaleOutputs = "the outputs are from an earlier or unfinished run";

// Reads the key file `baseName`.kfl in `dir` (and its profile, for the depths) and lists the
// output files that exist. Stops (orvan::Stop) when the key file cannot be read.
CaseOutputs findCaseOutputs(const std::filesystem::path& dir, const std::string& baseName);

// The crop's number of a file of one crop each (".cr2" gives 2), 0 for other files.
int cropNumber(const OutputFile& file);
// Reads the file of the case by its layout; the rows of a crop's file get the crop's name.
Table readOutputFile(const CaseOutputs& outputs, const OutputFile& file);

// Stops (orvan::Stop) with kStaleOutputs and the reason unless the outputs are current or `force`.
void requireCurrentOutputs(const CaseOutputs& outputs, bool force);

}  // namespace orvan::exporting
