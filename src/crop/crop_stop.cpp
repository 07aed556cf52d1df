/*
 * Reports a fatal message first and throws last, because nothing after the throw runs.
 */
#include "crop/crop_stop.hpp"

#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "core/stop.hpp"

namespace orvan::crop {

void stopCrop(Simulation& sim, const std::string& message) {
    sim.screen() << " " << message << "\n";
    sim.screen().flush();
    const int log = sim.run.logUnit;
    // Without an open log the message reaches the screen only.
    if (log > 0 && datafile::unitOpen(sim.io, log)) datafile::writeLine(sim.io, log, " " + message);
    throw Stop(message);
}

}  // namespace orvan::crop
