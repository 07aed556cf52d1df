#pragma once
// The command line of the program: what to do and with which key file. Kept apart from the
// program entry so that options are parsed in one place.
#include <string>
#include <string_view>
#include <vector>

namespace orvan {

struct CommandLine {
    enum class Action { Run, Help, Version, Batch, Check, Export, Keywords, WeatherCsv, Error };
    Action action = Action::Run;
    std::string baseName = "orvan";  // key file without ".kfl"
    std::vector<std::string> rest;   // the arguments of a sub-command
    std::string error;               // for Action::Error: what is wrong with the arguments
    bool netcdf = false;             // `--netcdf` among a run's arguments: it writes its NetCDF file
};

// The key file's base name of an argument: "wet" and "wet.kfl" both name wet.kfl.
std::string keyFileBaseName(std::string_view argument);

// `orvan [NAME | NAME.kfl]`, `orvan help | --help | -h`, `orvan --version`, `orvan batch ...`,
// `orvan check ...`, `orvan export ...`, `orvan keywords ...`, `orvan weather-csv ...` (the run's
// options -C and --set taken out first); `--netcdf` anywhere among the arguments of a run. An
// unknown option or a second name is an error.
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace orvan
