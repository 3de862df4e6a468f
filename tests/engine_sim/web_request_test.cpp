// engine-sim's web server as pure code: the --web option, what a request's
// Host and Origin must be, the message's bytes, and where the page's files
// are found.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"
#include "engine_sim/common/program_folder.h"
#include "engine_sim/options.h"
#include "engine_sim/serve/web_message.h"
#include "engine_sim/serve/web_request.h"

namespace engine_sim {
namespace {

TEST(WebOptions, WebAndTheListenAddressItSharesWithTcp) {
  EXPECT_FALSE(ParseOptions({}).options.web.has_value());
  const ParsedOptions plain = ParseOptions({"--web", "8080"});
  ASSERT_TRUE(plain.options.web.has_value()) << plain.error;
  EXPECT_EQ(plain.options.web->port, 8080);
  EXPECT_EQ(plain.options.web->listen, "127.0.0.1");
  EXPECT_FALSE(plain.options.tcp.has_value());

  const ParsedOptions both = ParseOptions({"--listen", "0.0.0.0", "--web", "0", "--tcp", "8000"});
  ASSERT_TRUE(both.options.web && both.options.tcp) << both.error;
  EXPECT_EQ(both.options.web->listen, "0.0.0.0");
  EXPECT_EQ(both.options.tcp->listen, "0.0.0.0");
  EXPECT_EQ(ParseOptions({"--web", "0", "--listen", "10.0.0.2"}).options.web->listen, "10.0.0.2");

  const ParsedOptions link = ParseOptions({"--source", "link", "--web", "0"});
  EXPECT_EQ(link.error, "") << "a source that serves no link may serve the page alone";

  const struct {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--web"}, "--web needs a value"},
      {{"--web", "65536"}, "--web: \"65536\" is not a port number (0 to 65535)"},
      {{"--web", "http"}, "--web: \"http\" is not a port number (0 to 65535)"},
      {{"--web", "0", "--delay-ms", "5"}, "--delay-ms needs --tcp"},
  };
  for (const auto& c : bad) EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.front();
}

TEST(WebHost, OnlyNamesOfThisComputer) {
  const struct {
    const char* host;
    bool own;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.0.0.1:8080", true},
      {"192.168.1.20:8080", true},
      {"0.0.0.0", true},
      {"[::1]:8080", true},
      {"[fe80::1]", true},
      {"localhost", true},
      {"LocalHost:80", true},
      {"simpc", true},
      {"SIMPC:8080", true},
      {"simpc.local:8080", true},
      {"simpc.lan", true},
      {"SimPC.Home:8080", true},
      {"simpc.home.arpa", true},
      {"simpc.localdomain:80", true},
      {"simpc.INTERNAL", true},
      {"simpc.fritz.box:8080", true},
      {"simpc.box", false},
      {"simpc.arpa", false},
      {"simpc.lan.example.com", false},
      {"simpc.local.", false},
      {"other.lan", false},
      {"x.simpc.lan", false},
      {"simpclan", false},
      {"", false},
      {":8080", false},
      {"example.com", false},
      {"simpc.example.com", false},
      {"localhost.example.com", false},
      {"127.0.0.1.example.com", false},
      {"256.0.0.1", false},
      {"1.2.3", false},
      {"1.2.3.4.5", false},
      {"1.2.3.", false},
      {"1..2.3", false},
      {"1.2.3.4:http", false},
      {"1.2.3.4:", false},
      {"1.2.3.4:123456", false},
      {"[::1", false},
      {"[evil.com]", false},
      {"simpc@evil.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOwnHost(c.host, "simpc"), c.own) << "\"" << c.host << "\"";
  EXPECT_FALSE(IsOwnHost("anything", "")) << "an unknown machine name matches nothing";
}

TEST(WebOrigin, OnlyThePageUnderTheSameHost) {
  const struct {
    const char* origin;
    const char* host;
    bool own;
  } cases[] = {
      {"http://192.168.1.20:8080", "192.168.1.20:8080", true},
      {"HTTP://LOCALHOST:8080", "localhost:8080", true},
      {"http://simpc", "simpc:80", true},
      {"http://simpc:80", "simpc", true},
      {"http://192.168.1.20:8081", "192.168.1.20:8080", false},
      {"http://192.168.1.20", "192.168.1.20:8080", false},
      {"https://192.168.1.20:8080", "192.168.1.20:8080", false},
      {"http://example.com", "192.168.1.20:8080", false},
      {"http://192.168.1.20:8080.example.com", "192.168.1.20:8080", false},
      {"http://192.168.1.20:8080/", "192.168.1.20:8080", false},
      {"null", "192.168.1.20:8080", false},
      {"http://", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOwnOrigin(c.origin, c.host), c.own) << c.origin << " under " << c.host;
}

TEST(WebRequestDecision, AQueryIsIgnoredAndNothingElseNamesAFile) {
  WebRequest request;
  request.method = "GET";
  request.host = "localhost";
  for (const WebFile& file : kWebFiles) {
    for (const std::string& target : {std::string(file.target), std::string(file.target) + "?source=homescreen"}) {
      request.target = target;
      const WebAnswer answer = DecideWebRequest(request, "");
      EXPECT_EQ(answer.kind, WebAnswer::Kind::File) << target;
      EXPECT_EQ(answer.file, &file) << target;
    }
  }
  for (const char* target : {"/exceedances.csv", "/exceedances.csv?at=5"}) {
    request.target = target;
    const WebAnswer answer = DecideWebRequest(request, "");
    EXPECT_EQ(answer.kind, WebAnswer::Kind::Exceedances) << target;
    EXPECT_EQ(answer.status, 200) << target;
  }
  for (const char* other : {"/index.html/", "/index.html#x", "/web/index.html", "/live/", "/page.js.map",
                            "/exceedances.csv/", "/web/exceedances.csv"}) {
    request.target = other;
    EXPECT_EQ(DecideWebRequest(request, "").status, 404) << other;
  }
}

TEST(WebSocketKey, SixteenBytesInBase64) {
  const struct {
    const char* key;
    bool good;
  } cases[] = {
      {"dGhlIHNhbXBsZSBub25jZQ==", true},
      {"AAAAAAAAAAAAAAAAAAAAAA==", true},
      {"+/+/+/+/+/+/+/+/+/+/+w==", true},
      {"dGhlIHNhbXBsZSBub25jZR==", false},  // bits beyond the 16 bytes
      {"!!!!!!!!!!!!!!!!!!!!!!==", false},
      {"dGhlIHNhbXBsZSBub25jZQ=A", false},
      {"dGhlIHNhbXBsZSBub25jZQ", false},
      {"dGhlIHNhbXBsZSBub25jZQ===", false},
      {"dGhlIHNhbXBs ZSBub25jZQ=", false},
      {"dGhlIHNhbXBsZSBub25jZ-_", false},  // the URL alphabet
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebSocketKey(c.key), c.good) << "\"" << c.key << "\"";
}

// A request the server could read in two ways is refused, whichever way would be served.
TEST(WebRequestDecision, OneMeaningOnly) {
  WebRequest page;
  page.method = "GET";
  page.target = "/";
  page.host = "localhost";
  WebRequest live = page;
  live.target = "/live";
  live.upgradeSent = live.websocketUpgrade = true;
  live.key = "dGhlIHNhbXBsZSBub25jZQ==";
  live.version = "13";
  live.origin = "http://localhost";
  ASSERT_EQ(DecideWebRequest(page, "").kind, WebAnswer::Kind::File);
  ASSERT_EQ(DecideWebRequest(live, "").kind, WebAnswer::Kind::Live);
  const struct {
    const char* what;
    WebRequest request;
    int status;
  } cases[] = {
      {"a header twice", [&] { WebRequest r = page; r.repeatedField = true; return r; }(), 400},
      {"a body", [&] { WebRequest r = page; r.transferEncoding = true; return r; }(), 400},
      {"an upgrade with a header twice", [&] { WebRequest r = live; r.repeatedField = true; return r; }(), 400},
      {"a POST with a body", [&] { WebRequest r = page; r.method = "POST"; r.transferEncoding = true; return r; }(),
       405},
      {"a key not in base64", [&] { WebRequest r = live; r.key = "........................"; return r; }(), 400},
  };
  for (const auto& c : cases) {
    const WebAnswer answer = DecideWebRequest(c.request, "");
    EXPECT_EQ(answer.kind, WebAnswer::Kind::Refuse) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
  }
}

TEST(WebMessage, TenLittleEndianDoublesInReadingsOrder) {
  const panel::EngineReadings readings{1.0, -2.0, 0.5, 0.25, 0, -0.0, 100, 3, 1e300, 0.1};
  const WebMessage message = EncodeWebMessage(readings);
  ASSERT_EQ(message.size(), 80u);
  const auto bytesAt = [&message](std::size_t index) {
    return std::vector<unsigned char>(message.begin() + static_cast<std::ptrdiff_t>(index * 8),
                                      message.begin() + static_cast<std::ptrdiff_t>(index * 8 + 8));
  };
  EXPECT_EQ(bytesAt(0), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));  // Torque1 1.0
  EXPECT_EQ(bytesAt(1), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0x00, 0xC0}));  // Torque2 -2.0
  EXPECT_EQ(bytesAt(5), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0x80}));     // ITT2 -0.0
  EXPECT_EQ(bytesAt(6), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0x59, 0x40}));  // NH1 100
  EXPECT_EQ(bytesAt(9), (std::vector<unsigned char>{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}));  // NL2 0.1
}

TEST(WebFolder, BesideTheProgramThenThePackagesShareFolder) {
  // The packages' layout: the program in lib/engine-panel, the page in share/engine-panel/web.
  const panel::test::TempFolder folder;
  const std::filesystem::path bin = folder.File("usr") / "lib" / "engine-panel";
  std::filesystem::create_directories(bin);
  EXPECT_FALSE(FindWebFolder(bin).has_value()) << "neither";

  folder.Write("usr/lib/engine-panel/web", "a file named web is no folder");
  EXPECT_FALSE(FindWebFolder(bin).has_value());

  const std::filesystem::path shared = folder.File("usr") / "share" / "engine-panel" / "web";
  std::filesystem::create_directories(shared);
  EXPECT_EQ(FindWebFolder(bin), shared.lexically_normal());

  std::filesystem::remove(bin / "web");
  std::filesystem::create_directory(bin / "web");
  EXPECT_EQ(FindWebFolder(bin), (bin / "web").lexically_normal()) << "beside the program comes first";
}

}  // namespace
}  // namespace engine_sim
