#pragma once
// One NetCDF-4 file per case following the CF conventions, one group per kind of output file:
// time series as variables over `time` (days since the first day of the run, proleptic
// Gregorian calendar), profile variables over `time` x `compartment` (with the centre heights
// `z`, cm, positive up), the balance reports over `sub_run`; units and long names as attributes; the project
// of the key file and the program version as global attributes. Values are the printed values of the
// fixed-column files; a missing value is the fill value.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/case_outputs.hpp"
#include "export/output_tables.hpp"

namespace orvan::exporting {

// The output days of profile files (date and sub-run, in file order) and the compartments they
// hold, gathered before a profile group is written: what its dimensions need.
struct ProfileDays {
    std::vector<std::pair<Date, int>> days;
    std::vector<bool> present;         // present[c]: compartment c has values
    std::vector<std::string> printed;  // printed[c]: its depth as the rows give it
    // Counts the row in; true when it starts the next output day. Initial profiles count not.
    bool add(const Row& r);
};

// A profile group written one output day after the other: no more than a day's rows in memory.
class ProfileStream {
  public:
    // Defines the group in the file `file` (a NetCDF id) with the columns `fields` of the rows;
    // columns with leaveOut[k] set are not written.
    ProfileStream(int file, const CaseOutputs& outputs, const FileLayout& layout,
                  const std::vector<const Field*>& fields, const ProfileDays& days,
                  const std::vector<bool>& leaveOut, const std::string& sourceFiles);
    ~ProfileStream();
    // The rows of the next output day (initial profiles left out).
    void day(const std::vector<const Row*>& rows);

  private:
    struct Variables;
    std::unique_ptr<Variables> v_;
};

// The NetCDF file of a case, made group by group (one per kind of file).
class NetcdfExport {
  public:
    // Creates (replacing) the file with its global attributes.
    NetcdfExport(const std::filesystem::path& target, const CaseOutputs& outputs);
    ~NetcdfExport();
    NetcdfExport(const NetcdfExport&) = delete;
    NetcdfExport& operator=(const NetcdfExport&) = delete;

    // The group of a kind of time series or balance reports from its tables read whole (nothing
    // when they hold no row); profiles go through addProfiles.
    void addGroup(const FileLayout& layout, const std::vector<const Table*>& tables);
    // A profile group to be fed day by day.
    // Columns with leaveOut[k] set are not written.
    std::unique_ptr<ProfileStream> addProfiles(const FileLayout& layout,
                                               const std::vector<const Field*>& fields,
                                               const ProfileDays& days, const std::vector<bool>& leaveOut,
                                               const std::string& sourceFiles);
    void close();

  private:
    std::filesystem::path target_;
    const CaseOutputs& outputs_;
    int id_ = -1;
};

}  // namespace orvan::exporting
