#include "data/link_client.h"

#include <array>
#include <chrono>
#include <optional>
#include <thread>

#include "data/link_block.h"
#include "data/link_transport.h"
#include "data/sim_offsets.h"

namespace panel {

namespace {

// The version this client reports to the server at open.
constexpr std::uint16_t kClientVersion = 0x0100;
constexpr int kHandshakeTries = 5;
constexpr auto kHandshakePause = std::chrono::milliseconds(100);
// The smallest record is a write of no bytes.
constexpr std::size_t kMaxQueued = kBlockLimit / kWriteHeaderSize;

class Client {
 public:
  ~Client() { Close(); }

  bool Open(std::uint32_t selector, LinkResult& result) {
    if (open_) return Fail(result, LinkResult::Open);
    if (const LinkResult connected = transport_.Connect(); connected != LinkResult::Ok) {
      return Fail(result, connected);
    }
    builder_.emplace(transport_.Area());
    queued_count_ = 0;
    const LinkResult checked = Handshake(selector);
    if (checked != LinkResult::Ok) {
      Close();
      return Fail(result, checked);
    }
    open_ = true;
    return Succeed(result);
  }

  bool Read(std::uint32_t offset, std::uint32_t size, void* destination, LinkResult& result) {
    if (!open_) return Fail(result, LinkResult::NotOpen);
    return Queue(offset, size, destination, result);
  }

  bool Process(LinkResult& result) {
    if (!open_) return Fail(result, LinkResult::NotOpen);
    const LinkResult exchanged = Exchange();
    return exchanged == LinkResult::Ok ? Succeed(result) : Fail(result, exchanged);
  }

  void Close() {
    open_ = false;
    queued_count_ = 0;
    builder_.reset();
    transport_.Disconnect();
  }

 private:
  static bool Succeed(LinkResult& result) {
    result = LinkResult::Ok;
    return true;
  }
  static bool Fail(LinkResult& result, LinkResult code) {
    result = code;
    return false;
  }

  bool Queue(std::uint32_t offset, std::uint32_t size, void* destination, LinkResult& result) {
    if (queued_count_ == queued_.size() || !builder_->AddRead(offset, size, queued_[queued_count_])) {
      return Fail(result, LinkResult::Size);
    }
    queued_[queued_count_++].destination = destination;
    return Succeed(result);
  }

  bool QueueWrite(std::uint32_t offset, std::uint32_t size, const void* source, LinkResult& result) {
    const std::span<const std::byte> data(static_cast<const std::byte*>(source), size);
    if (queued_count_ == queued_.size() || !builder_->AddWrite(offset, data, queued_[queued_count_])) {
      return Fail(result, LinkResult::Size);
    }
    ++queued_count_;
    return Succeed(result);
  }

  // One exchange of everything queued; the queue is empty afterwards.
  LinkResult Exchange() {
    if (queued_count_ == 0) return LinkResult::NoData;
    const std::span<const QueuedRecord> queued(queued_.data(), queued_count_);
    const std::size_t bytes = builder_->Terminate();
    builder_->Clear();
    queued_count_ = 0;
    if (const LinkResult sent = transport_.Exchange(bytes); sent != LinkResult::Ok) return sent;
    const std::span<const std::byte> reply = transport_.Reply();
    if (!ReplyMatches(queued, bytes, reply)) return LinkResult::Data;
    CopyReplies(queued, reply);
    return LinkResult::Ok;
  }

  LinkResult Handshake(std::uint32_t selector) {
    std::uint32_t module = 0;
    std::uint32_t simulator = 0;
    LinkResult ignored;
    for (int attempt = 0; attempt < kHandshakeTries; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kHandshakePause);
      Queue(kModuleVersionOffset, sizeof module, &module, ignored);
      Queue(kSimulatorVersionOffset, sizeof simulator, &simulator, ignored);
      if (attempt == 0) QueueWrite(kClientVersionOffset, sizeof kClientVersion, &kClientVersion, ignored);
      // A server that does not answer would cost every try the full wait.
      if (Exchange() == LinkResult::Timeout) break;
      if (module != 0 && simulator != 0) break;
    }
    if (module < kMinimumModuleVersion || (simulator & 0xFFFF0000u) != kSimulatorVersionMark) {
      return LinkResult::Version;
    }
    if (selector != 0 && (simulator & 0xFFFFu) != selector) return LinkResult::WrongFs;
    return LinkResult::Ok;
  }

  LinkTransport transport_;
  std::optional<RequestBuilder> builder_;
  std::array<QueuedRecord, kMaxQueued> queued_{};
  std::size_t queued_count_ = 0;
  bool open_ = false;
};

// Made on first use and closed when the program ends.
Client& TheClient() {
  static Client client;
  return client;
}

}  // namespace

bool LinkOpen(std::uint32_t selector, LinkResult& result) { return TheClient().Open(selector, result); }

bool LinkRead(std::uint32_t offset, std::uint32_t size, void* destination, LinkResult& result) {
  return TheClient().Read(offset, size, destination, result);
}

bool LinkProcess(LinkResult& result) { return TheClient().Process(result); }

void LinkClose() { TheClient().Close(); }

}  // namespace panel
