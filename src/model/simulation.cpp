/*
 * Passes the run directory and console streams to the library base and resolves relative names
 * against that directory.
 */
#include "model/simulation.hpp"

#include "datafile/keyword_reference.hpp"

namespace orvan {

Simulation::Simulation(std::filesystem::path runDir, std::istream& consoleIn, std::ostream& consoleOut)
    : DataFileLibrary(std::move(runDir), consoleIn, consoleOut) {}

std::filesystem::path Simulation::resolve(const std::string& name) const {
    std::filesystem::path p(name);
    if (p.is_absolute()) return p;
    return io.runDir / p;
}

std::string Simulation::keywordDescription(std::string_view fileName, std::string_view keyword) const {
    // Qualified because the plain name would find this member and recurse.
    return orvan::keywordDescription(fileName, keyword);
}

}  // namespace orvan
