// Program entry: `orvan [-C DIR] [--set FILE:KEYWORD=VALUE]... [name]` runs the key file
// name.kfl (default orvan.kfl) in the working directory or DIR; `orvan batch ...` runs many
// cases (src/batch/); `orvan check`, `orvan export` and `orvan keywords` are the users' tools
// (src/check/, src/export/, src/datafile/keyword_reference.hpp).
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_main.hpp"
#include "check/case_check.hpp"
#include "core/run_state.hpp"
#include "core/stop.hpp"
#include "export/export_command.hpp"
#include "model/simulation.hpp"
#include "run/command_line.hpp"
#include "datafile/keyword_reference.hpp"
#include "run/model_routines.hpp"
#include "run/run_options.hpp"
#include "weather/weather_csv_command.hpp"

namespace {

// The stream is a parameter because the same text goes to standard output when help is asked for
// and to standard error after a wrong command line.
void usage(std::ostream& out) {
    out << "Usage: orvan [-C dir] [--set file:keyword=value]... [name | name.kfl]\n"
           "       orvan batch [options] LIST   (many runs; orvan batch --help)\n"
           "       orvan check [-C dir] [--set file:keyword=value]... [name]\n"
           "       orvan export [-C dir] [--csv] [--netcdf] [--out dir] [name]\n"
           "       orvan keywords [filekind]\n"
           "       orvan weather-csv DIR [name]\n"
           "  Runs the key file name.kfl (default: orvan.kfl) in the working directory, or in dir.\n"
           "  --set gives a keyword of an input file another value for this run only, written as in\n"
           "  the file (a list as \"10*1.0 90*2.0\", a text between quotes, a date as 31-dec-2016);\n"
           "  the files are not changed.\n"
           "  Messages go to orvan.log; orvan.oke is written when the run ends normally.\n"
           "  Exit status: 0 normal end, 1 simulation interrupted (see orvan.log), 2 stopped on an error.\n"
           "Options:\n"
           "  help, --help, -h  this text\n"
           "  --netcdf          the run also writes its values at full precision into outfil.nc\n"
           "  --version         version of the model and of this build\n"
           "Commands:\n"
           "  check      reads the case's input files without running it and reports missing files,\n"
           "             errors and names no reader uses (exit 0 the case would start, 1 only\n"
           "             unused names, 2 an error)\n"
           "  keywords   every keyword of each input file kind (kfl, pfd, sol, bbc, cal, crp, irg, cap,\n"
           "             drb, dre, slt, hea, weather): type, unit, range, default and when it is read\n"
           "  export     converts the output files of a run into CSV files (--csv) and one NetCDF\n"
           "             file (--netcdf), both without either option, in the case directory or in\n"
           "             --out dir\n"
           "  weather-csv  writes the yearly weather files of the case in DIR into one CSV file\n"
           "A key file named batch.kfl, check.kfl, export.kfl, keywords.kfl, help.kfl or weather-csv.kfl\n"
           "is run with `orvan batch.kfl` and so on.\n";
}

}  // namespace

