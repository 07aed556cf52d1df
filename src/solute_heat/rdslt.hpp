#pragma once
// RDSLT: the solute data file, read once per run that builds a new soil state.
#include <string>
#include <string_view>

#include "model/solute_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::solute_heat {

// The file's name: path (trailing blanks removed) + project (trailing blanks removed) + ".slt".
std::string soluteFileName(std::string_view path, std::string_view project);

// Reads, in this order: cpre; cmli (numnod values); ddif; ldis; tscf; swsp and with adsorption
// kf, frexp, cref; swdc and with decomposition decpot, gampar, rtheta, bexp, fdepth (numlay
// values); swpref and with exchange kmobil; swbr, then cdrain (swbr = 0) or haquif, poros,
// kfsat, decsat, cdraini (swbr = 1). The values of a switched-off option are set to those that
// make it inactive (see SoluteParameters); the concentration below the profile CGROUND starts at
// cdrain or cdraini. Reading failures stop the run with the data-file library's messages; so do
// the values the equations cannot take: cref = 0 or frexp = 0 with adsorption (the isotherm is
// undefined at cref = 0 and gives an adsorbed amount at zero concentration at frexp = 0), and an
// aquifer of zero thickness or porosity (its concentration would be divided by zero).
void RDSLT(Simulation& sim, const std::string& fileName, int numnod, int numlay, SoluteState& state);

}  // namespace orvan::solute_heat
