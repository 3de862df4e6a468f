// A socket that records its waits and tells when it ended, to see what the
// class's own operations, the interface and the socket's holders ask of the
// virtual operations.
#pragma once

#include <cstdint>
#include <vector>

#include "net/NxTcpIpcUdp_0.h"

namespace panel::test {

class ProbeSocket : public TNxIpSocket {
 public:
  explicit ProbeSocket(bool* ended = nullptr) : ended_(ended) {}
  ~ProbeSocket() override {
    if (ended_ != nullptr) *ended_ = true;
  }
  bool WaitWritable() override {
    ++writableChecks;
    return TNxIpSocket::WaitWritable();
  }
  bool WaitReadable(std::int32_t timeoutSeconds) override {
    readableWaits.push_back(timeoutSeconds);
    return TNxIpSocket::WaitReadable(timeoutSeconds);
  }

  int writableChecks = 0;
  // The time-out of each readability wait, in order.
  std::vector<std::int32_t> readableWaits;

 private:
  bool* ended_;
};

}  // namespace panel::test
