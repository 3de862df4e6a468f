#include "app/program.h"

#include "app/settings.h"
#include "net/NxTcpIpcUdp_0.h"

namespace panel {

void ProgramBody() {
  StartWinSock();
  ReadSettings();
}

}  // namespace panel
