/*
 * Reads the profile data file keyword by keyword into a SoilProfile and stops the run when values
 * contradict each other. Switches are read before the values they govern, and numlay and numnod
 * before the arrays whose lengths they set, so the order of the calls matters. Range limits go to
 * the reading routines as arguments, while relations between values are tested here once the
 * values involved have been read. Per-layer values pass through readPerLayer, which shifts between
 * a buffer counted from 0 and layers counted from 1.
 */
#include "soil/rdpfd.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "soil/cracks.hpp"
#include "soil/reader_stop.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {

namespace {

using LayerValues = std::array<double, kMaxLayers>;

// Reads one real per layer into the layers' member `field`; the other layers keep theirs.
void readPerLayer(Simulation& sim, SoilProfile& p, std::string_view name, double min, double max,
                  double SoilLayer::*field) {
    LayerValues values{};
    // The buffer is filled from the layers first, over the full kMaxLayers, so an entry the reader
    // leaves alone carries its present value and not zero.
    for (int lay = 1; lay <= kMaxLayers; ++lay) values[lay - 1] = p.layers[lay].*field;
    datafile::RDFDOR(sim, name, min, max, values, p.numlay);
    // Copies back only the first numlay entries, which is why numlay must have been read before
    // this function is called.
    for (int lay = 1; lay <= p.numlay; ++lay) p.layers[lay].*field = values[lay - 1];
}

// Appends the file name directly, so the text passed in has to end with its own separator, such as
// "adapt: ".
std::string adaptMessage(std::string_view text, const std::string& fileName) {
    return std::string(text) + messageFileName(fileName);
}

std::string fatalInFile(const std::string& fileName, std::string_view what) {
    return " Fatal error in file: " + messageFileName(fileName) + ": " + std::string(what);
}

// The sand, silt and clay fractions of the mineral parts of a layer add up to 1: a sum off by
// more than 0.01 is reported, one off by more than 0.1 is an error.
void checkTexture(Simulation& sim, int unit, const std::string& fileName, const SoilProfile& p) {
    // Fractions 0.30, 0.45 and 0.20 add up to 0.95, which is off by 0.05 and gives a warning; 0.6,
    // 0.1 and 0.1 add up to 0.8 and stop the run. The fractions themselves are left as read,
    // without rescaling. Organic matter is not part of the sum, because the three describe the
    // mineral part alone.
    constexpr double kWarnBeyond = 0.01, kStopBeyond = 0.1;
    for (int lay = 1; lay <= p.numlay; ++lay) {
        const SoilLayer& L = p.layers[lay];
        const double sum = L.psand + L.psilt + L.pclay;
        if (std::abs(sum - 1.0) <= kWarnBeyond) continue;
        std::string sumText = textfmt::F(sum, 6, 3);
        // Drops the leading blanks of the fixed-width number so that it fits into the sentence.
        sumText.erase(0, sumText.find_first_not_of(' '));
        const std::string what =
            "psand + psilt + pclay of layer " + std::to_string(lay) + " is " + sumText + ", not 1";
        // Tested inside the loop, so layers above the one that stops the run may already have
        // given their warnings.
        if (std::abs(sum - 1.0) > kStopBeyond)
            stopReading(sim, unit, {fatalInFile(fileName, what)}, "psand", what,
                        "write fractions that add up to 1");
        datafile::WARNING(sim.io, "RDPFD", what + " in " + std::string(textfmt::trimRight(fileName)));
    }
}

}  // namespace

std::string profileFileName(std::string_view path, std::string_view pfdfil) {
    // Trailing blanks are trimmed from both parts because a blank before the extension would
    // become part of the name. No separator is inserted, so path has to bring its own.
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(pfdfil)) + ".pfd";
}

