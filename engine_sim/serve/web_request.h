// What engine-sim's web server answers to one request, decided from its
// request line and headers alone (the HTTP library parses them; this code
// decides). Pure code, tested and fuzzed on its own.
//
// Served: exactly the page's fixed set of files (kWebFiles), each by its own
// name, and the exceedances at kExceedancesTarget; a request's path is never
// used to name a file. The values go out
// over a WebSocket at kLiveTarget. GET only; Host must name this computer
// (an IP literal, localhost or this machine's name) so that a web site whose
// name a DNS server points at this computer still cannot read the values; a
// WebSocket's Origin, when sent (browsers always send it), must be this
// server's own page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace engine_sim {

struct WebFile {
  std::string_view target;  // the path in the request
  std::string_view file;    // the file's name in the web folder
  std::string_view type;    // its Content-Type
};

inline constexpr std::array<WebFile, 9> kWebFiles{{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/index.html", "index.html", "text/html; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript"},
    {"/panel.js", "panel.js", "text/javascript"},
    {"/panel.wasm", "panel.wasm", "application/wasm"},
    {"/panel.data", "panel.data", "application/octet-stream"},
    {"/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"},
    {"/icon-192.png", "icon-192.png", "image/png"},
    {"/icon-512.png", "icon-512.png", "image/png"},
}};

inline constexpr std::string_view kLiveTarget = "/live";
// The exceedances engine-sim recorded since it started, as CSV: the page's
// list (?exceedances) reads them.
inline constexpr std::string_view kExceedancesTarget = "/exceedances.csv";

// The parts of a request the answer depends on; a header not sent is nothing.
struct WebRequest {
  std::string_view method;
  std::string_view target;
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
  bool upgradeSent = false;       // any Upgrade header
  bool websocketUpgrade = false;  // a well-formed WebSocket upgrade: GET, HTTP/1.1,
                                  // Connection: upgrade, Upgrade: websocket
  std::optional<std::string_view> key;      // Sec-WebSocket-Key
  std::optional<std::string_view> version;  // Sec-WebSocket-Version
  // Host, Origin, Sec-WebSocket-Key or Sec-WebSocket-Version sent more than
  // once: which one counts is ambiguous, so the request is refused.
  bool repeatedField = false;
  bool transferEncoding = false;  // any Transfer-Encoding: a GET has no body
};

struct WebAnswer {
  enum class Kind { File, Live, Exceedances, Refuse };
  Kind kind = Kind::Refuse;
  int status = 400;                // 200 for a file or the exceedances, 101 for the WebSocket, else the refusal's
  const WebFile* file = nullptr;   // for a file
  std::string_view reason;         // for a refusal: a short text for its body
};

// machineName: this computer's name (compared ignoring case).
WebAnswer DecideWebRequest(const WebRequest& request, std::string_view machineName);

// True when a Host header's value names this computer: an IPv4 literal, an
// IPv6 literal in brackets, localhost, machineName, or machineName under one
// of the home networks' suffixes (.local, .lan, .home, .home.arpa,
// .localdomain, .internal, .fritz.box), each with an optional :PORT.
bool IsOwnHost(std::string_view host, std::string_view machineName);

// True when key is a Sec-WebSocket-Key as a client makes it: 16 bytes in
// base64, 22 characters and "==" (the last character before them carries
// no bits beyond the 16 bytes).
bool IsWebSocketKey(std::string_view key);

// True when origin is the page this server serves under host:
// "http://" followed by host, ignoring case and a default port 80.
bool IsOwnOrigin(std::string_view origin, std::string_view host);

}  // namespace engine_sim
