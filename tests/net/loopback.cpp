#include "tests/net/loopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace panel::test {

namespace {

using Clock = std::chrono::steady_clock;

// True when handle becomes readable before deadline (looks once when it has
// passed).
bool ReadableBefore(SOCKET handle, Clock::time_point deadline) {
  // An invalid handle must not reach FD_SET, which natively uses it as an index into the set. This
  // also lets a peer from a failed Accept answer "not readable" at once.
  if (handle == INVALID_SOCKET) return false;
  // A deadline already passed would give a negative time-out, which select may refuse; zero makes
  // it look once and return.
  const auto left = std::max(std::chrono::microseconds(0),
                             std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()));
  fd_set readSet;
  FD_ZERO(&readSet);
  FD_SET(handle, &readSet);
  // The time is split into whole seconds and the rest: 2,500,000 microseconds become 2 s and
  // 500,000.
  timeval timeout{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
  const int ready = select(static_cast<int>(handle + 1), &readSet, nullptr, nullptr, &timeout);
  EXPECT_NE(ready, SOCKET_ERROR) << "select failed, WinSock error " << WSAGetLastError();
  return ready > 0;
}

// Binds handle to 127.0.0.1 at a port the system picks; that port.
u_short BindToLoopback(SOCKET handle) {
  sockaddr_in address = LoopbackAddress(0);
  EXPECT_EQ(bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << "bind failed, WinSock error " << WSAGetLastError();
  int length = sizeof address;
  // Port 0 asked the system to choose, so the real port is known only by asking for the bound
  // address.
  EXPECT_EQ(getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length), 0);
  return ntohs(address.sin_port);
}

}  // namespace

OwnedSocket::OwnedSocket(OwnedSocket&& other) noexcept : handle_(other.Release()) {}

OwnedSocket& OwnedSocket::operator=(OwnedSocket&& other) noexcept {
  // Without this check a self-move would close the handle that it is meant to keep.
  if (this != &other) {
    Reset();
    handle_ = other.Release();
  }
  return *this;
}

OwnedSocket::~OwnedSocket() { Reset(); }

SOCKET OwnedSocket::Release() { return std::exchange(handle_, INVALID_SOCKET); }

void OwnedSocket::Reset() {
  // Release clears the member before the handle is closed, so a second Reset or the destructor
  // finds nothing to close.
  if (handle_ != INVALID_SOCKET) closesocket(Release());
}

SOCKET NewTcpHandle(int sendBuffer) {
  const SOCKET handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  EXPECT_NE(handle, INVALID_SOCKET) << "socket failed, WinSock error " << WSAGetLastError();
  if (sendBuffer > 0) {
    setsockopt(handle, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendBuffer), sizeof sendBuffer);
  }
  return handle;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

sockaddr_in LoopbackAddress(u_short port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  return address;
}

