/*
 * Turns the program's arguments into one CommandLine. A sub-command in first place takes the
 * remaining arguments unread; otherwise the NetCDF switch is filtered out and the rest must be
 * help, version or a single key file name. Faults are returned as an action with a text, not
 * thrown, so the caller has to test the action.
 */
#include "run/command_line.hpp"

namespace orvan {

std::string keyFileBaseName(std::string_view argument) {
    constexpr std::string_view kExtension = ".kfl";
    std::string name(argument);
    // The strict comparison keeps a bare ".kfl" as it is instead of leaving an empty name;
    // "wet.kfl" (7 characters) is cut to 3, "wet".
    if (name.size() > kExtension.size() && name.ends_with(kExtension))
        name.resize(name.size() - kExtension.size());
    return name;
}

CommandLine parseCommandLine(const std::vector<std::string>& given) {
    CommandLine c;
    if (given.empty()) return c;
    const std::string& command = given[0];
    if (command == "batch" || command == "check" || command == "export" || command == "keywords" ||
        command == "weather-csv") {
        c.action = command == "batch"      ? CommandLine::Action::Batch
                   : command == "check"    ? CommandLine::Action::Check
                   : command == "export"   ? CommandLine::Action::Export
                   : command == "keywords" ? CommandLine::Action::Keywords
                                           : CommandLine::Action::WeatherCsv;
        c.rest.assign(given.begin() + 1, given.end());
        return c;
    }
    // `--netcdf` is taken out wherever it stands; the rest reads as without it.
    std::vector<std::string> args;
    for (const std::string& a : given) {
        if (a == "--netcdf")
            c.netcdf = true;
        else
            args.push_back(a);
    }
    // With the switch alone the defaults stand: a run of "orvan".
    if (args.empty()) return c;
    const std::string& first = args[0];
    if (first == "help" || first == "--help" || first == "-h") {
        c.action = CommandLine::Action::Help;
        return c;
    }
    if (first == "--version") {
        c.action = CommandLine::Action::Version;
        return c;
    }
    // Error holds unless exactly one argument without a leading dash is left.
    c.action = CommandLine::Action::Error;
    if (first.starts_with("-")) {
        c.error = "unknown option " + first;
    } else if (args.size() > 1) {
        c.error = "one key file is run at a time; " + args[1] + " is not expected after " + first;
    } else {
        c.action = CommandLine::Action::Run;
        c.baseName = keyFileBaseName(first);
    }
    return c;
}

}  // namespace orvan
