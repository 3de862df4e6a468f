// engine-sim's web server on a real loopback port, with a web folder of
// stand-in files made by the test and a source the test sets: what it
// serves, what it refuses, and how it pushes the readings to many pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <map>

#include "data/aircraft_profile.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/support/set_source.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_client.h"
#include "engine_sim/serve/web_request.h"
#include "engine_sim/serve/web_server.h"

namespace engine_sim {
namespace {

using panel::EngineReadings;
using panel::test::HttpRequest;
using panel::test::kWebWait;
using panel::test::SecondsSince;
using panel::test::UpgradeHeaders;
using panel::test::WebClient;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr const char* kSecret = "secret beside the web folder";
constexpr const char* kUnlisted = "a file in the web folder outside the set";

EngineReadings Numbered(double first) {
  return {first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7, first + 8, first + 9};
}

bool Same(const EngineReadings& a, const EngineReadings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Loopback addresses other than the user's 127.0.0.1, one a device.
std::string Device(std::size_t index) { return "127.0.0." + std::to_string(2 + index); }

class WebServerTest : public testing::Test {
 protected:
  void SetUp() override {
    panel::StartWinSock();
    std::filesystem::create_directory(folder_.File("web"));
    folder_.Write("secret.txt", kSecret);
    for (const auto& [name, bytes] : kFiles) folder_.Write("web/" + name, bytes);
    folder_.Write("web/secret.txt", kUnlisted);
    source_.Set(Numbered(1));
    std::string error;
    server_ = WebServer::Listen({}, folder_.File("web"), source_, error);
    ASSERT_TRUE(server_) << error;
    server_->Start();
    port_ = server_->Port();
  }

  // The page files the stand-in folder has: panel.data and icon-512.png are missing.
  const std::map<std::string, std::string> kFiles = {
      {"index.html", "<!doctype html><title>panel</title>"},
      {"page.js", "// page"},
      {"panel.js", "// panel"},
      {"panel.wasm", std::string("\0asm\1\0\0\0\xff\r\n", 11)},
      {"manifest.webmanifest", "{}"},
      {"icon-192.png", std::string("\x89PNG\r\n\x1a\n\0", 9)},
  };

  const panel::test::TempFolder folder_;
  panel::test::SetSource source_;
  std::unique_ptr<WebServer> server_;
  std::uint16_t port_ = 0;
};

TEST_F(WebServerTest, ServesEachFileOfTheSetWithItsTypeOverOneConnection) {
  WebClient client(port_);
  for (const WebFile& file : kWebFiles) {
    client.Send(HttpRequest("GET", file.target, {"Host: 127.0.0.1:" + std::to_string(port_)}));
    const auto response = client.ReadResponse();
    ASSERT_TRUE(response) << file.target;
    const auto bytes = kFiles.find(std::string(file.file));
    if (bytes == kFiles.end()) {
      EXPECT_EQ(response->status, 404) << file.target << " is not in the folder";
      continue;
    }
    EXPECT_EQ(response->status, 200) << file.target;
    EXPECT_EQ(response->Header("Content-Type"), std::string(file.type)) << file.target;
    EXPECT_EQ(response->body, bytes->second) << file.target;
  }
}

TEST_F(WebServerTest, TheExceedancesAsCsvOnceTheyAreServed) {
  WebClient client(port_);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_);
  client.Send(HttpRequest("GET", "/exceedances.csv", {host}));
  auto response = client.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404) << "none kept: --web without the log, as in this test's server";