void ServerPeer::SendAll(const std::string& bytes) {
  std::size_t done = 0;
  // One send may take only part of the bytes, so the loop goes on from where the last one stopped.
  while (done < bytes.size()) {
    const int sent = send(Handle(), bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    ASSERT_GT(sent, 0) << "server send failed, WinSock error " << WSAGetLastError();
    done += static_cast<std::size_t>(sent);
  }
}

std::string ServerPeer::ReadExactly(std::size_t count) {
  // The deadline covers the whole read; a client that trickles bytes doesn't extend it.
  const auto deadline = Clock::now() + kPeerWait;
  std::string bytes;
  std::array<char, 4096> chunk{};
  while (bytes.size() < count && ReadableBefore(Handle(), deadline)) {
    // It never asks for more than is still missing, so later bytes stay in the socket for the next
    // read: a count of 5000 asks for at most 4096 first, and for 904 if those all came.
    const int wanted = static_cast<int>(std::min(chunk.size(), count - bytes.size()));
    const int received = recv(Handle(), chunk.data(), wanted, 0);
    if (received <= 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(received));
  }
  EXPECT_EQ(bytes.size(), count) << "the server got fewer bytes than expected";
  return bytes;
}

std::string ServerPeer::ReadUntilClosed() {
  const auto deadline = Clock::now() + kPeerWait;
  std::string bytes;
  std::array<char, 65536> chunk{};
  while (ReadableBefore(Handle(), deadline)) {
    const int received = recv(Handle(), chunk.data(), static_cast<int>(chunk.size()), 0);
    if (received <= 0) return bytes;
    bytes.append(chunk.data(), static_cast<std::size_t>(received));
  }
  ADD_FAILURE() << "the client did not close within " << kPeerWait.count() << " s";
  return bytes;
}

bool ServerPeer::SeesEndOfStream() {
  if (!ReadableBefore(Handle(), Clock::now() + kPeerWait)) return false;
  char byte = 0;
  // Only an orderly close gives 0. A waiting byte gives 1 and is consumed, and a reset gives an
  // error; both answer false.
  return recv(Handle(), &byte, 1, 0) == 0;
}

void ServerPeer::Reset() {
  // Lingering switched on with a time of 0 makes the close drop unsent data and send a reset.
  const linger abort{1, 0};
  setsockopt(Handle(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof abort);
  Close();
}

LoopbackListener::LoopbackListener(int receiveBuffer) : socket_(NewTcpHandle()) {
  // The size is set before listen because accepted connections inherit it from the listener, and
  // TCP settles its window scaling during the handshake.
  if (receiveBuffer > 0) {
    setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
               sizeof receiveBuffer);
  }
  port_ = BindToLoopback(socket_.Get());
  EXPECT_EQ(listen(socket_.Get(), 4), 0) << "listen failed, WinSock error " << WSAGetLastError();
}

ServerPeer LoopbackListener::Accept() {
  if (!ReadableBefore(socket_.Get(), Clock::now() + kPeerWait)) {
    ADD_FAILURE() << "no connection came within " << kPeerWait.count() << " s";
    return ServerPeer(OwnedSocket());
  }
  return ServerPeer(OwnedSocket(accept(socket_.Get(), nullptr, nullptr)));
}

bool LoopbackListener::HasPendingConnection() { return ReadableBefore(socket_.Get(), Clock::now()); }

SlowReader::SlowReader(ServerPeer& peer, std::size_t count, std::size_t chunk,
                       std::chrono::milliseconds pause)
    : thread_([this, &peer, count, chunk, pause] {
        // The thread uses this and the peer by reference, so both must stay in place until it
        // ends. The text is declared before the thread, so it exists before the thread starts and
        // outlives it. A count of 10 with chunks of 4 reads 4, 4 and 2.
        while (arrived_.size() < count) {
          const std::string bytes = peer.ReadExactly(std::min(chunk, count - arrived_.size()));
          if (bytes.empty()) return;
          arrived_ += bytes;
          std::this_thread::sleep_for(pause);
        }
      }) {}

std::string SlowReader::Finish() {
  // The join has to come before the text is read, as the thread appends to it without a lock. A
  // second call skips the join and returns the same text.
  if (thread_.joinable()) thread_.join();
  return arrived_;
}

std::string PatternBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // 251 is prime, so the pattern doesn't line up with power-of-two block sizes: a lost block of
  // 4096 bytes shifts it by 4096 % 251 = 80.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

SOCKET DatagramToAClosedPort(const std::string& datagram) {
  OwnedSocket closing(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  OwnedSocket own(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
  // Both sockets are bound first because each needs the other's port. The connect matters too: a
  // connected datagram socket gets the refusal reported as an error.
  const sockaddr_in closingAddress = LoopbackAddress(BindToLoopback(closing.Get()));
  const sockaddr_in ownAddress = LoopbackAddress(BindToLoopback(own.Get()));
  EXPECT_EQ(connect(own.Get(), reinterpret_cast<const sockaddr*>(&closingAddress), sizeof closingAddress), 0)
      << "connect failed, WinSock error " << WSAGetLastError();
  EXPECT_EQ(sendto(closing.Get(), datagram.data(), static_cast<int>(datagram.size()), 0,
                   reinterpret_cast<const sockaddr*>(&ownAddress), sizeof ownAddress),
            static_cast<int>(datagram.size()))
      << "sendto failed, WinSock error " << WSAGetLastError();
  // The wait makes sure the datagram is there before closing is destroyed at the return, which
  // frees its port. Only own is released to the caller.
  EXPECT_TRUE(ReadableBefore(own.Get(), Clock::now() + kPeerWait)) << "the datagram did not arrive";
  return own.Release();
}

// Keeping the bound handle as a member reserves the port for as long as the object lives. The
// socket is declared before the port, so it exists when the port is asked for.
RefusingPort::RefusingPort() : socket_(NewTcpHandle()), port_(BindToLoopback(socket_.Get())) {}

}  // namespace panel::test
