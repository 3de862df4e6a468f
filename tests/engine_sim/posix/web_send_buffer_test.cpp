// The kernel memory one reader of engine-sim's web server can hold: the
// server's own end of the connection (found among this process's
// descriptors, as the server runs in the test) keeps a capped send buffer
// for a file's reply and a smaller one for a page, whatever the file's size.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine_sim/serve/web_server.h"
#include "tests/support/set_source.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_client.h"

namespace engine_sim {
namespace {

using panel::test::HttpRequest;
using panel::test::WebClient;

// SO_SNDBUF of the server's connected socket on port (its only one), in
// bytes as the kernel reports it (twice what was set); nothing when none.
std::optional<int> ServerSendBuffer(std::uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t size = sizeof(local);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != port) {
      continue;
    }
    size = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) continue;  // the listener
    int buffer = 0;
    size = sizeof(buffer);
    if (getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, &size) == 0) return buffer;
  }
  return std::nullopt;
}

TEST(WebSendBuffer, AFileReplyAndAPageEachHoldACappedSendBuffer) {
  const panel::test::TempFolder folder;
  std::filesystem::create_directory(folder.File("web"));
  // Far larger than any cap: an uncapped buffer grows to hold megabytes of it.
  folder.Write("web/panel.wasm", std::string(16 << 20, 'w'));
  panel::test::SetSource source;
  const struct {
    const char* what;
    bool page;
    int most;  // bytes, as the kernel reports it
  } cases[] = {
      {"a reader of panel.wasm that does not read", false, 2 * 64 * 1024},
      {"a page", true, 2 * 8192},
  };
  for (const auto& c : cases) {
    // A server each, so that its one connection is the case's.
    std::string error;
    const auto server = WebServer::Listen({}, folder.File("web"), source, error);
    ASSERT_TRUE(server) << error;
    server->Start();
    const std::uint16_t port = server->Port();
    WebClient client(port, 4096);
    ASSERT_TRUE(client.Connected()) << c.what;
    if (c.page) {
      ASSERT_TRUE(client.OpenLive(port)) << c.what;
    } else {
      client.Send(HttpRequest("GET", "/panel.wasm", {"Host: localhost"}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<int> buffer = ServerSendBuffer(port);
    ASSERT_TRUE(buffer) << c.what << ": no server socket found";
    EXPECT_LE(*buffer, c.most) << c.what;
  }
}

}  // namespace
}  // namespace engine_sim
