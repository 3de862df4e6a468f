#include "engine_sim/lan_presence.h"

#include <cstdio>
#include <string>

#include "engine_sim/console_mode.h"
#include "engine_sim/serve/qr_text.h"
#include "engine_sim/serve/tablet_addresses.h"
#include "lan/ipv4_text.h"
#include "lan/network_interfaces.h"

namespace engine_sim {

void PrintTabletCodes(const WebServer& web, const std::string& listen) {
  for (const TabletAddress& address : TabletAddresses(listen, web.Port(), lan::UpInterfaces(), web.PageAddress())) {
    const std::string label = address.interfaceName.empty() ? address.page
                                                            : address.interfaceName + ": " + address.page;
    PrintUtf8(label + "\n" + QrCodeText(address.page));
  }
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
    std::fprintf(stderr, "%s%s\n", kNotAnnouncing, error.c_str());
    return nullptr;
  }
  std::printf("%s\n", AnnouncingLine(announcer->Name()).c_str());
  return announcer;
}

}  // namespace engine_sim
