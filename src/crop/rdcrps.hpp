#pragma once
// RDCRPS: reads the data file of a simple crop (`path` + crop file name + ".crp").
//
// Keywords in reading order: idev; lcc (idev 1) or tsumea, tsumam, tbase (idev 2); kdif, kdir,
// swgc, gctb, swcf, cftb, rdtb, kytb, hlim1, hlim2u, hlim2l, hlim3h, hlim3l, hlim4, rsc, adcrh,
// adcrl, ecmax, ecslop, cofab, rdctb. Tables hold at most 36 pairs (rdctb 11) and exactly the
// values read.
//
// Besides the range checks of the reading calls the reader stops on input that would make the
// crop's functions meaningless:
//   - tsumea or tsumam equal to 0 with idev 2 (the development rate divides by them);
//   - a soil cover above 1 in gctb with swgc 2 (the soil would evaporate a negative amount);
//   - stress heads out of order: hlim1 >= hlim2u, hlim2l >= hlim3h, hlim3l > hlim4 must hold
//     (hlim1 >= both hlim2, both hlim2 >= both hlim3, both hlim3 > hlim4), and adcrl <= adcrh;
//   - a root density table rdctb that integrates to 0 (it cannot be normalised).
//
// The root density is normalised: with S = sum over x = 0.05, 0.15, ..., 0.95 of
// 0.1 R(x) (midpoint rule over relative depth 0..1), every density is multiplied by 1/S.
#include <string>

#include "crop/crop_reading.hpp"
#include "model/crop_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::crop {

std::string simpleCropFileName(std::string_view path, std::string_view cropFile);

void RDCRPS(Simulation& sim, const std::string& fileName, SimpleCropState& crop, CropParameters& params);

}  // namespace orvan::crop
