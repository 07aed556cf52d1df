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
    std::vector<std::string> depths;  // centre depth of compartments 1..numnod as printed (F7.1)
    std::vector<OutputFile> files;    // in the order of the layout table
};

// Reads the key file `baseName`.kfl in `dir` (and its profile, for the depths) and lists the
// output files that exist. Stops (orvan::Stop) when the key file cannot be read.
CaseOutputs findCaseOutputs(const std::filesystem::path& dir, const std::string& baseName);

}  // namespace orvan::exporting
