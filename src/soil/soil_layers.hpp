#pragma once
// Building the hydraulic description of one layer from the values of its soil hydraulic file:
// the derived Mualem-Van Genuchten parameters of a function layer and the rows of a table layer.
#include <span>

#include "model/soil_profile.hpp"

namespace orvan::soil {

// Function layer. On entry cofgen[1..6] (and cofgen[8] with hysteresis) hold the file values,
// cofgen[5] being the exponent l. Stores m = 1 - 1/n in cofgen[7] and (l + 2) m in cofgen[5];
// with scaling multiplies the saturated conductivity cofgen[3] by f^2 and the drying alpha
// cofgen[4] by f; sets THSAT, KSAT, the exponents and
//   K99 = KSAT 0.99^l (1 - (1 - 0.99^(1/m))^m)^2, l = cofgen[5]/m - 2,
// the conductivity at relative saturation 0.99.
void deriveFunctionLayer(SoilLayer& layer, bool scaled, double f);

// Outcome of building a table layer.
enum class TableCheck {
    kOk,
    kNotInSteps,         // thetb does not ascend in steps of 0.01
    kOutsideRows,        // lowest water content below 0.01 or highest above 0.97
    kLowestHead,         // lowest head above -990000 cm
    kHighestHead,        // highest head below -1.0e-6 cm
    kHeadsNotAscending,  // heads not rising strictly with the water content
};

// Table layer from the tabulated water contents thetb, heads hbuf (cm) and conductivities kbuf
// (cm/d), all of the same length. Row k = ITLO + j - 1 takes the j-th values; ITLO and ITHI are
// the rounded 100 thetb of the first and last entry; HMID and CTAB between consecutive rows;
// rows ITHI+1 and ITHI+2 mirror the heads of rows ITHI-1 and ITHI-2. Steps of 0.01 are
// accepted within 1.0e-5. The heads must rise strictly from row to row: the capacity between
// two rows, 0.01/(HTAB(k+1) - HTAB(k)), is infinite or negative otherwise. Returns the first
// failed check (the layer is then incomplete).
TableCheck deriveTableLayer(SoilLayer& layer, std::span<const double> thetb, std::span<const double> hbuf,
                            std::span<const double> kbuf);

}  // namespace orvan::soil
