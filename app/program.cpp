#include "app/program.h"

#include "app/aircraft_limits.h"
#include "app/main_loop.h"
#include "app/panel_state.h"
#include "app/settings.h"
#include "net/NxTcpIpcUdp_0.h"

namespace panel {

void ProgramBody() {
  StartWinSock();
  ReadSettings();
  ReadAircraftProfiles();
  SetPositionMode = false;
  SetSizeMode = false;
  // The first window's notifications are not written back.
  Recreating = true;
  RunPanel();
}

}  // namespace panel