// Control passes through three stages: commands that read their own arguments, then the common
// options and the parsed command, and last the run itself. Each branch returns the exit status of
// the program, and a run is the one action that goes on past the switch.
int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    // batch and weather-csv read their own arguments.
    if (!all.empty() && all[0] == "batch")
        return orvan::batch::batchMain({all.begin() + 1, all.end()}, orvan::check::overrideProblems);
    // This test and the one for batch look at the first argument before takeRunOptions sees the
    // list, so that options such as --set reach these commands untouched.
    if (!all.empty() && all[0] == "weather-csv")
        return orvan::weather::runWeatherCsvCommand({all.begin() + 1, all.end()}, std::cout, std::cerr);
    // -C DIR and --set FILE:KEYWORD=VALUE, anywhere before or after the command or the name.
    orvan::RunOptions options;
    // A malformed option and a missing directory end the same way, since the directory test throws
    // the type that is caught here: message, usage text and the status for a stopped run.
    try {
        options = orvan::takeRunOptions(all);
        if (!options.dir.empty() && !std::filesystem::is_directory(options.dir))
            throw std::invalid_argument("-C " + options.dir.string() + ": no such directory");
    } catch (const std::invalid_argument& e) {
        std::cerr << "orvan: " << e.what() << "\n";
        usage(std::cerr);
        return orvan::kRunStopped;
    }
    // Without -C the case directory is the current one. A relative -C is resolved against the
    // current directory at this point, so later code gets a full path.
    const std::filesystem::path dir =
        options.dir.empty() ? std::filesystem::current_path() : std::filesystem::absolute(options.dir);
    // The command is parsed from options.rest, what is left after the run options have been taken
    // out, so -C and --set may stand on either side of the command or the name.
    const orvan::CommandLine command = orvan::parseCommandLine(options.rest);
    using Action = orvan::CommandLine::Action;
    switch (command.action) {
        case Action::Help:
            usage(std::cout);
            return 0;
        case Action::Version: {
            // The version texts are the default values of a RunState, so no simulation or key file
            // is needed to print them.
            orvan::RunState defaults;
            std::cout << defaults.versionText << " (" << defaults.versionDate << "), build "
                      << ORVAN_BUILD_VERSION << "\n";
            return 0;
        }
        case Action::Error:
            std::cerr << "orvan: " << command.error << "\n";
            usage(std::cerr);
            return orvan::kRunStopped;
        // Reached only when batch was not the very first argument, for instance behind -C;
        // otherwise the test at the top has already returned. The same holds for weather-csv
        // below.
        case Action::Batch:
            return orvan::batch::batchMain(command.rest, orvan::check::overrideProblems);
        case Action::WeatherCsv:
            return orvan::weather::runWeatherCsvCommand(command.rest, std::cout, std::cerr);
        case Action::Check:
        case Action::Export:
        case Action::Keywords: {
            // The users' tools, as sub-commands ahead of a run's name.
            const char* name = command.action == Action::Check    ? "check"
                               : command.action == Action::Export ? "export"
                                                                  : "keywords";
            // The tools have their own handler so that an error is reported under the name of the
            // tool and not as a stopped simulation.
            try {
                // The check is handled ahead of the --set test because it accepts overrides: it
                // judges the case with the values a run would use.
                if (command.action == Action::Check)
                    return orvan::check::runCheckCommand(command.rest, std::cout, std::cerr, dir, options.overrides);
                // Only export and keywords get this far. They have no use for overrides, so --set
                // is refused with a message and not silently ignored.
                if (!options.overrides.empty()) {
                    std::cerr << " orvan " << name << ": --set applies to a run and to orvan check\n";
                    return orvan::kRunStopped;
                }
                if (command.action == Action::Keywords)
                    return orvan::runKeywordsCommand(command.rest, std::cout, std::cerr);
                return orvan::exporting::runExportCommand(command.rest, std::cout, std::cerr, dir);
            } catch (const std::exception& e) {
                std::cerr << " orvan " << name << " stopped: " << e.what() << "\n";
                return orvan::kRunStopped;
            }
        }
        // The other actions return from within the switch; this one leaves it and continues with
        // the run below.
        case Action::Run:
            break;
    }
    // Stop is caught before std::exception because its message has already been written by the
    // routine that threw it; any other exception still needs one.
    try {
        // Values set for the run must name a file the case reads and a keyword a reader asks.
        const std::vector<std::string> problems =
            orvan::check::overrideProblems(dir, command.baseName, options.overrides);
        // All problems are printed before the run is refused, so several wrong --set options can
        // be corrected at once. This happens before the Simulation is built, so a wrong override
        // never starts a run.
        for (const std::string& p : problems) std::cerr << " orvan: " << p << "\n";
        if (!problems.empty()) return orvan::kRunStopped;
        orvan::Simulation sim(dir);
        // The overrides and the NetCDF request have to be in place before ORVAN is called, since
        // it does the whole run and returns only at its end.
        sim.reader.overrides = options.overrides;
        sim.run.netcdfRequested = command.netcdf;
        orvan::OrvanRoutines routines;
        // The value returned by ORVAN becomes the exit status, which lets a calling script tell a
        // normal end from an interrupted simulation.
        return orvan::ORVAN(sim, routines, command.baseName);
    } catch (const orvan::Stop&) {
        // The message has been written to the log and the screen by the routine that stopped.
        return orvan::kRunStopped;
    } catch (const std::exception& e) {
        // This message goes to the screen alone; nothing is written to the log here.
        std::cerr << " ORVAN stopped: " << e.what() << "\n";
        return orvan::kRunStopped;
    }
}
