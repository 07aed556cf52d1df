#pragma once
// RDCRPD: reads the data file of a detailed crop (`path` + crop file name + ".crp").
//
// Keywords in reading order: swcf, cftb, idsl, dlo and dlc (idsl 1 or 2), tsumea, tsumam,
// dtsmtb, dvsend, tdwi, laiem, rgrlai, slatb, spa, ssa, span, tbase, kdif, kdir, eff, amaxtb,
// tmpftb, tmnftb, cvl, cvo, cvr, cvs, q10, rml, rmo, rmr, rms, rfsetb, frtb, fltb, fstb, fotb,
// perdl, rdrrtb, rdrstb, hlim1, hlim2u, hlim2l, hlim3h, hlim3l, hlim4, rsc, adcrh, adcrl, ecmax,
// ecslop, cofab, rdctb, rdi, rri, rdc. Tables hold at most 15 pairs (rdctb 11) and exactly the
// values read.
//
// Besides the range checks of the reading calls the reader stops, naming file and keyword, on
// input the crop's functions cannot use:
//   - tsumea, tsumam, eff, kdif, q10 or tdwi not above 0 (the crop divides by them or, with
//     tdwi 0, never grows);
//   - dlo equal to dlc with idsl 1 or 2 (the day-length factor divides by their difference);
//   - a fraction of frtb, fltb, fstb or fotb, or a death rate of rdrrtb or rdrstb, outside 0..1;
//   - the checks of every crop file: stress heads in order, adcrl <= adcrh, a root density
//     that can be normalised (it is normalised to integrate to 1).
#include <string>

#include "model/crop_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::crop {

void RDCRPD(Simulation& sim, const std::string& fileName, DetailedCropData& crop, CropParameters& params);

}  // namespace orvan::crop
