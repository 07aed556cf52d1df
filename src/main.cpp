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
#include "run/model_routines.hpp"
#include "weather/weather_csv_command.hpp"

namespace {

void usage(std::ostream& out) {
    out << "Usage: orvan [name]\n"
           "       orvan batch [options] LIST   (many runs; orvan batch --help)\n"
           "       orvan check [name]\n"
           "       orvan export [--csv] [--netcdf] [--out dir] [name]\n"
           "       orvan weather-csv DIR [name]\n"
           "  Runs the key file name.kfl (default: orvan.kfl) in the working directory.\n"
           "  Messages go to orvan.log; orvan.oke is written when the run ends normally.\n"
           "  Exit status: 0 normal end, 1 simulation interrupted (see orvan.log), 2 stopped on an error.\n"
           "Options:\n"
           "  --help     this text\n"
           "  --version  version of the model and of this build\n"
           "Commands:\n"
           "  check      reads the case's input files without running it and reports missing files,\n"
           "             errors and names no reader uses (exit 0 the case would start, 1 only\n"
           "             unused names, 2 an error)\n"
           "  export     converts the output files of a run into CSV files (--csv) and one NetCDF\n"
           "             file (--netcdf), both without either option, in the case directory or in\n"
           "             --out dir\n"
           "  weather-csv  writes the yearly weather files of the case in DIR into one CSV file\n"
           "A key file named batch.kfl, check.kfl or export.kfl is run with `orvan ./batch` and so on.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string baseName = "orvan";
    // The users' tools, as sub-commands ahead of a run's name.
    if (argc > 1 && std::string(argv[1]) == "weather-csv")
        return orvan::weather::runWeatherCsvCommand(std::vector<std::string>(argv + 2, argv + argc),
                                                    std::cout, std::cerr);
    if (argc > 1 && (std::string(argv[1]) == "check" || std::string(argv[1]) == "export")) {
        const std::vector<std::string> args(argv + 2, argv + argc);
        try {
            if (std::string(argv[1]) == "check")
                return orvan::check::runCheckCommand(args, std::cout, std::cerr);
            return orvan::exporting::runExportCommand(args, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << " orvan " << argv[1] << " stopped: " << e.what() << "\n";
            return 2;
        }
    }
    if (argc > 1) {
        std::string arg = argv[1];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if (arg == "batch") return orvan::batch::batchMain(std::vector<std::string>(argv + 2, argv + argc));
        if (arg == "--version") {
            orvan::RunState defaults;
            std::cout << defaults.versionText << " (" << defaults.versionDate << "), build "
                      << ORVAN_BUILD_VERSION << "\n";
            return 0;
        }
        baseName = arg;
    }
    try {
        orvan::Simulation sim;
        orvan::OrvanRoutines routines;
        return orvan::ORVAN(sim, routines, baseName);
    } catch (const orvan::Stop&) {
        // The message has been written to the log and the screen by the routine that stopped.
        return orvan::kRunStopped;
    } catch (const std::exception& e) {
        std::cerr << " ORVAN stopped: " << e.what() << "\n";
        return orvan::kRunStopped;
    }
}
