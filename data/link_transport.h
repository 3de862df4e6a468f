// One host's channel to the link server, under the link client. Each host has
// its own implementation file, picked by the build.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "data/link_result.h"

namespace panel {

class LinkTransport {
 public:
  LinkTransport();
  ~LinkTransport();
  LinkTransport(const LinkTransport&) = delete;
  LinkTransport& operator=(const LinkTransport&) = delete;

  // Finds the server and makes the exchange area. Ok, or NoFs, RegMsg, Atom,
  // Map or View; on failure nothing is left open.
  LinkResult Connect();
  // Releases everything Connect made; nothing when not connected.
  void Disconnect();
  bool Connected() const;

  // Where the client builds the request block: kBlockAreaSize bytes, valid
  // while connected.
  std::span<std::byte> Area();

  // Sends the first `bytes` of Area() to the server and waits for its answer.
  // Ok: Reply() holds the answered block (at least `bytes` long). Otherwise
  // Timeout, SendMsg or Data. When the server has gone, looks for one again
  // first. Stays connected either way; after a Timeout the next exchange
  // goes where a late answer to this one cannot reach it.
  LinkResult Exchange(std::size_t bytes);
  std::span<const std::byte> Reply() const;

 private:
  struct Channel;
  std::unique_ptr<Channel> channel_;
};

}  // namespace panel
