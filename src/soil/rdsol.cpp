/*
 * Builds the hydraulic description of one soil layer from its ".sol" data file and ends the run on
 * input the model cannot use. RDSOL forms the file name, opens the file and reads swphys, which
 * sends control to a table branch or a parameter branch. The profile's hysteresis and preferential
 * flow options are checked before that choice, so an unsuitable table is refused before its rows
 * are read. Both branches collect the raw values first and leave the derived quantities to
 * deriveTableLayer or deriveFunctionLayer, which work on the same SoilLayer.
 */
#include "soil/rdsol.hpp"

#include <array>
#include <span>

#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "soil/reader_stop.hpp"
#include "soil/soil_layers.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::soil {

namespace {

std::string fatalInFile(const std::string& fileName, std::string_view what) {
    return " Fatal error in file: " + messageFileName(fileName) + ": " + std::string(what);
}

// Needs the file already opened by RDINIT, since the reads find their values by name. The arrays
// hold kTableRows entries, and only the first count of them go on to the check.
void readTableLayer(Simulation& sim, int unit, const std::string& fileName, SoilLayer& L) {
    std::array<double, kTableRows> thetb{}, hbuf{}, kbuf{};
    int count = 0;
    // The thetb read comes first because its count is handed on to the hbuf and kbuf reads; entry
    // i of the three arrays forms one table row.
    datafile::RDADOR(sim, "thetb", 0.0, 1.0, thetb, count, "water content, cm3/cm3");
    datafile::RDFDOR(sim, "hbuf", -1.0e10, 0.0, hbuf, count, "pressure head, cm");
    datafile::RDFDOR(sim, "kbuf", 0.0, 100.0, kbuf, count, "conductivity, cm/d");
    const auto n = static_cast<std::size_t>(count);
    // deriveTableLayer both checks the rows and builds the layer; its result picks the message.
    // The failing cases have no break because stopReading ends the run.
    switch (deriveTableLayer(L, std::span<const double>(thetb).first(n),
                             std::span<const double>(hbuf).first(n),
                             std::span<const double>(kbuf).first(n))) {
        case TableCheck::kOk:
            break;
        case TableCheck::kNotInSteps:
            stopReading(sim, unit,
                        {fatalInFile(fileName, "the values of thetb should ascend in steps of 0.01")},
                        "thetb", "does not ascend in steps of 0.01", "write 0.01, 0.02, 0.03, ...");
        // The read above accepts contents from 0 to 1, so a value such as 0.98 gets past it and is
        // refused only here.
        case TableCheck::kOutsideRows:
            stopReading(sim, unit,
                        {fatalInFile(fileName, "the values of thetb should lie from 0.01 to 0.97")}, "thetb",
                        "lies outside 0.01 .. 0.97", "write water contents from 0.01 to 0.97");
        case TableCheck::kLowestHead:
            // The second string carries on the sentence of the first, hence its leading blank.
            stopReading(
                sim, unit,
                {fatalInFile(fileName, "the lowest pressure head in"),
                 " the table of the soil hydraulic functions should be smaller than or equal to -1.0e6"},
                "hbuf", "does not reach down to -1.0e6 cm", "end the table at a head of -1.0e6 or below");
        case TableCheck::kHighestHead:
            stopReading(sim, unit,
                        {fatalInFile(fileName, "the highest pressure head in"),
                         " the table of the soil hydraulic functions should be equal to zero"},
                        "hbuf", "does not end at 0 cm", "end the table at a head of 0");
        case TableCheck::kHeadsNotAscending:
            stopReading(sim, unit,
                        {fatalInFile(fileName, "the values of hbuf should ascend strictly with thetb")},
                        "hbuf", "does not ascend strictly with thetb",
                        "write rising heads for rising water contents");
    }
}

}  // namespace

// No separator is put between the two parts, so path has to end with its own: "soils/  " and "clay
// " give "soils/clay.sol", while "soils" would give "soilsclay.sol".
std::string soilFileName(std::string_view path, std::string_view solfil) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(solfil)) + ".sol";
}

