#include "crop/rdcrpd.hpp"

#include "crop/crop_reading.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "run/simulation.hpp"

namespace orvan::crop {

namespace {

struct Reading {
    Simulation& sim;
    int unit;
    const std::string& fileName;

    double real(const char* name, double min, double max) const {
        double v = 0.0;
        datafile::RDSDOR(sim, name, min, max, v);
        return v;
    }
    // A real that the crop divides by: above 0.
    double positive(const char* name, double max) const {
        const double v = real(name, 0.0, max);
        if (!(v > 0.0)) stopOnCropFile(sim, unit, fileName, std::string(name) + " must be above 0");
        return v;
    }
    CropTable table(const char* name, double min, double max) const {
        return readCropTable(sim, unit, fileName, name, min, max, kMaxAssimilationTableValues);
    }
    // A table of fractions or relative rates against DVS: x within min..max, y within 0..1.
    CropTable fractions(const char* name, double min, double max) const {
        CropTable t = table(name, min, max);
        for (int p = 1; p <= t.pairs(); ++p)
            if (!(t.y(p) >= 0.0 && t.y(p) <= 1.0))
                stopOnCropFile(sim, unit, fileName,
                               "the values of " + std::string(name) + " must lie within 0..1 (pair " +
                                   std::to_string(p) + ": " + numberText(t.y(p)) + ")");
        return t;
    }
};

}  // namespace

void RDCRPD(Simulation& sim, const std::string& fileName, DetailedCropData& d, CropParameters& c) {
    using namespace datafile;
    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, sim.run.logUnit, fileName);
    const Reading read{sim, unit, fileName};

    RDSINR(sim, "swcf", 1, 2, c.swcf);
    d.cftb = read.table("cftb", 0.0, c.swcf == 1 ? 2.0 : 5000.0);
    RDSINR(sim, "idsl", 0, 2, d.idsl);
    if (d.idsl >= 1) {
        d.dlo = read.real("dlo", 0.0, 24.0);
        d.dlc = read.real("dlc", 0.0, 24.0);
        if (d.dlo == d.dlc)
            stopOnCropFile(
                sim, unit, fileName,
                "dlo and dlc (" + numberText(d.dlo) + ") must differ with idsl = " + std::to_string(d.idsl));
    }
    d.tsumea = read.positive("tsumea", 10000.0);
    d.tsumam = read.positive("tsumam", 10000.0);
    d.dtsmtb = read.table("dtsmtb", 0.0, 100.0);
    d.dvsend = read.real("dvsend", 0.0, 3.0);
    d.tdwi = read.positive("tdwi", 10000.0);
    d.laiem = read.real("laiem", 0.0, 10.0);
    d.rgrlai = read.real("rgrlai", 0.0, 1.0);
    d.slatb = read.table("slatb", 0.0, 2.0);
    d.spa = read.real("spa", 0.0, 1.0);
    d.ssa = read.real("ssa", 0.0, 1.0);
    d.span = read.real("span", 0.0, 366.0);
    d.tbase = read.real("tbase", -10.0, 30.0);
    c.kdif = read.positive("kdif", 2.0);
    c.kdir = read.real("kdir", 0.0, 2.0);
    d.eff = read.positive("eff", 10.0);
    d.amaxtb = read.table("amaxtb", 0.0, 100.0);
    d.tmpftb = read.table("tmpftb", -10.0, 50.0);
    d.tmnftb = read.table("tmnftb", -10.0, 50.0);
    d.cvl = read.real("cvl", 0.0, 1.0);
    d.cvo = read.real("cvo", 0.0, 1.0);
    d.cvr = read.real("cvr", 0.0, 1.0);
    d.cvs = read.real("cvs", 0.0, 1.0);
    d.q10 = read.positive("q10", 5.0);
    d.rml = read.real("rml", 0.0, 1.0);
    d.rmo = read.real("rmo", 0.0, 1.0);
    d.rmr = read.real("rmr", 0.0, 1.0);
    d.rms = read.real("rms", 0.0, 1.0);
    d.rfsetb = read.table("rfsetb", 0.0, 3.0);
    d.frtb = read.fractions("frtb", 0.0, 3.0);
    d.fltb = read.fractions("fltb", 0.0, 3.0);
    d.fstb = read.fractions("fstb", 0.0, 3.0);
    d.fotb = read.fractions("fotb", 0.0, 3.0);
    d.perdl = read.real("perdl", 0.0, 3.0);
    d.rdrrtb = read.fractions("rdrrtb", 0.0, 3.0);
    d.rdrstb = read.fractions("rdrstb", 0.0, 3.0);
    c.hlim1 = read.real("hlim1", -100.0, 100.0);
    c.hlim2u = read.real("hlim2u", -1000.0, 100.0);
    c.hlim2l = read.real("hlim2l", -1000.0, 100.0);
    c.hlim3h = read.real("hlim3h", -10000.0, 100.0);
    c.hlim3l = read.real("hlim3l", -10000.0, 100.0);
    c.hlim4 = read.real("hlim4", -16000.0, 100.0);
    checkStressHeads(sim, unit, fileName, c);
    c.rsc = read.real("rsc", 0.0, 1000.0);
    c.adcrh = read.real("adcrh", 0.0, 5.0);
    c.adcrl = read.real("adcrl", 0.0, 5.0);
    checkDemands(sim, unit, fileName, c);
    c.ecmax = read.real("ecmax", 0.0, 20.0);
    c.ecslop = read.real("ecslop", 0.0, 40.0);
    c.cofab = read.real("cofab", 0.0, 1.0);
    c.rdctb = readCropTable(sim, unit, fileName, "rdctb", 0.0, 100.0, kMaxRootDensityValues);
    normaliseRootDensity(sim, unit, fileName, c.rdctb);
    d.rdi = read.real("rdi", 0.0, 1000.0);
    d.rri = read.real("rri", 0.0, 100.0);
    d.rdc = read.real("rdc", 0.0, 1000.0);

    closeUnit(sim.io, unit);
}

}  // namespace orvan::crop
