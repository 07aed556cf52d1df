#pragma once
// The stop of a crop routine whose internal check fails (partitioning, carbon balance): the
// message goes to the screen and to the log, then the run stops (orvan::Stop; the program exits
// with its status for a stop).
#include <string>

namespace orvan {
class Simulation;
}

namespace orvan::crop {

[[noreturn]] void stopCrop(Simulation& sim, const std::string& message);

}  // namespace orvan::crop