void RDSOL(Simulation& sim, SoilProfile& p, std::string_view path, int lay, int run) {
    SoilLayer& L = p.layers[lay];
    const std::string fileName = soilFileName(path, L.solfil);
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);

    int swphys = 0;
    datafile::RDSINR(sim, "SWPHYS", 0, 1, swphys,
                     "0 a table of the functions, 1 Mualem-Van Genuchten parameters");
    if (swphys == 0 && p.swhyst > 0)
        stopReading(
            sim, unit,
            {" Error in file:" + messageFileName(fileName) +
                 ": In order to calculate hysteresis, the soil hydraulic functions",
             " should be described by the Mualem-Van Genuchten model;", " please adapt the *.SOL file"},
            "swphys", "is 0 (a table), which cannot describe hysteresis (swhyst of the profile)",
            "write swphys = 1 with the Mualem-Van Genuchten parameters");
    // The mobile fraction scales the residual and saturated water contents of the Mualem-Van
    // Genuchten parameters, which a table layer does not have (its saturated water content
    // would become 0).
    if (swphys == 0 && p.swmobi == 1)
        stopReading(
            sim, unit,
            {" Error in file:" + messageFileName(fileName) +
                 ": In order to calculate preferential flow, the soil hydraulic functions",
             " should be described by the Mualem-Van Genuchten model;", " please adapt the *.SOL file"},
            "swphys", "is 0 (a table), which cannot describe preferential flow (swmobi of the profile)",
            "write swphys = 1 with the Mualem-Van Genuchten parameters");
    // Stored only after the checks above, and as exactly 0 or 1, so the branch below can test for
    // 0.
    L.swphys = swphys != 0 ? 1 : 0;

    if (L.swphys == 0) {
        readTableLayer(sim, unit, fileName, L);
    } else {
        // The index in cofgen follows the number in the file's variable name, so element 0 is not
        // used here.
        auto& c = L.cofgen;
        datafile::RDSDOR(sim, "cofgen1", 0.0, 0.4, c[1], "residual water content, cm3/cm3");
        // The value just read into c[1] is the lower limit here, so cofgen1 has to be read first.
        // With cofgen1 = 0.05 the accepted range is 0.05 to 0.95; an equal value of 0.05 still
        // passes the read and is caught by the next test.
        datafile::RDSDOR(sim, "cofgen2", c[1], 0.95, c[2],
                         "saturated water content, cm3/cm3, not below cofgen1");
        // Equal contents leave no room for water between residual and saturation: the effective
        // saturation, and so every water content, head and conductivity, would be 0/0.
        if (c[2] <= c[1])
            stopReading(sim, unit,
                        {fatalInFile(fileName,
                                     "cofgen1 (residual water content) should be smaller than "
                                     "cofgen2 (saturated water content)")},
                        "cofgen2", "is not above cofgen1 (the residual water content)",
                        "write a saturated water content above cofgen1");
        datafile::RDSDOR(sim, "cofgen3", 0.01, 10000.0, c[3], "saturated conductivity, cm/d");
        datafile::RDSDOR(sim, "cofgen4", 1.0e-5, 1.0, c[4], "alpha of the drying curve, 1/cm");
        datafile::RDSDOR(sim, "cofgen5", -25.0, 25.0, c[5], "exponent lambda of the conductivity, -");
        // The range includes 1 itself, so n = 1.0 passes this read and is stopped by the separate
        // test further down.
        datafile::RDSDOR(sim, "cofgen6", 1.0, 5.0, c[6], "shape parameter n, -");
        // cofgen8 is asked for only with hysteresis, so other files may omit it. Its lower limit
        // is c[4], which must therefore be known by now: with cofgen4 = 0.02, a cofgen8 of 0.01 is
        // refused.
        if (p.swhyst != 0)
            datafile::RDSDOR(sim, "cofgen8", c[4], 1.0, c[8],
                             "alpha of the wetting curve, 1/cm, not below cofgen4");
        else
            c[8] = 0.0;
        // n = 1 gives m = 0, for which the retention and conductivity functions are undefined.
        if (c[6] <= 1.0)
            stopReading(sim, unit, {fatalInFile(fileName, "cofgen6 (n) should be greater than 1")}, "cofgen6",
                        "is not above 1 (shape parameter n)", "write a value above 1");
        // Scaling touches a single layer, the one numbered isclay. For isclay = 2 and run = 3,
        // layer 2 gets fscale[3] and layer 1 gets the neutral 1.0; fscale is not indexed unless
        // scaling applies.
        const bool scaled = p.swscal == 1 && lay == p.isclay;
        deriveFunctionLayer(L, scaled, scaled ? p.fscale[run] : 1.0);
    }
    // Reached only once the layer is accepted; the stops above are given the unit themselves.
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan::soil
