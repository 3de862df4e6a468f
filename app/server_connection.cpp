#include "app/server_connection.h"

#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/settings.h"
#include "data/data_mode.h"
#include "data/net_query.h"
#include "win32_api.h"

namespace panel {

std::int32_t ConnectServer() {
  NetExchange = std::make_unique<TNxDataExchange>();
  NetClient = std::make_unique<TNxTcpBlockClient>();
  NetClient->SetPort(PanelSettings.ServerPort);
  NetClient->SetAddress(PanelSettings.ServerAddress);
  NetClient->Connect();
  if (!NetClient->Connected()) {
    SetWindowTextA(PanelWindow, NotConnectedTitle());
    return 3;
  }
  return 0;
}

void ReleaseServer() {
  if (!UseLan || NetClient == nullptr || !NetClient->Connected()) return;
  NetExchange.reset();
  NetClient.reset();
}

}  // namespace panel
