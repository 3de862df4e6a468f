// engine-sim's web server: the panel as a web page for tablets and phones,
// and the live readings pushed to each page over a WebSocket on the same
// port (web_request.h says what is served, web_message.h what is pushed).
//
// Served on a thread of its own beside the link server and the data server;
// the source is read on another thread, so a slow source holds up no
// request. A page gets the current readings at once, then each change, at
// most kWebPushRate a second, and the same readings again after
// kWebRepeatTime without a change: a page that hears nothing for longer
// knows its connection is dead even when no close ever reaches it; a page that does not read (a tablet asleep)
// gets only the newest readings when it reads again, never a queue, and
// holds up no other page. At most kMostPages pages and kMostRequesters
// connections still asking for files at once, of them at most
// kMostPagesPerAddress and kMostRequestersPerAddress from one client
// address; beyond them a client is refused at once with 503. Request
// headers above kMostHeaderBytes get 431; a request not read whole within
// kRequestTime is closed; a page that answers none of its pings for
// kPageSilence is closed (a pong it was not asked for counts for nothing); a
// page that sends a message (anything but close, ping and pong) is closed.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine_sim/sources/source.h"

namespace engine_sim {

inline constexpr std::size_t kMostPages = 64;
inline constexpr std::size_t kMostRequesters = 64;
// What one client address may hold of them, so that no device takes the
// places the others need (a browser loads a page over six connections).
inline constexpr std::size_t kMostPagesPerAddress = 8;
inline constexpr std::size_t kMostRequestersPerAddress = 8;
inline constexpr std::size_t kMostHeaderBytes = 8192;
inline constexpr int kWebPushRate = 60;
inline constexpr std::chrono::seconds kWebRepeatTime{1};
inline constexpr std::chrono::seconds kRequestTime{10};
inline constexpr std::chrono::seconds kPageSilence{20};

struct WebOptions {
  std::uint16_t port = 0;            // 0: the system picks one
  std::string listen = "127.0.0.1";  // the IPv4 address to listen on
  // A page that answers none of the pings sent in this time is closed
  // (pinged every half of it); shorter only in tests.
  std::chrono::milliseconds pageSilence = kPageSilence;
};

class WebServer {
 public:
  // Listens on options.listen at options.port and serves the page's files
  // from folder (nothing: every file is 404, the WebSocket still served).
  // WinSock must have been started. Nothing when listening fails, with the
  // reason in error.
  static std::unique_ptr<WebServer> Listen(const WebOptions& options, std::optional<std::filesystem::path> folder,
                                           Source& values, std::string& error);
  // Stops serving and closes every connection.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // The port it listens on.
  std::uint16_t Port() const;
  // The address a user types in a browser: "http://ADDRESS:PORT/", with
  // this computer's address on its LAN (the one its default route leaves
  // from) when listening on 0.0.0.0, or its name when it has none.
  std::string PageAddress() const;
  // Serves until destruction; values is read on a thread of its own.
  void Start();
  // What kExceedancesTarget serves (CSV text, called on the server's
  // thread, so it must be quick and safe from any thread); before Start.
  // Without it that address is 404.
  void ServeExceedances(std::function<std::string()> listed);

  // Made by Listen only.
  struct State;
  explicit WebServer(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace engine_sim
