// The link over a local stream socket: each exchange sends the block with a
// 4-byte little-endian length before it and takes the answered block back
// the same way; a length of 0 means the server refused the block.
#include <array>
#include <chrono>

#include "data/link_block.h"
#include "data/link_endpoint.h"
#include "data/link_transport.h"
#include "data/unix_socket.h"

namespace panel {

namespace {

// The whole exchange, sending and answer, stays within this.
constexpr auto kExchangeBound = std::chrono::seconds(2);

enum class Attempt { Answered, Refused, Mismatched, TimedOut, PeerGone };

}  // namespace

struct LinkTransport::Channel {
  std::string name;
  FileDescriptor socket;
  std::array<std::byte, kBlockAreaSize> area{};
  std::array<std::byte, kBlockAreaSize> reply{};
  std::size_t reply_bytes = 0;

  Attempt Try(std::size_t bytes, Deadline deadline) {
    std::array<std::byte, 4> prefix;
    PutU32(prefix.data(), static_cast<std::uint32_t>(bytes));
    IoStatus status = SendAll(socket.Get(), prefix, deadline);
    if (status == IoStatus::Done) status = SendAll(socket.Get(), std::span(area).first(bytes), deadline);
    std::array<std::byte, 4> answer_prefix{};
    if (status == IoStatus::Done) status = ReceiveAll(socket.Get(), answer_prefix, deadline);
    if (status != IoStatus::Done) return status == IoStatus::TimedOut ? Attempt::TimedOut : Attempt::PeerGone;
    const std::uint32_t length = GetU32(answer_prefix.data());
    if (length == 0) return Attempt::Refused;
    // Another size than asked: the rest of the stream can no longer be trusted.
    if (length != bytes) return Attempt::Mismatched;
    status = ReceiveAll(socket.Get(), std::span(reply).first(bytes), deadline);
    if (status != IoStatus::Done) return status == IoStatus::TimedOut ? Attempt::TimedOut : Attempt::PeerGone;
    reply_bytes = bytes;
    return Attempt::Answered;
  }
};

LinkTransport::LinkTransport() = default;
LinkTransport::~LinkTransport() = default;

LinkResult LinkTransport::Connect() {
  auto channel = std::make_unique<Channel>();
  channel->name = LinkEndpointName();
  channel->socket = ConnectAbstract(channel->name);
  if (!channel->socket.Valid()) return LinkResult::NoFs;
  channel_ = std::move(channel);
  return LinkResult::Ok;
}

void LinkTransport::Disconnect() { channel_.reset(); }

bool LinkTransport::Connected() const { return channel_ != nullptr; }

std::span<std::byte> LinkTransport::Area() { return channel_->area; }

std::span<const std::byte> LinkTransport::Reply() const {
  return std::span(channel_->reply).first(channel_->reply_bytes);
}

LinkResult LinkTransport::Exchange(std::size_t bytes) {
  Channel& channel = *channel_;
  channel.reply_bytes = 0;
  const Deadline deadline = std::chrono::steady_clock::now() + kExchangeBound;
  // The server we had may have gone (a restarted simulator): one new
  // connection, one more try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!channel.socket.Valid()) {
      channel.socket = ConnectAbstract(channel.name);
      if (!channel.socket.Valid()) return LinkResult::SendMsg;
    }
    switch (channel.Try(bytes, deadline)) {
      case Attempt::Answered:
        return LinkResult::Ok;
      case Attempt::Refused:
        return LinkResult::Data;
      case Attempt::Mismatched:
        channel.socket.Reset();
        return LinkResult::Data;
      case Attempt::TimedOut:
        // A late answer would be taken for the next exchange's.
        channel.socket.Reset();
        return LinkResult::Timeout;
      case Attempt::PeerGone:
        channel.socket.Reset();
        break;
    }
  }
  return LinkResult::SendMsg;
}

}  // namespace panel

