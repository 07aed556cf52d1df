/*
 * Fills a grass crop's parameters from its data file, with the sward's own values in d and the
 * common crop parameters in c. No switch steers the reading, so each file must hold the same
 * keywords. Most tables share the crop day as their argument; tmpftb and tmnftb run against
 * temperature instead.
 */
#include "crop/rdgrass.hpp"

#include "crop/crop_reading.hpp"
#include "datafile/rddata.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"

namespace orvan::crop {

namespace {
constexpr double kLastCropDay = 366.0;  // the tables' crop days lie within 0..366
}  // namespace

void RDGRASS(Simulation& sim, const std::string& fileName, GrassData& d, CropParameters& c) {
    using namespace datafile;
    const int unit = GETUN2(sim.io, 10, 19, 2);
    // Must come before the reading calls, which work on the file set up here under this unit.
    RDINIT(sim, unit, sim.run.logUnit, fileName);
    const CropFileReader read{sim, unit, fileName};
    const double day = kLastCropDay;

    // Unlike laiem, tdwi may be 0: it only sets the starting roots and stems, while the first
    // leaves come from laiem.
    d.tdwi = read.real("tdwi", 0.0, 10000.0);
    d.laiem = read.positive("laiem", 10.0);
    d.rgrlai = read.real("rgrlai", 0.0, 1.0);
    // Values must be above 0 because a leaf weight is found as leaf area divided by slatb, at the
    // start and after each cut.
    d.slatb = read.positiveTable("slatb", 0.0, day);
    d.ssa = read.real("ssa", 0.0, 1.0);
    d.span = read.real("span", 0.0, 366.0);
    d.tbase = read.real("tbase", -10.0, 30.0);
    c.kdif = read.positive("kdif", 2.0);
    c.kdir = read.real("kdir", 0.0, 2.0);
    d.eff = read.positive("eff", 10.0);
    d.amaxtb = read.table("amaxtb", 0.0, day);
    d.tmpftb = read.table("tmpftb", -10.0, 50.0);
    d.tmnftb = read.table("tmnftb", -10.0, 50.0);
    d.cvl = read.positive("cvl", 1.0);
    d.cvr = read.positive("cvr", 1.0);
    d.cvs = read.positive("cvs", 1.0);
    d.q10 = read.positive("q10", 5.0);
    d.rml = read.real("rml", 0.0, 1.0);
    d.rmr = read.real("rmr", 0.0, 1.0);
    d.rms = read.real("rms", 0.0, 1.0);
    d.rfsetb = read.table("rfsetb", 0.0, day);
    // Each fraction is held to 0..1 on its own here; this reader doesn't check the three tables
    // against each other.
    d.frtb = read.fractions("frtb", 0.0, day);
    d.fltb = read.fractions("fltb", 0.0, day);
    d.fstb = read.fractions("fstb", 0.0, day);
    d.perdl = read.real("perdl", 0.0, 3.0);
    d.rdrrtb = read.fractions("rdrrtb", 0.0, day);
    d.rdrstb = read.fractions("rdrstb", 0.0, day);
    read.rootWaterUptakeAndDepths(c, d.rdi, d.rri, d.rdc);

    closeUnit(sim.io, unit);
}

}  // namespace orvan::crop