  std::string error;
  const std::unique_ptr<WebServer> listing = WebServer::Listen({}, folder_.File("web"), source_, error);
  ASSERT_TRUE(listing) << error;
  const std::string listed = "aircraft,engine,dial,start,duration_s,peak\n\"B350\",1,ITT,2027-01-05T05:00:00Z,3.2,900.0\n";
  listing->ServeExceedances([&listed] { return listed; });
  listing->Start();
  WebClient reader(listing->Port());
  reader.Send(HttpRequest("GET", "/exceedances.csv", {"Host: 127.0.0.1:" + std::to_string(listing->Port())}));
  response = reader.ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->Header("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(response->body, listed);
}

TEST_F(WebServerTest, RefusesEveryOtherRequestAndServesNothingOutsideTheSet) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_);
  const auto upgradeWithout = [this](std::string_view name) {
    std::vector<std::string> headers = UpgradeHeaders(port_);
    std::erase_if(headers, [name](const std::string& h) { return h.starts_with(name); });
    return headers;
  };
  const auto upgradeWith = [this](const std::string& header) {
    std::vector<std::string> headers = UpgradeHeaders(port_);
    const std::string name = header.substr(0, header.find(':') + 1);
    std::ranges::replace_if(headers, [&](const std::string& h) { return h.starts_with(name); }, header);
    return headers;
  };
  const auto upgradeAnd = [this](const std::string& header) {
    std::vector<std::string> headers = UpgradeHeaders(port_);
    headers.push_back(header);
    return headers;
  };
  std::string oversized = HttpRequest("GET", "/", {host, "X-Padding: " + std::string(9000, 'a')});
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"parent folder", HttpRequest("GET", "/../secret.txt", {host}), 404},
      {"parent folder, encoded", HttpRequest("GET", "/%2e%2e/secret.txt", {host}), 404},
      {"encoded slash", HttpRequest("GET", "/..%2fsecret.txt", {host}), 404},
      {"encoded backslash", HttpRequest("GET", "/..%5csecret.txt", {host}), 404},
      {"backslashes", HttpRequest("GET", "/..\\secret.txt", {host}), 404},
      {"through a listed name", HttpRequest("GET", "/index.html/../../secret.txt", {host}), 404},
      {"double slash", HttpRequest("GET", "//secret.txt", {host}), 404},
      {"absolute path", HttpRequest("GET", "/etc/passwd", {host}), 404},
      {"drive path", HttpRequest("GET", "/C:/Windows/win.ini", {host}), 404},
      {"absolute URL", HttpRequest("GET", "http://127.0.0.1/index.html", {host}), 400},
      {"asterisk", HttpRequest("OPTIONS", "*", {host}), 405},
      {"file outside the set", HttpRequest("GET", "/secret.txt", {host}), 404},
      {"file outside the set, case", HttpRequest("GET", "/INDEX.HTML", {host}), 404},
      {"POST", HttpRequest("POST", "/", {host, "Content-Length: 0"}), 405},
      {"HEAD", HttpRequest("HEAD", "/", {host}), 405},
      {"PUT", HttpRequest("PUT", "/index.html", {host, "Content-Length: 0"}), 405},
      {"GET with a body", HttpRequest("GET", "/", {host, "Content-Length: 4"}) + "abcd", 400},
      {"POST with a body", HttpRequest("POST", "/", {host, "Content-Length: 4"}) + "abcd", 405},
      {"GET with a gzip body", HttpRequest("GET", "/", {host, "Transfer-Encoding: gzip"}) +
                                   HttpRequest("GET", "/nothing", {host}), 400},
      {"GET with a chunked gzip body", HttpRequest("GET", "/", {host, "Transfer-Encoding: chunked, gzip"}) +
                                           "4\r\nabcd\r\n0\r\n\r\n", 400},
      {"GET with a chunked body", HttpRequest("GET", "/", {host, "Transfer-Encoding: chunked"}) +
                                      "4\r\nabcd\r\n0\r\n\r\n", 400},
      {"two Hosts", HttpRequest("GET", "/", {host, "Host: evil.example"}), 400},
      {"two Hosts, the foreign one first", HttpRequest("GET", "/", {"Host: evil.example", host}), 400},
      {"oversized headers", oversized, 431},
      {"no HTTP", "hello there\r\n\r\n", 400},
      {"no Host", HttpRequest("GET", "/", {}), 400},
      {"foreign Host", HttpRequest("GET", "/", {"Host: example.com"}), 403},
      {"Host ending in an address", HttpRequest("GET", "/", {"Host: 127.0.0.1.example.com"}), 403},
      {"live without upgrade", HttpRequest("GET", "/live", {host}), 426},
      {"upgrade elsewhere", HttpRequest("GET", "/", UpgradeHeaders(port_)), 400},
      {"upgrade without key", HttpRequest("GET", "/live", upgradeWithout("Sec-WebSocket-Key")), 400},
      {"key of a wrong length", HttpRequest("GET", "/live", upgradeWith("Sec-WebSocket-Key: c2hvcnQ=")), 400},
      {"key of 24 characters, not base64",
       HttpRequest("GET", "/live", upgradeWith("Sec-WebSocket-Key: !!!!!!!!!!!!!!!!!!!!!!!!")), 400},
      {"two keys", HttpRequest("GET", "/live", upgradeAnd("Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAAAA==")), 400},
      {"two Origins, the foreign one second", HttpRequest("GET", "/live", upgradeAnd("Origin: http://evil.example")),
       400},
      {"wrong version", HttpRequest("GET", "/live", upgradeWith("Sec-WebSocket-Version: 8")), 426},
      {"no version", HttpRequest("GET", "/live", upgradeWithout("Sec-WebSocket-Version")), 426},
      {"no Connection: upgrade", HttpRequest("GET", "/live", upgradeWithout("Connection")), 400},
      {"upgrade to another protocol", HttpRequest("GET", "/live", upgradeWith("Upgrade: h2c")), 400},
      {"foreign Origin", HttpRequest("GET", "/live", upgradeWith("Origin: http://example.com")), 403},
      {"Origin on another port", HttpRequest("GET", "/live", upgradeWith("Origin: http://127.0.0.1:1")), 403},
      {"Origin over https", HttpRequest("GET", "/live", upgradeWith("Origin: https://127.0.0.1:" +
                                                                    std::to_string(port_))), 403},
      {"null Origin", HttpRequest("GET", "/live", upgradeWith("Origin: null")), 403},
      {"upgrade with a foreign Host", HttpRequest("GET", "/live", upgradeWith("Host: example.com")), 403},
  };
  for (const auto& c : cases) {
    WebClient client(port_);
    client.Send(c.request);
    const auto response = client.ReadResponse();
    ASSERT_TRUE(response) << c.what << ": no response";
    EXPECT_EQ(response->status, c.status) << c.what << "\n" << response->head;
    EXPECT_EQ(response->body.find(kSecret), std::string::npos) << c.what;
    EXPECT_EQ(response->body.find(kUnlisted), std::string::npos) << c.what;
    if (c.status == 405) {
      EXPECT_EQ(response->Header("Allow"), "GET") << c.what;
    }
    if (c.status == 426 && c.request.find("Upgrade:") != std::string::npos) {
      EXPECT_EQ(response->Header("Sec-WebSocket-Version"), "13") << c.what;
    }
    // Requests that were not understood end the connection.
    if (c.status == 400 || c.status == 431) {
      EXPECT_TRUE(client.ClosedWithin(kWebWait)) << c.what;
    }
  }
}

