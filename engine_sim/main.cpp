// engine-sim: the panel's server for real simulators, and a simulator of its
// own for trying the panel. It serves the panel's simulator link on this
// computer from the chosen source (X-Plane, FlightGear, the real simulator's
// link with --source link, or its own scenario and --fixed values), with
// --tcp the panel's network mode as its data server, and with --web the
// panel as a web page for tablets.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/decimal_separator.h"
#include "net/NxTcpIpcUdp_0.h"
#include "engine_sim/common/program_folder.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/console_mode.h"
#include "engine_sim/lan_presence.h"
#include "engine_sim/options.h"
#include "engine_sim/serve/exceedance_log.h"
#include "engine_sim/serve/link_server.h"
#include "engine_sim/serve/tcp_server.h"
#include "engine_sim/serve/web_server.h"
#include "engine_sim/sources/flightgear/flightgear_source.h"
#include "engine_sim/sources/source_profiles.h"
#include "engine_sim/stop_wait.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const engine_sim::ParsedOptions parsed = engine_sim::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "engine-sim: %s\nTry 'engine-sim --help'.\n", parsed.error.c_str());
    return 2;
  }
  const engine_sim::Options& options = parsed.options;
  const std::optional<std::filesystem::path> programFolder = engine_sim::ProgramFolder();
  const std::optional<std::filesystem::path> webFolder =
      programFolder ? engine_sim::FindWebFolder(*programFolder) : std::nullopt;
  if (options.help) {
    std::fputs(engine_sim::UsageText().c_str(), stdout);
    std::printf("\nFlightGear's protocol file (copy it into FlightGear's Protocol folder):\n  %s\n",
                engine_sim::ProtocolFileBesideProgram().c_str());
    std::printf("\nThe web page's files (--web):\n  %s\n",
                webFolder ? webFolder->string().c_str() : "not found: neither web beside engine-sim nor "
                                                          "../../share/engine-panel/web");
    return 0;
  }
  engine_sim::KeepConsoleFlowing();
  // Sources and the data server may both need sockets.
  panel::StartWinSock();
  std::string error;
  const std::unique_ptr<engine_sim::Source> source = options.source.make(error);
  if (!source) {
    std::fprintf(stderr, "engine-sim: %s\n", error.c_str());
    return 1;
  }
  std::error_code noCurrentFolder;
  const std::filesystem::path currentFolder = std::filesystem::current_path(noCurrentFolder);
  const std::string profilesLine =
      engine_sim::UseProfileFolder(*source, engine_sim::FindProfileFolder(currentFolder, programFolder));
  const engine_sim::ExceedanceLog exceedances(*source, engine_sim::kExceedanceFileName);
  std::unique_ptr<engine_sim::TcpServer> tcp;
  if (options.tcp) {
    tcp = engine_sim::TcpServer::Listen(*options.tcp, options.tcp->separator.value_or(panel::UserDecimalSeparator()),
                                        *source, error);
    if (!tcp) {
      std::fprintf(stderr, "engine-sim: %s\n", error.c_str());
      return 1;
    }
  }
  std::unique_ptr<engine_sim::WebServer> web;
  if (options.web) {
    if (!webFolder) {
      engine_sim::ReportErrorText("engine-sim: the web page's files are not installed: every page is 404\n");
    }
    web = engine_sim::WebServer::Listen(*options.web, webFolder, *source, error);
    if (!web) {
      std::fprintf(stderr, "engine-sim: %s\n", error.c_str());
      return 1;
    }
    web->ServeExceedances([&exceedances] { return exceedances.Listed(); });
  }
  std::unique_ptr<engine_sim::Announcer> announcer;
  const auto startServing = [&tcp, &web, &options, &announcer, &profilesLine] {
    // Serving first, the lines queued: a console paused or a pipe nobody
    // reads holds back no server, only the lines.
    if (tcp) tcp->Start();
    if (web) web->Start();
    std::string lines;
    if (tcp) lines += "tcp port: " + std::to_string(tcp->Port()) + "\n";
    if (web) {
      // A loopback address is no use to a tablet: say what is.
      const bool loopback = options.web->listen.starts_with("127.");
      lines += "web port: " + std::to_string(web->Port()) + "\nopen " + web->PageAddress() +
               (loopback ? " in a browser on this PC (--listen 0.0.0.0 for a tablet)\n" : " on a tablet\n");
      if (!loopback) lines += engine_sim::TabletCodesText(*web, options.web->listen);
    }
    lines += profilesLine;
    if (!lines.empty()) engine_sim::ReportText(std::move(lines));
    announcer = engine_sim::AnnounceServers(options, tcp ? tcp->Port() : 0, web ? web->Port() : 0);
  };
  if (!options.source.servesLink) return engine_sim::ServeUntilStopped(startServing);
  return engine_sim::RunLinkServer(*source, options.readForms, startServing);
}
