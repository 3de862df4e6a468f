#include "engine_sim/common/window_refusal_win32.h"

namespace engine_sim {

std::string WindowRefusal(DWORD error) {
  if (error != 0) return "(error " + std::to_string(error) + ")";
  return "(no reason given: no desktop to put it on; under Wine its desktop process, explorer.exe, did not "
         "start in time: start engine-sim again once Wine has ended, wineserver -w)";
}

}  // namespace engine_sim