TEST_F(WebServerTest, APageGetsTheReadingsAtOnceThenEachChange) {
  WebClient page(port_);
  ASSERT_TRUE(page.OpenLive(port_));
  const auto first = page.ReadFrame();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->opcode, 2) << "binary";
  ASSERT_EQ(first->payload.size(), 80u);
  EXPECT_TRUE(Same(*panel::test::DecodeReadings(first->payload), Numbered(1)));
  // Values that must survive the trip bit for bit.
  const EngineReadings odd{-0.0, 1e-300, 0.1, 1.0 / 3, 65535.5, -1, 100, 99.999, 1e300, 0.5};
  for (const EngineReadings& next : {Numbered(20), odd, Numbered(40)}) {
    source_.Set(next);
    const auto got = page.ReadReadings();
    ASSERT_TRUE(got);
    EXPECT_TRUE(Same(*got, next)) << "Torque1 " << got->Torque1 << ", expected " << next.Torque1;
  }
  // Nothing changes: the same readings again after a second, so that the
  // page can tell a quiet source from a dead connection.
  const auto sent = Clock::now();
  const auto again = page.ReadReadings(milliseconds(3000));
  const auto after = Clock::now() - sent;
  ASSERT_TRUE(again) << "no repeat within 3 s";
  EXPECT_TRUE(Same(*again, Numbered(40))) << "Torque1 " << again->Torque1;
  EXPECT_GT(after, milliseconds(500)) << "repeated too soon";
}

TEST_F(WebServerTest, APageGetsTheAircraftsLimitsAsTextOnceThereAreAnyAndOnChange) {
  WebClient page(port_);
  ASSERT_TRUE(page.OpenLive(port_));
  ASSERT_TRUE(page.ReadReadings()) << "the readings first, and no text while there are no limits";
  panel::AircraftLimits limits;
  limits.Of(panel::DialRow::Itt).red = 820;
  source_.SetLimits(limits);
  const auto textFrame = [&page] {
    for (int i = 0; i < 20; ++i) {
      const auto frame = page.ReadFrame(milliseconds(3000));
      if (!frame || frame->opcode == 1) return frame;
    }
    return std::optional<panel::test::WebFrame>();
  };
  const auto sent = textFrame();
  ASSERT_TRUE(sent) << "no limits within the frames of a few seconds";
  EXPECT_EQ(sent->payload, panel::LimitsText(limits));
  source_.SetLimits(std::nullopt);
  const auto gone = textFrame();
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->payload, "") << "none any more";
}

