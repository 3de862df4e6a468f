// engine-panel-find: the card image's kiosk asks it which engine-sim's page
// to show. It listens for engine-sim's announcements for ever and writes one
// line, "ADDRESS WEBPORT", each time the engine-sim to follow changes
// (pi/find/follow.h), flushed at once, for the kiosk reads it as it comes.
// An address is checked for an engine-sim's page before it is written.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/announcement_receiver.h"
#include "data/engine_sim_check.h"
#include "pi/find/follow.h"
#include "pi/find/options.h"
#include "win32_api.h"

namespace {

// How long it waits before trying again to open a receiver.
constexpr std::chrono::seconds kRetryAfter{2};

}  // namespace

int main(int argc, char** argv) {
  const pi::FindOptions options = pi::ParseFindOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::fprintf(stderr, "engine-panel-find: %s\n%s\n", options.error.c_str(), pi::kUsageLine);
    return 2;
  }
  if (options.help) {
    std::fputs(pi::HelpText().c_str(), stdout);
    return 0;
  }
  // The checks' connections need the socket layer (and a reset peer's send no SIGPIPE).
  WSADATA winsock;
  WSAStartup(0x0101, &winsock);
  pi::Follower follower(options.name, pi::Clock::now());
  // Said once for each stretch of time it cannot listen.
  bool saidCannot = false;
  for (;;) {
    std::string error;
    const std::unique_ptr<panel::AnnouncementReceiver> receiver = panel::AnnouncementReceiver::OnNetwork(error);
    if (!receiver) {
      if (!saidCannot) std::fprintf(stderr, "%s\n", pi::CannotListenLine(error).c_str());
      saidCannot = true;
      std::this_thread::sleep_for(kRetryAfter);
      continue;
    }
    saidCannot = false;
    follower.Reopened(pi::Clock::now());
    while (const std::optional<panel::HeardAnnouncement> heard = receiver->Next(follower.ReopenAt())) {
      const std::optional<pi::Target> target = follower.Hear(*heard, pi::Clock::now());
      if (!target) continue;
      const bool answered = panel::AnswersAsEngineSim(target->ip, {target->webPort, panel::EngineSimService::Web},
                                                      pi::Clock::now() + panel::kCheckTime);
      if (const std::optional<std::string> line = follower.Checked(*target, answered, pi::Clock::now())) {
        std::printf("%s\n", line->c_str());
        std::fflush(stdout);
      }
    }
  }
}
