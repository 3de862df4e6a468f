#include "engine_sim/lan_presence.h"

#include <string>

#include "engine_sim/common/report_lines.h"
#include "engine_sim/serve/qr_text.h"
#include "engine_sim/serve/tablet_addresses.h"
#include "lan/ipv4_text.h"
#include "lan/network_interfaces.h"

namespace engine_sim {

std::string TabletCodesText(const WebServer& web, const std::string& listen) {
  std::string text;
  for (const TabletAddress& address : TabletAddresses(listen, web.Port(), lan::UpInterfaces(), web.PageAddress())) {
    const std::string label = address.interfaceName.empty() ? address.page
                                                            : address.interfaceName + ": " + address.page;
    text += label + "\n" + QrCodeText(address.page);
  }
  return text;
}

std::unique_ptr<Announcer> AnnounceServers(const Options& options, std::uint16_t tcpPort, std::uint16_t webPort) {
  if (!options.announce || (!options.tcp && !options.web)) return nullptr;
  // --tcp and --web listen on the same address.
  const std::string& listen = options.tcp ? options.tcp->listen : options.web->listen;
  if (listen.starts_with("127.")) return nullptr;
  std::string error;
  // The servers listen already: the address is a good one.
  std::unique_ptr<Announcer> announcer =
      Announcer::Start({tcpPort, webPort, options.name.empty() ? lan::ComputerName() : options.name, ENGINE_SIM_VERSION},
                       lan::ParseDottedIpv4(listen).value_or(0), error);
  if (!announcer) {
    ReportErrorText(kNotAnnouncing + error + "\n");
    return nullptr;
  }
  ReportText(AnnouncingLine(announcer->Name()) + "\n");
  return announcer;
}

}  // namespace engine_sim
