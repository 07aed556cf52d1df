/*
 * Loads the parameters of solute transport from a keyword data file into the solute state. The
 * parameter block is first put back to its defaults; each option switch then decides whether the
 * values of its option are read, so an option that is off keeps the defaults. Values that must be
 * above zero are tested right after their group is read, while the file is still open.
 */
#include "solute_heat/rdslt.hpp"

#include <algorithm>
#include <span>

#include "datafile/input_fault.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::solute_heat {

namespace {

// A value that the solute transport divides by is not above 0 under the switch that uses it.
void requirePositive(Simulation& sim, int unit, const std::string& fileName, const char* name, double value,
                     const char* with) {
    // A value that is not a number fails this comparison too and goes on to the fault.
    if (value > 0.0) return;
    const std::string what = sim.keywordDescription(fileName, name);
    datafile::InputFault f = datafile::keywordFault(sim, name, "is not above 0 (" + what + ") with " + with,
                                                    "write a value above 0");
    f.value = datafile::faultNumber(value, true);
    datafile::faultInFile(sim, unit, fileName, std::string(name) + " should be greater than 0 with " + with,
                          f);
}

}  // namespace

// No separator is added between the two parts, so the path must bring its own: "data/ " and "plot1
// " give "data/plot1.slt".
std::string soluteFileName(std::string_view path, std::string_view project) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(project)) + ".slt";
}

void RDSLT(Simulation& sim, const std::string& fileName, int numnod, int numlay, SoluteState& state) {
    SoluteParameters& par = state.par;
    // Must come before the array is sized and before the first read: it replaces the whole block,
    // cmli included, and clears what an earlier read left for options that are now off.
    par = SoluteParameters{};
    soil::growNodeArray(par.cmli, static_cast<std::size_t>(std::max(numnod, 0)) + 2);
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);

    datafile::RDSDOR(sim, "cpre", 0.0, 100.0, par.cpre);
    datafile::RDFDOR(sim, "cmli", 0.0, 1000.0, std::span<double>(par.cmli).subspan(1, par.cmli.size() - 1),
                     numnod);
    datafile::RDSDOR(sim, "ddif", 0.0, 10.0, par.ddif);
    datafile::RDSDOR(sim, "ldis", 0.0, 100.0, par.ldis);
    datafile::RDSDOR(sim, "tscf", 0.0, 10.0, par.tscf);

    // This switch, like swdc and swpref below, is local: after the read only the parameter values
    // show whether the option is on.
    int swsp = 0;
    datafile::RDSINR(sim, "swsp", 0, 1, swsp);
    if (swsp == 1) {
        datafile::RDSDOR(sim, "kf", 0.0, 100.0, par.kf);
        datafile::RDSDOR(sim, "frexp", 0.0, 10.0, par.frexp);
        datafile::RDSDOR(sim, "cref", 0.0, 1000.0, par.cref);
        requirePositive(sim, unit, fileName, "frexp", par.frexp, "adsorption (swsp = 1)");
        requirePositive(sim, unit, fileName, "cref", par.cref, "adsorption (swsp = 1)");
    }

    int swdc = 0;
    datafile::RDSINR(sim, "swdc", 0, 1, swdc);
    if (swdc == 1) {
        datafile::RDSDOR(sim, "decpot", 0.0, 10.0, par.decpot);
        datafile::RDSDOR(sim, "gampar", 0.0, 0.5, par.gampar);
        datafile::RDSDOR(sim, "rtheta", 0.0, 0.4, par.rtheta);
        datafile::RDSDOR(sim, "bexp", 0.0, 2.0, par.bexp);
        // Counted by soil layer, not by compartment: the values go to entries 1..numlay, so numlay
        // must not exceed kMaxLayers.
        datafile::RDFDOR(sim, "fdepth", 0.0, 1.0, std::span<double>(par.fdepth).subspan(1, soil::kMaxLayers),
                         numlay);
    }

    int swpref = 0;
    datafile::RDSINR(sim, "swpref", 0, 1, swpref);
    if (swpref == 1) datafile::RDSDOR(sim, "kmobil", 0.0, 100.0, par.kmobil);

    // Unlike the switches above, this one is kept in the parameters. Both branches set CGROUND,
    // which lies outside the block reset at the start, so no earlier concentration survives.
    datafile::RDSINR(sim, "swbr", 0, 1, par.swbr);
    if (par.swbr == 0) {
        datafile::RDSDOR(sim, "cdrain", 0.0, 100.0, state.CGROUND);
    } else {
        datafile::RDSDOR(sim, "haquif", 0.0, 10000.0, par.haquif);
        datafile::RDSDOR(sim, "poros", 0.0, 0.6, par.poros);
        datafile::RDSDOR(sim, "kfsat", 0.0, 100.0, par.kfsat);
        datafile::RDSDOR(sim, "decsat", 0.0, 10.0, par.decsat);
        datafile::RDSDOR(sim, "cdraini", 0.0, 100.0, state.CGROUND);
        requirePositive(sim, unit, fileName, "haquif", par.haquif, "the aquifer reservoir (swbr = 1)");
        requirePositive(sim, unit, fileName, "poros", par.poros, "the aquifer reservoir (swbr = 1)");
    }
    // An optional keyword: without it the default from the reset stays in force.
    if (datafile::keywordPresent(sim, "swsolscheme"))
        datafile::RDSINR(sim, "swsolscheme", 0, 1, par.swsolscheme);
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan::solute_heat