TEST_F(WebServerTest, SixtyFourPagesGetEveryChangeAndTheNextIsRefused) {
  std::list<WebClient> pages;
  for (std::size_t i = 0; i < kMostPages; ++i) {
    const std::string from = Device(i / kMostPagesPerAddress);
    ASSERT_TRUE(pages.emplace_back(port_, 0, from.c_str()).OpenLive(port_)) << "page " << i + 1 << " from " << from;
  }
  WebClient extra(port_, 0, Device(kMostPages / kMostPagesPerAddress).c_str());
  extra.Send(HttpRequest("GET", "/live", UpgradeHeaders(port_)));
  const auto refused = extra.ReadResponse();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  // Files are still served while the pages are full.
  WebClient files(port_);
  files.Send(HttpRequest("GET", "/", {"Host: localhost"}));
  const auto index = files.ReadResponse();
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);

  double previous = 1;
  for (const double change : {1.0, 100.0, 200.0, 300.0, 400.0}) {
    if (change > 1) source_.Set(Numbered(change));
    int page = 0;
    for (WebClient& client : pages) {
      ++page;
      // A repeat of the previous readings may come first on a slow machine.
      auto got = client.ReadReadings();
      while (got && got->Torque1 == previous && change != previous) got = client.ReadReadings();
      ASSERT_TRUE(got) << "page " << page << " got no change " << change;
      EXPECT_EQ(got->Torque1, change) << "page " << page;
    }
    previous = change;
  }
  // A place that comes free is taken again.
  pages.pop_front();
  const auto deadline = Clock::now() + kWebWait;
  bool opened = false;
  while (!opened && Clock::now() < deadline) opened = WebClient(port_, 0, Device(0).c_str()).OpenLive(port_);
  EXPECT_TRUE(opened);
}

TEST_F(WebServerTest, APageThatStopsReadingHoldsUpNoOtherAndThenGetsTheNewest) {
  // A small receive buffer: the server's writes to the stalled page stop soon.
  WebClient stalled(port_, 2048);
  WebClient reader(port_);
  ASSERT_TRUE(stalled.OpenLive(port_));
  ASSERT_TRUE(reader.OpenLive(port_));
  // Torque1 carries the milliseconds since start at which it was set.
  const auto start = Clock::now();
  const auto msSinceStart = [start] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  std::atomic<bool> changing = true;
  std::jthread changer([&] {
    while (changing) {
      source_.Set(Numbered(std::floor(msSinceStart())));
      std::this_thread::sleep_for(milliseconds(2));
    }
  });
  std::vector<double> lags;
  constexpr auto kStall = std::chrono::seconds(10);
  while (Clock::now() - start < kStall) {
    const auto got = reader.ReadReadings(milliseconds(1000));
    ASSERT_TRUE(got) << "the reading page got nothing for 1 s after " << lags.size() << " messages";
    lags.push_back(msSinceStart() - got->Torque1);
  }
  std::ranges::sort(lags);
  const double median = lags[lags.size() / 2];
  const double p99 = lags[lags.size() * 99 / 100];
  const double worst = lags.back();
  std::printf("reading page beside a stalled one: %zu messages, lag median %.1f ms, p99 %.1f ms, worst %.1f ms\n",
              lags.size(), median, p99, worst);
  // At 60 a second for 10 s, allowing for a loaded machine.
  EXPECT_GT(lags.size(), 300u);
  // A server held by the stalled page would hold the other for seconds. The
  // lag's median and p99 are the machine's scheduling: web-bench measures
  // them beside a stalled page and without one.
  EXPECT_LT(worst, 1000);

  // The stalled page reads again: what waited in the sockets, then the newest.
  const double resumedAt = msSinceStart();
  std::size_t old = 0;
  for (;;) {
    const auto got = stalled.ReadReadings(milliseconds(1000));
    ASSERT_TRUE(got) << "the stalled page got nothing after " << old << " old messages";
    if (got->Torque1 >= resumedAt - 100) break;
    ++old;
  }
  changing = false;
  std::printf("stalled page: %zu old messages before the newest\n", old);
  // A queue would hold every push of the 10 s (about 600); the socket
  // buffers hold about a third of that.
  EXPECT_LT(old, 300u);
}

