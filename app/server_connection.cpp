#include "app/server_connection.h"

#include <optional>
#include <string>

#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/settings.h"
#include "data/data_mode.h"
#include "data/net_query.h"
#include "data/server_search.h"
#include "lan/ipv4_text.h"
#include "win32_api.h"

namespace panel {

namespace {

// The engine-sim the run's first search found.
std::optional<HeardAnnouncement> FoundServer;
// The last search's box text, when it found none.
std::string SearchFailure;

// Listens for the announcement search asks for, up to kSearchWait. Nothing
// when none came, or no socket could listen for one; SearchFailure says which.
std::optional<HeardAnnouncement> SearchNetwork(const ServerSearch& search) {
  std::string error;
  const std::unique_ptr<AnnouncementReceiver> receiver = AnnouncementReceiver::OnNetwork(error);
  if (receiver == nullptr) {
    SearchFailure = CannotListenError(error);
    return std::nullopt;
  }
  SearchFailure = kNoEngineSimError;
  return FindServer(*receiver, search, AnnouncementReceiver::Clock::now() + kSearchWait);
}

}  // namespace

std::string CannotListenError(const std::string& reason) {
  return "initialization failed.\r\n\r\nNo announcement of engine-sim can be heard on this PC: " + reason +
         ". Typing engine-sim's address in ZANTOSERVER works without announcements.";
}

const char* SearchFailureText() { return SearchFailure.c_str(); }

std::int32_t ConnectServer() {
  NetExchange = std::make_unique<TNxDataExchange>();
  NetClient = std::make_unique<TNxTcpBlockClient>();
  std::string address = PanelSettings.ServerAddress;
  std::string port = PanelSettings.ServerPort;
  if (const std::optional<ServerSearch> search = SearchFor(address, port)) {
    if (!FoundServer) FoundServer = SearchNetwork(*search);
    if (!FoundServer) {
      SetWindowTextA(PanelWindow, NotConnectedTitle());
      return kNoEngineSimAnnounced;
    }
    address = lan::DottedIPv4(FoundServer->ip);
    if (search->portAnnounced) port = std::to_string(FoundServer->announcement.tcpPort);
  }
  NetClient->SetPort(port);
  NetClient->SetAddress(address);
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
