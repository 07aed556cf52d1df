/*
 * Reads a basic drainage file into BasicDrainage and the spacings L, and reports values that the
 * drainage formulas cannot work with. RDDRB opens the file, resets both outputs, reads dramet and
 * passes control to the reader of that method. The three readers share a Reader, which carries the
 * simulation, unit and file name that fault reports need. Values are fetched by keyword, and
 * checks that compare several values come after those values have been read. The unit is closed
 * once the chosen reader has returned.
 */
#include "drainage/rddrb.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "datafile/input_fault.hpp"
#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::drainage {

namespace {

constexpr double kCmPerM = 100.0;

// Holds references only, so it must not outlive the simulation and the file name passed to RDDRB.
struct Reader {
    Simulation& sim;
    int unit;
    const std::string& fileName;

    // A failed check: the log gets " Fatal error in file: FILE: WHAT" and the detail line, the
    // screen the fault located at its keyword; a check that collects faults reads on.
    void fault(const std::string& what, const std::string& detail,
               const datafile::InputFault& located) const {
        std::vector<std::string> lines{datafile::fatalInFile(fileName, what)};
        if (!detail.empty()) lines.push_back(" " + detail);
        datafile::readerFault(sim, unit, lines, located);
    }
    void fault(const std::string& what, const datafile::InputFault& located) const {
        fault(what, "", located);
    }
    // The fault of a value of a keyword.
    datafile::InputFault at(std::string_view keyword, double value, std::string_view problem,
                            std::string_view remedy, int element = 0) const {
        // The element stays 0 for a keyword with a single value; the flux table passes the 1-based
        // entry number instead.
        datafile::InputFault f = datafile::keywordFault(sim, keyword, problem, remedy, element);
        f.value = datafile::faultNumber(value, true);
        return f;
    }
    void requirePositive(std::string_view name, double value, int ipos) const {
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // values.
        if (!(value > 0.0))
            fault(std::string(name) + " must be positive for this drain position",
                  at(name, value,
                     "is not above 0, as the drain formula of ipos = " + std::to_string(ipos) + " needs",
                     "write a conductivity above 0"));
    }
};

// Stores the table as depth, flux pairs, the layout that BOCODRB looks up with |GWL|. The levels
// gwl = -20, -80 with q = 0.5, 0.1 become 20, 0.5, 80, 0.1.
void readFluxTable(const Reader& r, BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    double lm1 = 0.0;
    datafile::RDSDOR(r.sim, "lm1", 1.0, 1000.0, lm1);
    L[1] = lm1 * kCmPerM;
    // Both buffers have the largest permitted size beforehand; the count found for gwl then fixes
    // how many q values are read, so that the two columns pair up.
    std::vector<double> gwl(kMaxFluxTablePairs, 0.0), q(kMaxFluxTablePairs, 0.0);
    int count = 0;
    datafile::RDADOR(r.sim, "gwl", -10000.0, 10.0, gwl, count);
    datafile::RDFDOR(r.sim, "q", 0.0, 1000.0, q, count);
    d.fluxTable.clear();
    for (int k = 0; k < count; ++k) {
        const double depth = std::fabs(gwl[static_cast<std::size_t>(k)]);
        // Index 2k - 2 is the depth of the previous pair: for k = 2 it is element 2, after the two
        // numbers of the first pair. Equal depths are refused too, and because the sign is
        // dropped, a level of 5 followed by -5 counts as a repeated depth.
        if (k > 0 && !(depth > d.fluxTable[static_cast<std::size_t>(2 * k - 2)]))
            r.fault(
                "the depths |gwl| of the flux table must rise strictly (entry " + std::to_string(k + 1) + ")",
                "write the table from the shallowest groundwater level down",
                r.at("gwl", gwl[static_cast<std::size_t>(k)], "does not lie deeper than the level before it",
                     "write the table from the shallowest groundwater level down", k + 1));
        d.fluxTable.push_back(depth);
        d.fluxTable.push_back(q[static_cast<std::size_t>(k)]);
    }
}

// Reads ipos first because it decides which further keywords the file must hold. Parameters that
// the position does not use are not read and keep the defaults set by the reset in RDDRB.
void readDrainFormula(const Reader& r, BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    Simulation& sim = r.sim;
    datafile::RDSINR(sim, "ipos", 1, 5, d.ipos);
    datafile::RDSDOR(sim, "basegw", -10000.0, 0.0, d.basegw);
    datafile::RDSDOR(sim, "khtop", 0.0, 1000.0, d.khtop);
    if (d.ipos >= 3) {
        datafile::RDSDOR(sim, "khbot", 0.0, 1000.0, d.khbot);
        datafile::RDSDOR(sim, "zintf", -10000.0, 0.0, d.zintf);
    }
    if (d.ipos >= 4) {
        datafile::RDSDOR(sim, "kvtop", 0.0, 1000.0, d.kvtop);
        datafile::RDSDOR(sim, "kvbot", 0.0, 1000.0, d.kvbot);
    }
    if (d.ipos == 5) datafile::RDSDOR(sim, "geofac", 0.0, 100.0, d.geofac);
    double lm2 = 0.0;
    datafile::RDSDOR(sim, "lm2", 1.0, 1000.0, lm2);
    // The formulas work in cm throughout, so a spacing of 20 m is kept as 2000, both here and in
    // L[1].
    d.spacing = lm2 * kCmPerM;
    L[1] = d.spacing;
    datafile::RDSDOR(sim, "wetper", 0.0, 1000.0, d.wetper);
    datafile::RDSDOR(sim, "zbotdr", -1000.0, 0.0, d.zbotdr);
    datafile::RDSDOR(sim, "entres", 0.0, 1000.0, d.entres);

    // What the formulas of the chosen position divide by, or take the logarithm of.
    if (!(d.wetper > 0.0))
        r.fault("wetper must be positive",
                r.at("wetper", d.wetper, "is not above 0 (wet perimeter of the drain, cm)",
                     "write a value above 0"));
    // Only conductivities that could make a divisor zero on their own are checked. For ipos 3 a
    // zero khbot passes, because the term 4 khtop DH keeps the divisor above 0; for ipos 5 khbot
    // is likewise just one part of a sum. Position 4 does not use khtop.
    switch (d.ipos) {
        case 1:
        case 2:
        case 3:
            r.requirePositive("khtop", d.khtop, d.ipos);
            break;
        case 4:
            r.requirePositive("khbot", d.khbot, d.ipos);
            r.requirePositive("kvtop", d.kvtop, d.ipos);
            r.requirePositive("kvbot", d.kvbot, d.ipos);
            break;
        default:
            r.requirePositive("khtop", d.khtop, d.ipos);
            r.requirePositive("kvtop", d.kvtop, d.ipos);
            break;
    }
    // Equality is refused here, so that the bottom layer has some thickness between the interface
    // and the base.
    if (d.ipos >= 3 && !(d.zintf > d.basegw))
        r.fault(
            "zintf must lie above basegw",
            r.at("zintf", d.zintf, "does not lie above basegw (" + datafile::faultNumber(d.basegw) + " cm)",
                 "write an interface level above the impervious base"));
    // This keeps DBOT from going negative in drainFormula, where the base is the higher of basegw
    // and a level below the drain. A drain exactly on the base is accepted and gives DBOT = 0.
    if (d.zbotdr < d.basegw)
        r.fault("DBOT negative", "the drain bottom zbotdr lies below the impervious base basegw",
                r.at("zbotdr", d.zbotdr, "lies below basegw (" + datafile::faultNumber(d.basegw) + " cm)",
                     "write a drain bottom at or above the impervious base"));
    // A drain exactly on the interface passes for both positions. With zintf = -100, a drain at
    // -80 is refused for ipos 4 and accepted for ipos 5.
    if ((d.ipos == 4 && d.zbotdr > d.zintf) || (d.ipos == 5 && d.zbotdr < d.zintf))
        r.fault("check ZINTF and ZBOTDR",
                d.ipos == 4 ? "with ipos 4 the drain lies in the bottom layer: zbotdr <= zintf"
                            : "with ipos 5 the drain lies in the top layer: zbotdr >= zintf",
                d.ipos == 4 ? r.at("zbotdr", d.zbotdr,
                                   "lies above zintf (" + datafile::faultNumber(d.zintf) +
                                       " cm), while with ipos = 4 the drain lies in the bottom layer",
                                   "write a drain bottom at or below zintf, or another ipos")
                            : r.at("zbotdr", d.zbotdr,
                                   "lies below zintf (" + datafile::faultNumber(d.zintf) +
                                       " cm), while with ipos = 5 the drain lies in the top layer",
                                   "write a drain bottom at or above zintf, or another ipos"));
}

// Each level has its own set of keywords, formed by appending its number: level 2 reads drares2,
// infres2, swallo2 and so on. Levels are stored from index 1, matching L and QDRLEV.
void readResistanceLevels(const Reader& r, const datafile::AgriculturalYear& year, int swdivd,
                          BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    Simulation& sim = r.sim;
    datafile::RDSINR(sim, "nrlevs", 1, kMaxLevels, d.NRLEVS);
    for (int i = 1; i <= d.NRLEVS; ++i) {
        const std::string n = std::to_string(i);
        ResistanceLevel& lev = d.levels[static_cast<std::size_t>(i)];
        // The lower limit of 10 rules out a zero divisor for drainage. The limit of infres does
        // include 0, which is why it is checked again below, once swallo is known.
        datafile::RDSDOR(sim, "drares" + n, 10.0, 100000.0, lev.drares);
        datafile::RDSDOR(sim, "infres" + n, 0.0, 100000.0, lev.infres);
        datafile::RDSINR(sim, "swallo" + n, 1, 3, lev.swallo);
        // The spacing serves only the division over compartments here, as the flux of this method
        // depends on resistances alone. Without that division L keeps the 0 from RDDRB.
        if (swdivd == 1) {
            double spacing = 0.0;
            datafile::RDSDOR(sim, "l" + n, 1.0, 1000.0, spacing);
            L[static_cast<std::size_t>(i)] = spacing * kCmPerM;
        }
        datafile::RDSDOR(sim, "zbotdr" + n, -1000.0, 0.0, lev.zbotdr);
        datafile::RDSINR(sim, "swdtyp" + n, 1, 2, lev.swdtyp);
        lev.levelTable.clear();
        if (lev.swdtyp == kOpenWater) {
            // The dates are read before the levels because their number sets how many levels are
            // expected. Three dates give a table of six numbers, day and level in turn, which
            // resistanceLevel looks up at T + 1.
            const std::vector<int> days = datafile::readYearlessDates(sim, r.unit, r.fileName, "dd_drb" + n,
                                                                      "mm_drb" + n, year, kMaxLevelDates);
            std::vector<double> level(kMaxLevelDates, 0.0);
            datafile::RDFDOR(sim, "level" + n, -1000.0, 10.0, level, static_cast<int>(days.size()));
            lev.levelTable.reserve(2 * days.size());
            for (std::size_t k = 0; k < days.size(); ++k) {
                lev.levelTable.push_back(days[k]);
                lev.levelTable.push_back(level[k]);
            }
        }
        const bool mayInfiltrate = lev.swallo != kDrainOnly;
        // resistanceLevel divides a negative head by infres, so 0 is tolerable only when swallo
        // excludes infiltration.
        if (mayInfiltrate && !(lev.infres > 0.0))
            r.fault("infres" + n + " must be positive when level " + n + " may infiltrate (swallo" + n +
                        " 1 or 2)",
                    r.at("infres" + n, lev.infres,
                         "is not above 0, while level " + n + " may infiltrate (swallo" + n + " = " +
                             std::to_string(lev.swallo) + ")",
                         "write an infiltration resistance above 0, or swallo" + n + " = 3 (drainage only)"));
        // This is allowed input, so it is only logged. With zbotdr = -120, infres = 300 and
        // groundwater at -150, the head of -30 gives a flux of -0.1 cm/d, with no water level to
        // limit it.
        if (mayInfiltrate && lev.swdtyp == kDrainWithoutLevel)
            datafile::WARNING(sim.io, "RDDRB",
                              "level " + n + " in " + std::string(textfmt::trimRight(r.fileName)) +
                                  " is a drain without its own water level that may infiltrate (swallo" + n +
                                  " = " + std::to_string(lev.swallo) +
                                  "): water enters the soil whenever the groundwater lies below its bottom");
    }
}

}  // namespace

// No separator is put between the two parts, so path has to end in its own: "run/ " and "field "
// give "run/field.drb".
std::string basicDrainageFileName(std::string_view path, std::string_view drfil) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(drfil)) + ".drb";
}

void RDDRB(Simulation& sim, const std::string& fileName, const datafile::AgriculturalYear& year, int swdivd,
           BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);
    // Clearing both outputs before reading keeps levels, tables and spacings of an earlier file
    // from surviving in fields that this file does not set.
    d = BasicDrainage{};
    L.fill(0.0);
    const Reader reader{sim, unit, fileName};
    datafile::RDSINR(sim, "dramet", 1, 3, d.dramet);
    // Methods 1 and 2 describe a single drain and have no nrlevs keyword, so the count is set to 1
    // here. The range given when dramet is read leaves just 3 for the default branch.
    switch (d.dramet) {
        case 1:
            d.NRLEVS = 1;
            readFluxTable(reader, d, L);
            break;
        case 2:
            d.NRLEVS = 1;
            readDrainFormula(reader, d, L);
            break;
        default:
            readResistanceLevels(reader, year, swdivd, d, L);
            break;
    }
    datafile::closeUnit(sim.io, unit);
}

}  // namespace orvan::drainage