// The test's source announces every change: announced or looked at, at most
// kWebPushRate messages a second, and the last change always goes out.
TEST_F(WebServerTest, AnnouncedChangesKeepThePushRate) {
  WebClient page(port_);
  ASSERT_TRUE(page.OpenLive(port_));
  ASSERT_TRUE(page.ReadReadings());
  std::size_t messages = 0;
  double last = 0;
  const auto start = Clock::now();
  std::jthread changer([this, start] {
    for (int i = 1; Clock::now() - start < std::chrono::seconds(1); ++i) {
      source_.Set(Numbered(i));
      std::this_thread::sleep_for(milliseconds(1));
    }
    source_.Set(Numbered(1e6));
  });
  while (last != 1e6) {
    const auto got = page.ReadReadings(milliseconds(2000));
    ASSERT_TRUE(got) << "no message after " << messages;
    last = got->Torque1;
    ++messages;
  }
  const double seconds = SecondsSince(start);
  std::printf("%zu messages in %.2f s for changes every millisecond\n", messages, seconds);
  // Unlimited, it would be about a thousand.
  EXPECT_LE(static_cast<double>(messages), kWebPushRate * seconds + 3);
}

TEST_F(WebServerTest, AMessageFromAPageClosesItAndControlFramesDoNot) {
  WebClient page(port_);
  ASSERT_TRUE(page.OpenLive(port_));
  ASSERT_TRUE(page.ReadReadings());
  page.SendFrame(9, "are you there");
  const auto pong = page.ReadFrame();
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->opcode, 10);
  EXPECT_EQ(pong->payload, "are you there");
  page.SendFrame(10, "unasked");
  source_.Set(Numbered(7));
  const auto still = page.ReadReadings();
  ASSERT_TRUE(still) << "a page that sent a ping and a pong is still served";
  EXPECT_EQ(still->Torque1, 7);

  const struct {
    const char* what;
    int opcode;
    std::string payload;
    int code;  // of the close frame
  } cases[] = {
      {"text", 1, "hello", 1008},
      {"binary", 2, std::string(80, '\0'), 1008},
      {"empty text", 1, "", 1008},
      {"text not UTF-8", 1, "\xff\xfe", 1007},
      {"larger than a control frame", 2, std::string(300, 'x'), 1009},
  };
  for (const auto& c : cases) {
    WebClient client(port_);
    ASSERT_TRUE(client.OpenLive(port_)) << c.what;
    ASSERT_TRUE(client.ReadReadings()) << c.what;
    client.SendFrame(c.opcode, c.payload);
    const auto close = client.ReadFrame();
    ASSERT_TRUE(close) << c.what;
    EXPECT_EQ(close->opcode, 8) << c.what;
    ASSERT_GE(close->payload.size(), 2u) << c.what;
    EXPECT_EQ(static_cast<unsigned char>(close->payload[0]) << 8 | static_cast<unsigned char>(close->payload[1]),
              c.code)
        << c.what;
    client.SendFrame(8, close->payload.substr(0, 2));
    EXPECT_TRUE(client.ClosedWithin(kWebWait)) << c.what;
  }
}

TEST_F(WebServerTest, RequestersBeyondTheLimitAreRefusedAtOnce) {
  // Connections that never finish a request hold every requester's place.
  std::list<WebClient> idle;
  for (std::size_t i = 0; i < kMostRequesters; ++i) {
    idle.emplace_back(port_, 0, Device(i / kMostRequestersPerAddress).c_str()).Send("GET / HTTP/1.1\r\n");
  }
  WebClient late(port_, 0, Device(kMostRequesters / kMostRequestersPerAddress).c_str());
  const auto start = Clock::now();
  late.Send(HttpRequest("GET", "/", {"Host: localhost"}));
  const auto refused = late.ReadResponse();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "refused at once, not after the others time out";
  // An unfinished request is given up after kRequestTime: the places come free.
  EXPECT_TRUE(idle.front().ClosedWithin(kRequestTime + std::chrono::seconds(5)));
}

