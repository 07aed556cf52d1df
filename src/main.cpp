// Program entry: `orvan [name]` runs the key file name.kfl (default orvan.kfl) in the
// working directory; `orvan batch ...` runs many cases (src/batch/).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_main.hpp"
#include "run/model_routines.hpp"
#include "run/run_state.hpp"
#include "run/simulation.hpp"
#include "run/stop.hpp"

namespace {

void usage(std::ostream& out) {
    out << "Usage: orvan [name]\n"
           "       orvan batch [options] LIST   (many runs; orvan batch --help)\n"
           "  Runs the key file name.kfl (default: orvan.kfl) in the working directory.\n"
           "  Messages go to orvan.log; orvan.oke is written when the run ends normally.\n"
           "  Exit status: 0 normal end, 1 simulation interrupted (see orvan.log), 2 stopped on an error.\n"
           "Options:\n"
           "  --help     this text\n"
           "  --version  version of the model and of this build\n"
           "A key file named batch.kfl is run with `orvan ./batch`.\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string baseName = "orvan";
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
