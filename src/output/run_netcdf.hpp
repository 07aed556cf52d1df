#pragma once
// The NetCDF file a run writes itself (key-file switch `swnetcdf` = 1 or `orvan --netcdf`): one
// flat CF-1.8 file of a time series of profiles, the values of every output day at double
// precision. Dimensions `time` (unlimited; the end of each output day, in days since the first
// day of the run) and `compartment` (1..numnod), with the coordinates `z` (centre height of the
// compartment, cm, negative below the surface) and its bounds, `time_bnds` for the sums over an
// output period, `sub_run` along time, the field's latitude and longitude. Which variables the
// file holds is told when it is created; each output day then appends one record of them.
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/run_netcdf_state.hpp"

namespace orvan::output {

// What a variable holds per record.
enum class RecordShape {
    Value,    // one number of the output day
    Profile,  // one number per compartment
    Text,     // a name (the crop on the field), empty for none
};

struct RecordVariable {
    std::string name;
    RecordShape shape = RecordShape::Value;
    std::string units;  // CF units ("cm", "1", "degC")
    std::string longName;
    std::string standardName;  // CF standard name, empty where none exists
    std::string cellMethods;   // "time: sum", "time: point" ...
};

struct RunNetcdfLayout {
    std::string title;
    std::string project;
    std::string version;    // program version text
    std::string timeUnits;  // "days since 2002-01-01 00:00:00"
    double latitude = 0.0;
    // Compartment centres and thicknesses (cm), compartments 1..numnod in the order of the vectors.
    std::vector<double> z, dz;
    std::vector<RecordVariable> variables;
};

// One output day: per variable of the layout, in order, the value (Value), the profile of
// numnod values (Profile) or the text (Text). Missing values are NaN (written as the fill value).
struct OutputRecord {
    double time = 0.0;         // end of the output day
    double periodStart = 0.0;  // start of the period the sums of the record cover
    int subRun = 1;
    std::vector<double> values;                     // Value variables, in order
    std::vector<std::span<const double>> profiles;  // Profile variables, in order
    std::vector<std::string> texts;                 // Text variables, in order
};

class RunNetcdfFile : public OpenNetcdfFile {
  public:
    // Creates (replacing) the file and defines its variables. Stops (orvan::Stop) when the
    // library cannot be opened or the file cannot be made.
    RunNetcdfFile(const std::filesystem::path& target, const RunNetcdfLayout& layout);
    ~RunNetcdfFile() override;
    RunNetcdfFile(const RunNetcdfFile&) = delete;
    RunNetcdfFile& operator=(const RunNetcdfFile&) = delete;

    void append(const OutputRecord& record);
    // Marks the file as holding every output day of its run (global attribute run_complete = 1)
    // and writes the buffers out; the file stays open for more records.
    void markComplete();
    // Closes the file; a file closed without markComplete keeps run_complete = 0.
    void close();

    const std::filesystem::path& path() const { return path_; }
    std::size_t records() const { return records_; }

  private:
    struct Ids;
    std::filesystem::path path_;
    int id_ = -1;
    std::size_t numnod_ = 0;
    std::size_t records_ = 0;
    std::unique_ptr<Ids> ids_;
};

}  // namespace orvan::output
