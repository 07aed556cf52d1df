#pragma once
// RDDRE: reader of the surface-water file (swdra = 2), once per sub-run.
//
//   levels        altcu, rsro, nrsrf and per level lev, swdtyp (0 open channel, 1 drain pipe),
//                 l (m), zbotdr, gwlinf, rdrain, rinfi, rentry, rexit, widthr, taludr; then
//                 swnrsrf (rsurfdeep, rsurfshallow) and swsrf (1 none, 2 secondary, 3 primary
//                 and secondary)
//   primary       swsrf = 3: the levels of the primary system dd_dre1, mm_dre1, wlp
//   secondary     swsrf >= 2: swsec; 1 given levels dd_dre2, mm_dre2, wls; 2 the level from
//                 the water balance: wlact, osswlm, nmper and the period table (imper_4b, dd_MP,
//                 mm_MP, swman, wscap, wldip, intwl), swqhr
//   weir formula  swqhr = 1: sofcu and per period imper_4c, hbweir, alphaw, betaw
//   q-h tables    swqhr = 2: rows imper_4d, imptab, htab, qtab
//   automatic     at least one automatic weir: per period imper_4e1, dropr, hdepth; the phases
//                 imper_4e2, impphase, wlsman, gwlcrit, hcrit, vcrit
//
// Levels in the file are altitudes in a reference system in which the soil surface lies at altcu;
// they are kept relative to the soil surface. Every call resets the reservoir first: a sub-run
// starts from its own wlact (or its given levels), also when it continues the soil state of the
// previous one. With swsrf = 1 only the levels are read and the reservoir keeps its reset state.
//
// Inconsistent input stops the run with the message of the check (orvan::Stop). Besides the
// checks of the design the reader stops on management periods whose end dates do not rise
// strictly, on given secondary levels below the bottom of the deepest secondary channel, on a
// period without a q-h table, and on phase numbers of an automatic weir that leave a gap or
// repeat (a missing phase would target the soil surface).
#include <array>
#include <string>
#include <string_view>

#include "datafile/table_reading.hpp"
#include "model/surface_water_state.hpp"
#include "model/soil_profile.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::drainage {

// path and drfil, both without trailing blanks, followed by ".dre".
std::string surfaceWaterFileName(std::string_view path, std::string_view drfil);

// Reads fileName into `system` and sets the starting state of `reservoir` at time T (d since
// the start of the agricultural year `year`); L[1..nrsrf] receives the spacings (cm). Returns
// false when the initial level lies outside the level-storage table (a fatal error is then
// registered).
bool RDDRE(Simulation& sim, const std::string& fileName, const datafile::AgriculturalYear& year, double T,
           const soil::SoilProfile& profile, SurfaceWaterSystem& system, SurfaceWaterReservoir& reservoir,
           std::array<double, kMaxSurfaceLevels + 1>& L);

}  // namespace orvan::drainage
