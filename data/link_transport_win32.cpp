// The link's channel on Windows: a page-file-backed mapping named by a global
// atom, handed to the server window with its registered message.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/link_block.h"
#include "data/link_endpoint.h"
#include "data/link_ipc_win32.h"
#include "data/link_transport.h"
#include "win32_api.h"

namespace panel {
namespace {

constexpr UINT kTryTimeoutMs = 2000;
constexpr int kTries = 9;
constexpr DWORD kPauseBetweenTriesMs = 100;

// Rises at every connect, so a re-open never reuses a mapping's name.
std::atomic<unsigned> connectCounter{0};

// The server's window: the endpoint's class; in normal use (no override) a
// network client's window is accepted when the module's own is missing.
HWND FindServerWindow() {
  const std::string serverClass = LinkEndpointName();
  if (HWND window = FindWindowA(serverClass.c_str(), nullptr)) return window;
  if (serverClass != kLinkServerClass) return nullptr;
  return FindWindowA(kLinkFallbackServerClass, nullptr);
}

std::string UniqueAreaName() {
  std::array<char, 64> name{};
  std::snprintf(name.data(), name.size(), "%s:%lX:%X", kLinkMessageName,
                static_cast<unsigned long>(GetCurrentProcessId()), ++connectCounter);
  return name.data();
}

// The server and the mapping that carry the exchanges.
struct Handles {
  HWND server = nullptr;
  UINT message = 0;
  // Released in reverse order: atom, then view, then mapping.
  KernelHandle mapping;
  MappedView view;
  GlobalAtom atom;
};

// Finds the server and makes a fresh exchange area in handles.
LinkResult OpenHandles(Handles& handles) {
  HWND server = FindServerWindow();
  if (server == nullptr) return LinkResult::NoFs;
  const UINT message = RegisterWindowMessageA(kLinkMessageName);
  if (message == 0) return LinkResult::RegMsg;

  const std::string name = UniqueAreaName();
  GlobalAtom atom{GlobalAddAtomA(name.c_str())};
  if (!atom) return LinkResult::Atom;
  SetLastError(ERROR_SUCCESS);
  KernelHandle mapping{CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(kBlockAreaSize), name.c_str())};
  // Someone else's mapping of this name must never carry our requests.
  if (!mapping || GetLastError() == ERROR_ALREADY_EXISTS) return LinkResult::Map;
  MappedView view{MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, kBlockAreaSize)};
  if (!view) return LinkResult::View;

  handles.server = server;
  handles.message = message;
  handles.mapping = std::move(mapping);
  handles.view = std::move(view);
  handles.atom = std::move(atom);
  return LinkResult::Ok;
}

}  // namespace

struct LinkTransport::Channel {
  Handles link;
  // Where the client builds its requests, copied into the mapping at each
  // exchange: it stays put when the mapping is replaced.
  std::array<std::byte, kBlockAreaSize> request{};
};

LinkTransport::LinkTransport() : channel_(std::make_unique<Channel>()) {}

LinkTransport::~LinkTransport() = default;

LinkResult LinkTransport::Connect() {
  Disconnect();
  return OpenHandles(channel_->link);
}

void LinkTransport::Disconnect() { channel_->link = Handles{}; }

bool LinkTransport::Connected() const { return static_cast<bool>(channel_->link.view); }

std::span<std::byte> LinkTransport::Area() {
  if (!Connected()) return {};
  return channel_->request;
}

std::span<const std::byte> LinkTransport::Reply() const {
  if (!Connected()) return {};
  return {static_cast<const std::byte*>(channel_->link.view.Get()), kBlockAreaSize};
}

// The server answers in place, at the start of the mapping.
LinkResult LinkTransport::Exchange(std::size_t bytes) {
  if (!Connected()) return LinkResult::SendMsg;
  Handles& link = channel_->link;
  std::memcpy(link.view.Get(), channel_->request.data(), std::min(bytes, kBlockAreaSize));
  for (int attempt = 0; attempt < kTries; ++attempt) {
    if (attempt > 0) Sleep(kPauseBetweenTriesMs);
    // A server that went away may have been started again under a new window.
    if (!IsWindow(link.server)) {
      link.server = FindServerWindow();
      if (link.server == nullptr) return LinkResult::SendMsg;
    }
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutA(link.server, link.message, static_cast<WPARAM>(link.atom.Get()), 0,
                                             SMTO_BLOCK, kTryTimeoutMs, &answer);
    if (sent != 0) return answer == 1 ? LinkResult::Ok : LinkResult::Data;
    // A server that took the message and hung costs this frame one try only,
    // not nine: the panel goes on with zeros.
    if (GetLastError() == ERROR_TIMEOUT) {
      // It may still answer into this mapping later, over the next request:
      // that one goes to a mapping of its own. The new atom exists before
      // the old one goes, so the late message cannot name the new mapping.
      Handles fresh;
      if (OpenHandles(fresh) == LinkResult::Ok) link = std::move(fresh);
      return LinkResult::Timeout;
    }
  }
  return LinkResult::SendMsg;
}

}  // namespace panel