void RDPFD(Simulation& sim, const std::string& fileName, SoilProfile& p) {
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);

    datafile::RDSDOR(sim, "pondmx", 0.0, 1000.0, p.pondmx, "ponding before runoff, cm");
    datafile::RDSINR(sim, "swcfbs", 0, 1, p.swcfbs, "0 or 1: a factor for bare-soil evaporation");
    if (p.swcfbs == 1)
        datafile::RDSDOR(sim, "cfbs", 0.5, 1.5, p.cfbs, "factor of bare-soil evaporation, -");
    else
        p.cfbs = 1.0;
    datafile::RDSINR(sim, "swredu", 0, 2, p.swredu, "reduction of soil evaporation: 0 none, 1 or 2");
    if (p.swredu > 0) {
        datafile::RDSDOR(sim, "cofred", 0.0, 1.0, p.cofred, "soil evaporation coefficient");
        datafile::RDSDOR(sim, "rsigni", 0.0, 1.0, p.rsigni, "rain that resets the reduction, cm/d");
    }
    datafile::RDSDOR(sim, "dtmin", 1.0e-8, 0.1, p.dtmin, "smallest time step, d");
    datafile::RDSDOR(sim, "dtmax", 0.01, 0.5, p.dtmax, "largest time step, d");
    // The ranges of the two steps overlap between 0.01 and 0.1, so the range checks alone would
    // let dtmin 0.05 pass with dtmax 0.02. Equal values are accepted and fix the step.
    if (p.dtmin > p.dtmax)
        stopReading(sim, unit, {fatalInFile(fileName, "dtmin should not be larger than dtmax")}, "dtmin",
                    "is larger than dtmax", "write a dtmin of at most dtmax");
    datafile::RDSDOR(sim, "thetol", 1.0e-5, 0.01, p.thetol, "tolerance of the water content, cm3/cm3");
    datafile::RDSDOR(sim, "gwlconv", 1.0e-5, 1000.0, p.gwlconv, "tolerance of the groundwater level, cm");
    datafile::RDSINR(sim, "msteps", 2, 100000000, p.msteps, "most time steps in a day");
    datafile::RDSINR(sim, "swbalance", 0, 1, p.swbalance, "0 or 1");
    // The keyword is optional: the automatic choice is set first and stands when the file does not
    // have it. Setting it here also clears a value left in the profile.
    p.swsolver = 0;
    if (datafile::keywordPresent(sim, "swsolver"))
        datafile::RDSINR(sim, "swsolver", 0, 2, p.swsolver, "0 automatic, 1 Newton, 2 start conductivities");

    // Discretisation.
    datafile::RDSINR(sim, "numlay", 1, kMaxLayers, p.numlay, "number of soil layers");
    datafile::RDSINR(sim, "numnod", 1, kMaxNodes, p.numnod, "number of compartments");
    // Two more than numnod, because index 0 is skipped and computeGeometry writes DNODE at numnod
    // + 1. The arrays must grow before dz and hi are read, since their spans are cut from the
    // current array size.
    p.growNodeArrays(static_cast<std::size_t>(p.numnod) + 2);
    datafile::RDFINR(sim, "botcom", 1, p.numnod, std::span<int>(p.botcom).subspan(1, kMaxLayers), p.numlay,
                     "lowest compartment of each layer");
    // With numnod 10, the values 3, 7, 10 pass, while 3, 3, 10 fail for the repeated value and 3,
    // 7, 9 for the wrong end. Strict ascent gives every layer at least one compartment, which the
    // layer search in computeGeometry relies on.
    bool ascending = p.botcom[p.numlay] == p.numnod;
    for (int lay = 2; lay <= p.numlay; ++lay) ascending = ascending && p.botcom[lay] > p.botcom[lay - 1];
    if (!ascending)
        stopReading(sim, unit,
                    {fatalInFile(fileName, "the values of botcom should ascend strictly and end at numnod")},
                    "botcom", "does not rise strictly to numnod",
                    "write the lowest compartment of each layer, rising, the last one numnod");
    datafile::RDFDOR(sim, "dz", 1.0e-6, 500.0, std::span<double>(p.dz).subspan(1, p.dz.size() - 1), p.numnod,
                     "compartment thickness, cm");
    {
        std::array<std::string, kMaxLayers> names;
        // Loaded with the present names before reading, for the same reason as in readPerLayer,
        // which handles only real values.
        for (int lay = 1; lay <= kMaxLayers; ++lay) names[lay - 1] = p.layers[lay].solfil;
        datafile::RDFCHA(sim, "solfil", names, p.numlay, 16);
        for (int lay = 1; lay <= p.numlay; ++lay) p.layers[lay].solfil = names[lay - 1];
    }
    readPerLayer(sim, p, "psand", 0.0, 1.0, &SoilLayer::psand);
    readPerLayer(sim, p, "psilt", 0.0, 1.0, &SoilLayer::psilt);
    readPerLayer(sim, p, "pclay", 0.0, 1.0, &SoilLayer::pclay);
    readPerLayer(sim, p, "orgmat", 0.0, 1.0, &SoilLayer::orgmat);
    // Has to follow the reading of psand, psilt and pclay, as it tests their sum.
    checkTexture(sim, unit, fileName, p);
    datafile::RDSDOR(sim, "rds", 1.0, 1000.0, p.rds, "deepest rooting the soil allows, cm");

    // Hysteresis and scaling.
    datafile::RDSINR(sim, "swhyst", 0, 2, p.swhyst, "hysteresis: 0 none, 1 or 2");
    if (p.swhyst > 0) datafile::RDSDOR(sim, "tau", 0.0, 1.0, p.tau);
    datafile::RDSINR(sim, "swscal", 0, 1, p.swscal, "0 or 1: scaling of the soil hydraulic functions");
    if (p.swscal == 1) {
        // Tested before the scaling values are read, so the run stops on the combination itself
        // and not on a missing or wrong scaling keyword.
        if (p.swhyst > 0)
            stopReading(
                sim, unit,
                {adaptMessage(" Hysteresis in combination with scaling is not allowed; adapt: ", fileName)});
        datafile::RDSINR(sim, "nscale", 1, kMaxScaleFactors, p.nscale);
        datafile::RDSINR(sim, "isclay", 1, kMaxLayers, p.isclay);
        // Receives the number of values RDADOR found, since the length of fscale is not fixed in
        // advance. More values than nscale are accepted; fewer stop the run.
        int found = 0;
        datafile::RDADOR(sim, "fscale", 0.0, 100.0, std::span<double>(p.fscale).subspan(1, kMaxScaleFactors),
                         found);
        if (found < p.nscale)
            stopReading(sim, unit, {fatalInFile(fileName, "fscale should give at least nscale values")},
                        "fscale", "gives fewer than nscale values", "write nscale scaling factors");
    }

    // Preferential flow.
    datafile::RDSINR(sim, "swmobi", 0, 1, p.swmobi, "0 or 1: preferential flow");
    if (p.swmobi == 1) {
        // swhyst and swscal are both known by now, so preferential flow is checked against each
        // before its own values are read.
        if (p.swhyst > 0)
            stopReading(
                sim, unit,
                {adaptMessage(" Hysteresis in combination with preferential flow is not allowed; adapt: ",
                              fileName)});
        if (p.swscal == 1)
            stopReading(
                sim, unit,
                {adaptMessage(" Scaling in combination with preferential flow is not allowed; adapt: ",
                              fileName)});
        readPerLayer(sim, p, "pf1", 0.0, 5.0, &SoilLayer::pf1);
        readPerLayer(sim, p, "fm1", 0.0, 1.0, &SoilLayer::fm1);
        readPerLayer(sim, p, "pf2", 0.0, 5.0, &SoilLayer::pf2);
        readPerLayer(sim, p, "fm2", 0.0, 1.0, &SoilLayer::fm2);
        readPerLayer(sim, p, "thetim", 0.0, 1.0, &SoilLayer::thetim);
        // INITSOL divides by pf2 - pf1 for the slope of the mobile fraction, so equal values would
        // divide by zero. Either order of the two is accepted.
        for (int lay = 1; lay <= p.numlay; ++lay)
            if (p.layers[lay].pf1 == p.layers[lay].pf2)
                stopReading(sim, unit, {fatalInFile(fileName, "pf1 and pf2 should differ in every layer")},
                            "pf2", "equals pf1 in layer " + std::to_string(lay),
                            "write pf1 and pf2 differently");
    } else {
        // Clears all kMaxLayers layers and not just the first numlay, so no layer keeps
        // preferential flow values while the option is off.
        for (int lay = 1; lay <= kMaxLayers; ++lay) {
            SoilLayer& L = p.layers[lay];
            L.pf1 = L.fm1 = L.pf2 = L.fm2 = L.thetim = 0.0;
        }
    }

    // Shrinkage cracks.
    datafile::RDSINR(sim, "swcrack", 0, 1, p.swcrack, "0 or 1: shrinkage cracks");
    if (p.swcrack == 1) {
        datafile::RDSDOR(sim, "shrina", 0.0, 2.0, p.shrina);
        datafile::RDSDOR(sim, "moisr1", 0.0, 5.0, p.moisr1);
        datafile::RDSDOR(sim, "moisrd", 0.0, 1.0, p.moisrd);
        datafile::RDSDOR(sim, "zncrack", -100.0, 0.0, p.zncrack);
        datafile::RDSDOR(sim, "geomf", 0.0, 100.0, p.geomf);
        datafile::RDSDOR(sim, "diampol", 0.0, 100.0, p.diampol);
        datafile::RDSDOR(sim, "rapcoef", 0.0, 10000.0, p.rapcoef);
        datafile::RDSDOR(sim, "difdes", 0.0, 10000.0, p.difdes);
        // Read before the crack check below, which receives the whole profile.
        readPerLayer(sim, p, "thetcr", 0.0, 1.0, &SoilLayer::thetcr);
        // Collects the problems first and stops once with all of them, so the user can correct the
        // crack parameters in one go.
        std::vector<std::string> lines;
        for (const std::string& problem : crackParameterProblems(p))
            lines.push_back(fatalInFile(fileName, problem));
        if (!lines.empty()) stopReading(sim, unit, lines);
    } else {
        // Resets the profile-wide crack parameters; thetcr of the layers is not touched here.
        p.shrina = p.moisr1 = p.moisrd = p.zncrack = p.geomf = p.diampol = p.rapcoef = p.difdes = 0.0;
    }

    // Division of drainage fluxes.
    datafile::RDSINR(sim, "swdivd", 0, 1, p.swdivd, "0 or 1: division of drainage fluxes");
    if (p.swdivd == 1) {
        // The accepted range includes 0, which is why a separate test for positive values follows.
        // Written as a negated comparison, that test also rejects a value that is not a number.
        readPerLayer(sim, p, "cofani", 0.0, 1000.0, &SoilLayer::cofani);
        // The division over the compartments divides by the vertical conductivity KSAT cofani.
        for (int lay = 1; lay <= p.numlay; ++lay)
            if (!(p.layers[lay].cofani > 0.0))
                stopReading(sim, unit,
                            {fatalInFile(fileName, "cofani must be positive in every layer when swdivd = 1")},
                            "cofani", "is not above 0 in layer " + std::to_string(lay),
                            "write a positive anisotropy factor");
    }

    // Initial state.
    datafile::RDSINR(sim, "swinco", 1, 3, p.swinco,
                     "initial state: 1 heads hi, 2 groundwater level gwli, 3 a saved state inifil");
    // Only the input of the chosen start is read. For option 3 that is just the file name: the
    // saved heads must be put into hi before INITSOL runs, because it takes them from there as for
    // option 1.
    if (p.swinco == 1)
        datafile::RDFDOR(sim, "hi", -1.0e10, 10000.0, std::span<double>(p.hi).subspan(1, p.hi.size() - 1),
                         p.numnod, "initial pressure head, cm");
    else if (p.swinco == 2)
        datafile::RDSDOR(sim, "gwli", -5000.0, 100.0, p.gwli, "initial groundwater level, cm");
    else
        datafile::RDSCHA(sim, "inifil", p.inifil, 80);

    // Reached only when no check has stopped the run; the checks above hand the open unit to
    // stopReading instead.
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan::soil
