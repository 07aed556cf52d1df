#include "drainage/rddrb.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "datafile/messages.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::drainage {

namespace {

constexpr double kCmPerM = 100.0;

struct Reader {
    Simulation& sim;
    int unit;
    const std::string& fileName;

    [[noreturn]] void stop(const std::string& what, const std::string& detail = "") const {
        std::vector<std::string> lines{" Fatal error in file: " + datafile::messageFileName(fileName) + ": " +
                                       what};
        if (!detail.empty()) lines.push_back(" " + detail);
        datafile::stopReading(sim, unit, lines);
    }
    void requirePositive(std::string_view name, double value) const {
        if (!(value > 0.0)) stop(std::string(name) + " must be positive for this drain position");
    }
};

void readFluxTable(const Reader& r, BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    double lm1 = 0.0;
    datafile::RDSDOR(r.sim, "lm1", 1.0, 1000.0, lm1);
    L[1] = lm1 * kCmPerM;
    std::vector<double> gwl(kMaxFluxTablePairs, 0.0), q(kMaxFluxTablePairs, 0.0);
    int count = 0;
    datafile::RDADOR(r.sim, "gwl", -10000.0, 10.0, gwl, count);
    datafile::RDFDOR(r.sim, "q", 0.0, 1000.0, q, count);
    d.fluxTable.clear();
    for (int k = 0; k < count; ++k) {
        const double depth = std::fabs(gwl[static_cast<std::size_t>(k)]);
        if (k > 0 && !(depth > d.fluxTable[static_cast<std::size_t>(2 * k - 2)]))
            r.stop(
                "the depths |gwl| of the flux table must rise strictly (entry " + std::to_string(k + 1) + ")",
                "write the table from the shallowest groundwater level down");
        d.fluxTable.push_back(depth);
        d.fluxTable.push_back(q[static_cast<std::size_t>(k)]);
    }
}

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
    d.spacing = lm2 * kCmPerM;
    L[1] = d.spacing;
    datafile::RDSDOR(sim, "wetper", 0.0, 1000.0, d.wetper);
    datafile::RDSDOR(sim, "zbotdr", -1000.0, 0.0, d.zbotdr);
    datafile::RDSDOR(sim, "entres", 0.0, 1000.0, d.entres);

    // What the formulas of the chosen position divide by, or take the logarithm of.
    if (!(d.wetper > 0.0)) r.stop("wetper must be positive");
    switch (d.ipos) {
        case 1:
        case 2:
        case 3:
            r.requirePositive("khtop", d.khtop);
            break;
        case 4:
            r.requirePositive("khbot", d.khbot);
            r.requirePositive("kvtop", d.kvtop);
            r.requirePositive("kvbot", d.kvbot);
            break;
        default:
            r.requirePositive("khtop", d.khtop);
            r.requirePositive("kvtop", d.kvtop);
            break;
    }
    if (d.ipos >= 3 && !(d.zintf > d.basegw)) r.stop("zintf must lie above basegw");
    if (d.zbotdr < d.basegw)
        r.stop("DBOT negative", "the drain bottom zbotdr lies below the impervious base basegw");
    if ((d.ipos == 4 && d.zbotdr > d.zintf) || (d.ipos == 5 && d.zbotdr < d.zintf))
        r.stop("check ZINTF and ZBOTDR",
               d.ipos == 4 ? "with ipos 4 the drain lies in the bottom layer: zbotdr <= zintf"
                           : "with ipos 5 the drain lies in the top layer: zbotdr >= zintf");
}

void readResistanceLevels(const Reader& r, const datafile::AgriculturalYear& year, int swdivd,
                          BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    Simulation& sim = r.sim;
    datafile::RDSINR(sim, "nrlevs", 1, kMaxLevels, d.NRLEVS);
    for (int i = 1; i <= d.NRLEVS; ++i) {
        const std::string n = std::to_string(i);
        ResistanceLevel& lev = d.levels[static_cast<std::size_t>(i)];
        datafile::RDSDOR(sim, "drares" + n, 10.0, 100000.0, lev.drares);
        datafile::RDSDOR(sim, "infres" + n, 0.0, 100000.0, lev.infres);
        datafile::RDSINR(sim, "swallo" + n, 1, 3, lev.swallo);
        if (swdivd == 1) {
            double spacing = 0.0;
            datafile::RDSDOR(sim, "l" + n, 1.0, 1000.0, spacing);
            L[static_cast<std::size_t>(i)] = spacing * kCmPerM;
        }
        datafile::RDSDOR(sim, "zbotdr" + n, -1000.0, 0.0, lev.zbotdr);
        datafile::RDSINR(sim, "swdtyp" + n, 1, 2, lev.swdtyp);
        lev.levelTable.clear();
        if (lev.swdtyp == kOpenWater) {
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
        if (mayInfiltrate && !(lev.infres > 0.0))
            r.stop("infres" + n + " must be positive when level " + n + " may infiltrate (swallo" + n +
                   " 1 or 2)");
        if (mayInfiltrate && lev.swdtyp == kDrainWithoutLevel)
            datafile::WARNING(sim.io, "RDDRB",
                              "level " + n + " in " + std::string(textfmt::trimRight(r.fileName)) +
                                  " is a drain without its own water level that may infiltrate (swallo" + n +
                                  " = " + std::to_string(lev.swallo) +
                                  "): water enters the soil whenever the groundwater lies below its bottom");
    }
}

}  // namespace

std::string basicDrainageFileName(std::string_view path, std::string_view drfil) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(drfil)) + ".drb";
}

void RDDRB(Simulation& sim, const std::string& fileName, const datafile::AgriculturalYear& year, int swdivd,
           BasicDrainage& d, std::array<double, kMaxLevels + 1>& L) {
    const int unit = datafile::GETUN2(sim.io, 10, 19, 2);
    datafile::RDINIT(sim, unit, sim.run.logUnit, fileName);
    d = BasicDrainage{};
    L.fill(0.0);
    const Reader reader{sim, unit, fileName};
    datafile::RDSINR(sim, "dramet", 1, 3, d.dramet);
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
