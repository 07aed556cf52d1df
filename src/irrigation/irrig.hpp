#pragma once
// IRRIG: fixed and scheduled irrigation, in the actual pass only.
//
//   task 1  start of a sub-run: FIXEDSW from the sub-run's `irgfil`, and its events read (RDIRG);
//           no crop is scheduled yet (SCHEDSW 0).
//   task 2  start of a crop: SCHEDSW from the crop's `capfil` and its scheduling file read
//           (RDCAP); a blank name clears every criterion. The lock-out counter restarts.
//   task 3  the day's irrigation IRRDEPTH (cm), IRRKIND and IRRCONC:
//           1. a fixed event of today (the first in the file) gives its depth, concentration and
//              kind; when its depth is above 0 the day is done and the counter is not advanced;
//           2. while a crop with a scheduling file grows and scheduling has begun (date 3 of its
//              calendar entry, SCHEDSTOP 2), the timing criterion is evaluated on the root zone
//              and, when it holds, the depth criterion sets the depth; the water has the kind
//              `isuas` and the concentration `cirrs`;
//           3. the counter advances; a scheduled irrigation within three days of the last one is
//              suppressed (depth 0), otherwise the counter restarts and the event is written to
//              the scheduled-irrigation output file (also when its depth is 0).
//   task 4  end of a crop: its output file closed and scheduling off.
#include "model/irrigation_state.hpp"

namespace orvan {
class Simulation;
}

namespace orvan::irrigation {

void IRRIG(int task, Simulation& sim);

}  // namespace orvan::irrigation
