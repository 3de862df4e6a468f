// Socket faults that the tests bring about on purpose, and the WinSock code
// each host gives for them (the real WinSock under Wine, our layer over BSD
// sockets natively).
#pragma once

namespace panel::test {

// While one lives, the system gives the process no new socket: natively the
// process may open no more descriptors, on Windows WinSock is cleaned up
// (and started again as often at the end).
class NoNewSockets {
 public:
  NoNewSockets();
  ~NoNewSockets();
  NoNewSockets(const NoNewSockets&) = delete;
  NoNewSockets& operator=(const NoNewSockets&) = delete;

  // The WinSock code a socket call fails with meanwhile.
  static int Code();
  // Why this build cannot bring it about; null when it can.
  static const char* Cannot();

 private:
  long kept_ = 0;  // what the destructor restores
};

// The WinSock code of select on a handle that was closed behind its holder's
// back.
int ClosedHandleCode();

// A fault that a host brings about on purpose: the WinSock code it gives, or
// why the host cannot bring it about (null when it can).
struct HostFault {
  int code;
  const char* cannot;
};

// The byte count of a listening handle with a caller waiting.
HostFault ListeningByteCount();

// A recv that finds the refusal of a datagram sent to a closed port (see
// DatagramToAClosedPort).
HostFault RefusedDatagram();

}  // namespace panel::test
