/*
 * Loads the settings of the soil temperature calculation from a keyword data file and checks the
 * soil composition that the thermal properties rest on. The switch swshf decides which values are
 * read: the parameters of a yearly sine wave, or one starting temperature per compartment. The
 * composition check works on the soil profile alone; it only logs and corrects nothing.
 */
#include "solute_heat/rdhea.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::solute_heat {

namespace {
constexpr double kFractionTolerance = 0.01;
}

std::string heatFileName(std::string_view path, std::string_view project) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(project)) + ".hea";
}

void RDHEA(Simulation& sim, const std::string& fileName, int numnod, HeatSettings& h) {
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);
    datafile::RDSINR(sim, "swshf", 1, 2, h.swshf);
    if (h.swshf == 1) {
        datafile::RDSDOR(sim, "tampli", 0.0, 50.0, h.tampli);
        datafile::RDSDOR(sim, "tmean", 5.0, 30.0, h.tmean);
        datafile::RDSDOR(sim, "ddamp", 0.0, 500.0, h.ddamp);
        // The range given to the reader starts at 0, so a zero needs this test of its own:
        // analyticalTemperatures computes Z / ddamp for every compartment.
        if (h.ddamp <= 0.0) {
            datafile::InputFault f = datafile::keywordFault(
                sim, "ddamp",
                "is not above 0 (damping depth, cm), which the yearly wave of swshf = 1 divides by",
                "write a damping depth above 0");
            f.value = datafile::faultNumber(h.ddamp, true);
            datafile::faultInFile(sim, unit, fileName,
                                  "ddamp must be greater than 0 with the analytical method (swshf = 1)", f);
        }
        datafile::RDSDOR(sim, "timref", 0.0, 366.0, h.timref);
    } else {
        // Entry 0 stays unused: the span starts at 1, so the first value read belongs to
        // compartment 1, which is where initialTemperatures starts copying.
        soil::growNodeArray(h.tempi, static_cast<std::size_t>(std::max(numnod, 0)) + 2);
        datafile::RDFDOR(sim, "tempi", -20.0, 50.0, std::span<double>(h.tempi).subspan(1, h.tempi.size() - 1),
                         numnod);
    }
    datafile::closeUnit(sim.io, unit);
}

void warnSolidFractions(Simulation& sim, const soil::SoilProfile& p, const std::string& profileFile) {
    for (int lay = 1; lay <= p.numlay; ++lay) {
        const soil::SoilLayer& L = p.layers[lay];
        const double sum = L.psand + L.psilt + L.pclay;
        // Fractions of 0.60, 0.25 and 0.10 add up to 0.95 and are reported; a sum of 0.995 passes.
        if (std::fabs(sum - 1.0) <= kFractionTolerance) continue;
        datafile::WARNING(sim.io, "Soil heat",
                          "in file " + profileFile + " the sand, silt and clay fractions of layer " +
                              std::to_string(lay) + " add up to " + textfmt::F(sum, 5, 3) +
                              ", not 1; the heat capacity and conductivity take them as given");
    }
}

}  // namespace orvan::solute_heat
