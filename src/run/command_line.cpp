#include "run/command_line.hpp"

namespace orvan {

std::string keyFileBaseName(std::string_view argument) {
    constexpr std::string_view kExtension = ".kfl";
    std::string name(argument);
    if (name.size() > kExtension.size() && name.ends_with(kExtension))
        name.resize(name.size() - kExtension.size());
    return name;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    if (args.empty()) return c;
    const std::string& first = args[0];
    if (first == "batch" || first == "check" || first == "export" || first == "keywords" ||
        first == "weather-csv") {
        c.action = first == "batch"      ? CommandLine::Action::Batch
                   : first == "check"    ? CommandLine::Action::Check
                   : first == "export"   ? CommandLine::Action::Export
                   : first == "keywords" ? CommandLine::Action::Keywords
                                         : CommandLine::Action::WeatherCsv;
        c.rest.assign(args.begin() + 1, args.end());
        return c;
    }
    if (first == "help" || first == "--help" || first == "-h") {
        c.action = CommandLine::Action::Help;
        return c;
    }
    if (first == "--version") {
        c.action = CommandLine::Action::Version;
        return c;
    }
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
