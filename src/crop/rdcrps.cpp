/*
 * Builds the name of a simple crop's data file and reads that file into the crop's own state and
 * the common crop parameters. Three switches steer the reading: idev selects the keywords for
 * development, swgc and swcf the upper bounds of the tables that follow them. Checks that the
 * plain ranges can't express come right after the values concerned.
 */
#include "crop/rdcrps.hpp"

#include "crop/crop_reading.hpp"
#include "datafile/rddata.hpp"
#include "datafile/reader_stop.hpp"
#include "datafile/units.hpp"
#include "model/simulation.hpp"
#include "textfmt/fixed_format.hpp"

namespace orvan::crop {

// Trailing blanks of both parts go, but no separator is added, so the path must bring its own:
// "data/ " and "maize " give "data/maize.crp".
std::string simpleCropFileName(std::string_view path, std::string_view cropFile) {
    return std::string(textfmt::trimRight(path)) + std::string(textfmt::trimRight(cropFile)) + ".crp";
}

void RDCRPS(Simulation& sim, const std::string& fileName, SimpleCropState& s, CropParameters& c) {
    using namespace datafile;
    const int unit = GETUN2(sim.io, 10, 19, 2);
    RDINIT(sim, unit, sim.run.logUnit, fileName);

    RDSINR(sim, "idev", 1, 2, c.idev);
    // Only the chosen branch is read; the values of the other keep what the caller set. The lower
    // bound of 1 for lcc matters because the daily development is 2/lcc, for example 0.02 with lcc
    // = 100.
    if (c.idev == 1) {
        RDSINR(sim, "lcc", 1, 366, s.lcc);
    } else {
        RDSDOR(sim, "tsumea", 0.0, 10000.0, s.tsumea);
        RDSDOR(sim, "tsumam", 0.0, 10000.0, s.tsumam);
        RDSDOR(sim, "tbase", -10.0, 20.0, s.tbase);
        // The range of the reading call includes 0, hence this second test. If both sums fail, the
        // fault names tsumea.
        if (!(s.tsumea > 0.0) || !(s.tsumam > 0.0))
            faultInFile(sim, unit, fileName, "tsumea and tsumam must be above 0 with idev = 2",
                        keywordFault(sim, s.tsumea > 0.0 ? "tsumam" : "tsumea",
                                     "is not above 0 with idev = 2 (development by temperature sums)",
                                     "write a temperature sum above 0"));
    }
    RDSDOR(sim, "kdif", 0.0, 2.0, c.kdif);
    RDSDOR(sim, "kdir", 0.0, 2.0, c.kdir);
    RDSINR(sim, "swgc", 1, 2, c.swgc);
    // With swgc = 2 the bound is 2, not 1, so a soil cover of 1.5 gets through here and is caught
    // by the loop below.
    s.gctb = readCropTable(sim, unit, fileName, "gctb", 0.0, c.swgc == 1 ? 12.0 : 2.0, kMaxTableValues);
    if (c.swgc == 2) {
        for (int p = 1; p <= s.gctb.pairs(); ++p)
            if (s.gctb.y(p) > 1.0) {
                // The last argument is the place of the value among the table's numbers, counted
                // x, y, x, y: the cover of pair 3 is number 6.
                InputFault f = keywordFault(
                    sim, "gctb",
                    "is above 1 (value of pair " + std::to_string(p) + "; a soil cover with swgc = 2)",
                    "write a soil cover from 0 to 1, or swgc = 1 for a leaf area index", 2 * p);
                f.value = faultNumber(s.gctb.y(p), true);
                faultInFile(sim, unit, fileName,
                            "the soil cover of gctb must lie within 0..1 with swgc = 2 (pair " +
                                std::to_string(p) + ": " + numberText(s.gctb.y(p)) + ")",
                            f);
            }
    }
    RDSINR(sim, "swcf", 1, 2, c.swcf);
    s.cftb = readCropTable(sim, unit, fileName, "cftb", 0.0, c.swcf == 1 ? 2.0 : 5000.0, kMaxTableValues);
    s.rdtb = readCropTable(sim, unit, fileName, "rdtb", 0.0, 1000.0, kMaxTableValues);
    s.kytb = readCropTable(sim, unit, fileName, "kytb", 0.0, 5.0, kMaxTableValues);
    CropFileReader{sim, unit, fileName}.rootWaterUptake(c);

    closeUnit(sim.io, unit);
}

}  // namespace orvan::crop