// One device holding all it can get leaves the user's tablet (127.0.0.1)
// served at once: its page and its WebSocket.
TEST_F(WebServerTest, OneDeviceHoldsItsShareAndNoMore) {
  // Held when no refusal comes at once.
  const auto unfinished = [](WebClient& client) {
    client.Send("GET / HTTP/1.1\r\nHost: localhost\r\n");
    return !client.ReadResponse(milliseconds(100));
  };
  // Pages that never read, pongs or not, are what a device can hold longest.
  const auto page = [this](WebClient& client) {
    if (!client.OpenLive(port_)) return false;
    client.SendFrame(10, "unasked");
    return true;
  };
  const struct {
    const char* what;
    std::function<bool(WebClient&)> hold;
    std::size_t share;
  } cases[] = {
      {"unfinished requests", unfinished, kMostRequestersPerAddress},
      {"pages that do not read", page, kMostPagesPerAddress},
  };
  for (const auto& c : cases) {
    std::list<WebClient> held;
    std::size_t holding = 0;
    // One more try than there are places of any kind: the device's share ends it.
    for (std::size_t i = 0; i <= kMostPages + kMostRequesters; ++i) {
      WebClient& client = held.emplace_back(port_, 2048, Device(0).c_str());
      if (!c.hold(client)) break;
      ++holding;
    }
    EXPECT_EQ(holding, c.share) << c.what;
    WebClient more(port_, 0, Device(0).c_str());
    more.Send(HttpRequest("GET", "/live", UpgradeHeaders(port_)));
    const auto refused = more.ReadResponse();
    ASSERT_TRUE(refused) << c.what;
    EXPECT_EQ(refused->status, 503) << c.what;

    const auto start = Clock::now();
    WebClient files(port_);
    files.Send(HttpRequest("GET", "/", {"Host: localhost"}));
    const auto index = files.ReadResponse(milliseconds(1000));
    ASSERT_TRUE(index) << c.what << ": the user's GET / got no answer within 1 s";
    EXPECT_EQ(index->status, 200) << c.what;
    WebClient live(port_);
    ASSERT_TRUE(live.OpenLive(port_)) << c.what;
    EXPECT_TRUE(live.ReadReadings(milliseconds(1000))) << c.what;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << c.what;
  }
}

// A page that does not read (a tablet asleep, or a device keeping its place
// with pongs it sends unasked) is closed after its silence limit; a page
// that reads, and so answers the pings, stays.
TEST_F(WebServerTest, APageThatDoesNotReadIsClosedPongsOrNot) {
  constexpr milliseconds kSilence{800};
  std::string error;
  const auto server = WebServer::Listen({0, "127.0.0.1", kSilence}, folder_.File("web"), source_, error);
  ASSERT_TRUE(server) << error;
  server->Start();
  const std::uint16_t port = server->Port();
  WebClient reader(port);
  WebClient sleeper(port, 2048, Device(0).c_str());
  WebClient ponger(port, 2048, Device(1).c_str());
  ASSERT_TRUE(reader.OpenLive(port));
  ASSERT_TRUE(sleeper.OpenLive(port));
  ASSERT_TRUE(ponger.OpenLive(port));
  const auto start = Clock::now();
  while (Clock::now() - start < 3 * kSilence) {
    ASSERT_TRUE(reader.ReadReadings(milliseconds(1500))) << "the reading page lost after "
                                                        << SecondsSince(start) << " s";
    ponger.SendFrame(10, "still here");
  }
  EXPECT_TRUE(sleeper.ClosedWithin(milliseconds(500))) << "a page that did not read for " << 3 * kSilence.count()
                                                       << " ms";
  EXPECT_TRUE(ponger.ClosedWithin(milliseconds(500))) << "a page that sent pongs without reading";
  source_.Set(Numbered(50));
  const auto still = reader.ReadReadings();
  ASSERT_TRUE(still) << "the page that reads is still served";
  EXPECT_TRUE(Same(*still, Numbered(50)) || Same(*reader.ReadReadings(), Numbered(50)));
}

TEST_F(WebServerTest, TheListenerCanBeStartedAgainAtOnceOnItsPort) {
  WebClient page(port_);
  ASSERT_TRUE(page.OpenLive(port_));
  ASSERT_TRUE(page.ReadReadings());
  const std::uint16_t port = port_;
  server_.reset();
  EXPECT_TRUE(page.ClosedWithin(kWebWait));
  std::string error;
  server_ = WebServer::Listen({port, "127.0.0.1"}, folder_.File("web"), source_, error);
  ASSERT_TRUE(server_) << error;
  server_->Start();
  WebClient again(port);
  ASSERT_TRUE(again.OpenLive(port));
  EXPECT_TRUE(again.ReadReadings());
}

}  // namespace
}  // namespace engine_sim
