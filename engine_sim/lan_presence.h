// What engine-sim shows of itself on the LAN while it serves beyond
// loopback: the tablet's addresses as QR codes on its console, and its
// announcement for the panels.
#pragma once

#include <cstdint>
#include <memory>

#include "engine_sim/options.h"
#include "engine_sim/serve/announcer.h"
#include "engine_sim/serve/web_server.h"

namespace engine_sim {

// For each address a tablet may open the page at (several when the PC has
// several networks up), a line naming it and its QR code, as UTF-8 text.
// web listens on listen, an address other than loopback.
std::string TabletCodesText(const WebServer& web, const std::string& listen);

// Starts the announcement of the servers' ports (0: that server is not
// running), out of the interfaces they can be reached on, and reports
// AnnouncingLine (report_lines.h), unless options turn it off, serve
// neither --tcp nor --web, or listen on loopback only; nothing then. A
// socket refused gives a line on standard error, and the servers serve on
// without it.
std::unique_ptr<Announcer> AnnounceServers(const Options& options, std::uint16_t tcpPort, std::uint16_t webPort);

}  // namespace engine_sim
