#pragma once
// RDGRASS: reads the data file of a grass crop (`path` + crop file name + ".crp"). Its tables
// run against the crop day (0..366).
//
// Keywords in reading order: tdwi, laiem, rgrlai, slatb, ssa, span, tbase, kdif, kdir, eff,
// amaxtb, tmpftb, tmnftb, cvl, cvr, cvs, q10, rml, rmr, rms, rfsetb, frtb, fltb, fstb, perdl,
// rdrrtb, rdrstb, hlim1, hlim2u, hlim2l, hlim3h, hlim3l, hlim4, rsc, adcrh, adcrl, ecmax,
// ecslop, cofab, rdctb, rdi, rri, rdc. Tables hold at most 15 pairs (rdctb 11) and exactly the
// values read; rdrrtb is read and not used (the roots of grass do not die).
//
// Besides the range checks of the reading calls the reader stops, naming file and keyword, on
// input the sward's functions cannot use:
//   - laiem, kdif, eff, q10, cvl, cvr or cvs not above 0 (the sward starts from laiem and the
//     crop divides by the others);
//   - a specific leaf area of slatb not above 0 (the leaf weight of a leaf area divides by it);
//   - a fraction of frtb, fltb or fstb, or a death rate of rdrrtb or rdrstb, outside 0..1;
//   - the checks of every crop file: stress heads in order, adcrl <= adcrh, a root density
//     that can be normalised (it is normalised to integrate to 1).
#include <string>

#include "model/crop_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::crop {

void RDGRASS(Simulation& sim, const std::string& fileName, GrassData& grass, CropParameters& params);

}  // namespace orvan::crop
