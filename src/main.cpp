// Program entry: `orvan [name]` runs the key file name.kfl (default orvan.kfl) in the
// working directory; `orvan batch ...` runs many cases (src/batch/); `orvan check` and
// `orvan export` are the users' tools before and after a run (src/check/, src/export/).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_main.hpp"
#include "check/case_check.hpp"
#include "core/run_state.hpp"
#include "core/stop.hpp"
#include "export/export_command.hpp"
#include "model/simulation.hpp"
#include "run/command_line.hpp"
#include "run/model_routines.hpp"
#include "weather/weather_csv_command.hpp"

namespace {

void usage(std::ostream& out) {
    out << "Usage: orvan [name | name.kfl]\n"
           "       orvan batch [options] LIST   (many runs; orvan batch --help)\n"
           "       orvan check [name]\n"
           "       orvan export [--csv] [--netcdf] [--out dir] [name]\n"
           "       orvan weather-csv DIR [name]\n"
           "  Runs the key file name.kfl (default: orvan.kfl) in the working directory.\n"
           "  Messages go to orvan.log; orvan.oke is written when the run ends normally.\n"
           "  Exit status: 0 normal end, 1 simulation interrupted (see orvan.log), 2 stopped on an error.\n"
           "Options:\n"
           "  help, --help, -h  this text\n"
           "  --version         version of the model and of this build\n"
           "Commands:\n"
           "  check      reads the case's input files without running it and reports missing files,\n"
           "             errors and names no reader uses (exit 0 the case would start, 1 only\n"
           "             unused names, 2 an error)\n"
           "  export     converts the output files of a run into CSV files (--csv) and one NetCDF\n"
           "             file (--netcdf), both without either option, in the case directory or in\n"
           "             --out dir\n"
           "  weather-csv  writes the yearly weather files of the case in DIR into one CSV file\n"
           "A key file named batch.kfl, check.kfl, export.kfl, help.kfl or weather-csv.kfl is run with\n"
           "`orvan batch.kfl` and so on.\n";
}

}  // namespace

int main(int argc, char** argv) {
    const orvan::CommandLine command =
        orvan::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    using Action = orvan::CommandLine::Action;
    switch (command.action) {
        case Action::Help:
            usage(std::cout);
            return 0;
        case Action::Version: {
            orvan::RunState defaults;
            std::cout << defaults.versionText << " (" << defaults.versionDate << "), build "
                      << ORVAN_BUILD_VERSION << "\n";
            return 0;
        }
        case Action::Error:
            std::cerr << "orvan: " << command.error << "\n";
            usage(std::cerr);
            return orvan::kRunStopped;
        case Action::Batch:
            return orvan::batch::batchMain(command.rest);
        case Action::WeatherCsv:
            return orvan::weather::runWeatherCsvCommand(command.rest, std::cout, std::cerr);
        case Action::Check:
        case Action::Export:
            // The users' tools, as sub-commands ahead of a run's name.
            try {
                if (command.action == Action::Check)
                    return orvan::check::runCheckCommand(command.rest, std::cout, std::cerr);
                return orvan::exporting::runExportCommand(command.rest, std::cout, std::cerr);
            } catch (const std::exception& e) {
                std::cerr << " orvan " << argv[1] << " stopped: " << e.what() << "\n";
                return 2;
            }
        case Action::Run:
            break;
    }
    try {
        orvan::Simulation sim;
        orvan::OrvanRoutines routines;
        return orvan::ORVAN(sim, routines, command.baseName);
    } catch (const orvan::Stop&) {
        // The message has been written to the log and the screen by the routine that stopped.
        return orvan::kRunStopped;
    } catch (const std::exception& e) {
        std::cerr << " ORVAN stopped: " << e.what() << "\n";
        return orvan::kRunStopped;
    }
}
