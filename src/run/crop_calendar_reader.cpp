#include "run/crop_calendar_reader.hpp"

#include "run/stop.hpp"

namespace orvan {

// Interim: the reading calls of the data-file library are not yet in this branch.
void RDCAL(Simulation&) {
    throw Stop("crop calendar reading is not yet available");
}

}  // namespace orvan
