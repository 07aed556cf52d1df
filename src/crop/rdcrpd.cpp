/*
 * Fills a detailed crop's parameters from its data file: the file is opened on a unit, read
 * keyword by keyword and closed after the last one. Values of this crop type go to d, those held
 * in the common crop parameters go to c. The switches swcf and idsl come first among the values
 * they govern, because they decide the bounds of cftb and whether day lengths are read at all.
 */
#include "crop/rdcrpd.hpp"

#include "crop/crop_reading.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"

namespace orvan::crop {

void RDCRPD(Simulation& sim, const std::string& fileName, DetailedCropData& d, CropParameters& c) {
    using namespace datafile;
    const int unit = GETUN2(sim.io, 10, 19, 2);
    // The single reading calls below name neither unit nor file; they rely on this set-up, so it
    // must precede them.
    RDINIT(sim, unit, sim.run.logUnit, fileName);
    const CropFileReader read{sim, unit, fileName};

    RDSINR(sim, "swcf", 1, 2, c.swcf);
    // The upper bound follows swcf, which must therefore be known: a value of 80 passes with swcf
    // = 2 and is out of range with swcf = 1.
    d.cftb = read.table("cftb", 0.0, c.swcf == 1 ? 2.0 : 5000.0);
    RDSINR(sim, "idsl", 0, 2, d.idsl);
    // With idsl = 0 the file needs no day lengths, and dlo and dlc keep the values the caller
    // passed in.
    if (d.idsl >= 1) {
        d.dlo = read.real("dlo", 0.0, 24.0);
        d.dlc = read.real("dlc", 0.0, 24.0);
        // Only exact equality stops the reader: 16 and 15.9 pass, 16 and 16 would give a divisor
        // of 0.
        if (d.dlo == d.dlc)
            faultInFile(
                sim, unit, fileName,
                "dlo and dlc (" + numberText(d.dlo) + ") must differ with idsl = " + std::to_string(d.idsl),
                keywordFault(sim, "dlc",
                             "equals dlo (" + numberText(d.dlo) + " h) with idsl = " + std::to_string(d.idsl),
                             "write a critical day length dlc other than the optimum dlo"));
    }
    d.tsumea = read.positive("tsumea", 10000.0);
    d.tsumam = read.positive("tsumam", 10000.0);
    d.dtsmtb = read.table("dtsmtb", 0.0, 100.0);
    d.dvsend = read.real("dvsend", 0.0, 3.0);
    d.tdwi = read.positive("tdwi", 10000.0);
    d.laiem = read.real("laiem", 0.0, 10.0);
    d.rgrlai = read.real("rgrlai", 0.0, 1.0);
    // Each column has its own range, first that of the argument, then that of the value.
    d.slatb = read.columns("slatb", {0.0, 2.0}, {0.0, kMaxSpecificLeafArea});
    d.spa = read.real("spa", 0.0, 1.0);
    d.ssa = read.real("ssa", 0.0, 1.0);
    d.span = read.real("span", 0.0, 366.0);
    d.tbase = read.real("tbase", -10.0, 30.0);
    c.kdif = read.positive("kdif", 2.0);
    c.kdir = read.real("kdir", 0.0, 2.0);
    d.eff = read.positive("eff", 10.0);
    d.amaxtb = read.columns("amaxtb", {0.0, 3.0}, {0.0, kMaxAssimilationRate});
    d.tmpftb = read.columns("tmpftb", {-10.0, 50.0}, {0.0, 1.0});
    d.tmnftb = read.columns("tmnftb", {-10.0, 50.0}, {0.0, 1.0});
    d.cvl = read.real("cvl", 0.0, 1.0);
    d.cvo = read.real("cvo", 0.0, 1.0);
    d.cvr = read.real("cvr", 0.0, 1.0);
    d.cvs = read.real("cvs", 0.0, 1.0);
    d.q10 = read.positive("q10", 5.0);
    d.rml = read.real("rml", 0.0, 1.0);
    d.rmo = read.real("rmo", 0.0, 1.0);
    d.rmr = read.real("rmr", 0.0, 1.0);
    d.rms = read.real("rms", 0.0, 1.0);
    d.rfsetb = read.columns("rfsetb", {0.0, 3.0}, {0.0, 1.0});
    d.frtb = read.fractions("frtb", 0.0, 3.0);
    d.fltb = read.fractions("fltb", 0.0, 3.0);
    d.fstb = read.fractions("fstb", 0.0, 3.0);
    d.fotb = read.fractions("fotb", 0.0, 3.0);
    // Needs all four partitioning tables and dvsend, so it can't move up; the fractions are
    // checked from DVS 0 to dvsend.
    checkPartitioning(sim, unit, fileName, d.frtb, d.fltb, d.fstb, &d.fotb, 0.0, d.dvsend, "DVS");
    d.perdl = read.real("perdl", 0.0, 3.0);
    d.rdrrtb = read.fractions("rdrrtb", 0.0, 3.0);
    d.rdrstb = read.fractions("rdrstb", 0.0, 3.0);
    read.rootWaterUptakeAndDepths(c, d.rdi, d.rri, d.rdc);

    closeUnit(sim.io, unit);
}

}  // namespace orvan::crop
