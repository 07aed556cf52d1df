#pragma once
// The model's own task routines behind the seams of the main program.
#include "run/routines.hpp"

namespace orvan {

class OrvanRoutines : public ModelRoutines {};

}  // namespace orvan
