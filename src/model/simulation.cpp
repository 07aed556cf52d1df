#include "model/simulation.hpp"

namespace orvan {

Simulation::Simulation(std::filesystem::path runDir, std::istream& consoleIn, std::ostream& consoleOut)
    : DataFileLibrary(std::move(runDir), consoleIn, consoleOut) {}

std::filesystem::path Simulation::resolve(const std::string& name) const {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p;
    return io.runDir / p;
}

}  // namespace orvan
