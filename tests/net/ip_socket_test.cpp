// The socket wrapper against real loopback peers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/NxCountedRef.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tests/net/host_faults.h"
#include "tests/net/net_fixture.h"
#include "tests/net/probe_socket.h"

namespace panel::test {
namespace {

using Clock = std::chrono::steady_clock;

// A probe socket, its events recorded, and a loopback server to talk to.
class IpSocket : public NetTest {
 protected:
  void SetUp() override {
    // A test can tell whether the handle was closed before the event because the handler reads it
    // while the event is being fired, not afterwards.
    socket->OnDisconnect = [this](TNxIpSocket& sender) {
      disconnects.push_back(&sender);
      handleAtDisconnect = sender.GetHandle();
    };
    socket->OnError = [this](const std::string& text) { reports.push_back(text); };
  }

  // Connects the socket to the listener; the server's end of it.
  ServerPeer Connected() {
    ConnectTo(*socket, listener);
    return listener.Accept();
  }

  // The peer's bytes taken by one Receive: the socket's block.
  const std::uint8_t* ReceivedFrom(ServerPeer& peer, const std::string& bytes) {
    // The returned pointer is the socket's own block, not a copy, so a test that keeps it can
    // check whether a later Receive left that block alone. The texts sent here are a few bytes
    // long, so one Receive is expected to take them whole.
    peer.SendAll(bytes);
    std::int32_t size = 0;
    bool got = false;
    const std::uint8_t* block = socket->Receive(size, got);
    EXPECT_EQ(size, static_cast<std::int32_t>(bytes.size()));
    return block;
  }

  // inet_ntoa answers in a buffer that its next call may overwrite, so the text is copied into a
  // string at once.
  std::string Address() const { return inet_ntoa(socket->GetAddr().sin_addr); }
  int Port() const { return ntohs(socket->GetAddr().sin_port); }

  LoopbackListener listener;
  // The socket is declared before the vectors its handlers write to, so it is destroyed after
  // them. That works because the last release fires no disconnect event, which
  // LastReleaseClosesWithoutEvent checks; an event fired from the destructor would write to a
  // vector that is gone.
  CountedRef<ProbeSocket> socket = MakeCounted<ProbeSocket>();
  std::vector<TNxIpSocket*> disconnects;
  SOCKET handleAtDisconnect = 0;
  std::vector<std::string> reports;
};

// The texts read through the interface are placeholders until a target is set, while the address
// structure already holds a usable family with port 0 and 0.0.0.0.
TEST_F(IpSocket, NewSocketAnswersTheSentinels) {
  CountedRef<INxSocketInterface> fresh = MakeCounted<TNxIpSocket>();
  EXPECT_EQ(fresh->GetAddress(), "<unknown>");
  EXPECT_EQ(fresh->GetPort(), "<unset>");
  EXPECT_EQ(fresh->GetHandle(), INVALID_SOCKET);
  EXPECT_EQ(fresh->GetName(), "<_blocking_client>");
  EXPECT_EQ(socket->GetAddr().sin_family, AF_INET);
  EXPECT_EQ(Port(), 0);
  EXPECT_EQ(Address(), "0.0.0.0");
  fresh->SetName("panel");
  EXPECT_EQ(fresh->GetName(), "panel");
}

TEST_F(IpSocket, CountsItsHoldersAndEndsWithTheLast) {
  bool ended = false;
  {
    // AddRef and Release answer the count after the call. With first as the one holder they give 2
    // and then 1; while second exists as well they give 3 and then 2. Each AddRef is paired with a
    // Release, so that the end of the inner scope is what drops the count to zero.
    CountedRef<INxSocketInterface> first = MakeCounted<ProbeSocket>(&ended);
    EXPECT_EQ(first->AddRef(), 2) << "one holder so far: a new object starts at zero";
    EXPECT_EQ(first->Release(), 1);
    {
      CountedRef<INxSocketInterface> second = first;
      EXPECT_EQ(first->AddRef(), 3);
      EXPECT_EQ(first->Release(), 2);
    }
    EXPECT_FALSE(ended) << "a holder remains";
  }
  EXPECT_TRUE(ended);
}

TEST_F(IpSocket, InterfaceAndOwnOperationsUseTheOverrides) {
  CountedRef<INxSocketInterface> held = socket;
  EXPECT_FALSE(held->WaitReadable(0));
  std::int32_t size = 0;
  bool got = true;
  // The direct WaitReadable call records one wait and Receive records another by calling it in
  // turn, hence 2 below. A Receive that bypassed the override would leave the count at 1.
  EXPECT_EQ(held->Receive(size, got), nullptr);  // waits through WaitReadable itself
  EXPECT_EQ(socket->readableWaits.size(), 2u);
}

TEST_F(IpSocket, SetAddressChecksTheTextAndKeepsThePort) {
  const struct {
    const char* text;
    const char* address;  // AddressText and Addr afterwards
    const char* raised;
  } cases[] = {
      {"  10.1.2.3  ", "10.1.2.3", ""},
      {"localhost", "127.0.0.1", ""},
      {"  ", "10.9.8.7", ""},
      {"3232235777", "10.9.8.7", "Invalid address: 3232235777"},
      {" no-such-host.invalid ", "10.9.8.7", "Invalid address: no-such-host.invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    socket->SetPort("8080");
    socket->SetAddress("10.9.8.7");
    std::string raised;
    try {
      socket->SetAddress(c.text);
    } catch (const ENxSocketError& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(socket->GetAddress(), c.address);
    EXPECT_EQ(Address(), c.address);
    EXPECT_EQ(Port(), 8080);
    EXPECT_EQ(socket->GetPort(), "8080");
  }
}

// The text and the numeric port can differ: 65616 is kept as text, but only 65616 - 65536 = 80
// fits the 16-bit port. A service name is replaced by its number in both places.
TEST_F(IpSocket, SetPortTakesDigitsOrServiceNames) {
  const struct {
    const char* text;
    const char* portText;  // PortText afterwards
    int port;              // the port in Addr afterwards
    const char* raised;
  } cases[] = {
      {" 8080 ", "8080", 8080, ""},
      {"http", "80", 80, ""},
      {"65616", "65616", 80, ""},  // the low 16 bits
      {"\t", "1234", 1234, ""},
      {"8o8o", "1234", 1234, "Invalid port: 8o8o"},
      {" no-such-service ", "1234", 1234, "Invalid port: no-such-service"},
      {"99999999999", "1234", 1234, "'99999999999' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    socket->SetAddress("10.9.8.7");
    socket->SetPort("1234");
    std::string raised;
    try {
      socket->SetPort(c.text);
    } catch (const Exception& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(socket->GetPort(), c.portText);
    EXPECT_EQ(Port(), c.port);
    EXPECT_EQ(Address(), "10.9.8.7");
  }
}

TEST_F(IpSocket, SettingTheTargetDropsAHeldConnectionFirst) {
  const struct {
    const char* what;
    void (*set)(TNxIpSocket&);
  } cases[] = {
      {"blank address", [](TNxIpSocket& s) { s.SetAddress(" "); }},
      {"blank port", [](TNxIpSocket& s) { s.SetPort(""); }},
      {"new address", [](TNxIpSocket& s) { s.SetAddress("10.1.2.3"); }},
      {"bad port", [](TNxIpSocket& s) { EXPECT_THROW(s.SetPort("no such port"), ENxSocketError); }},
  };
  // The connection goes even when the text is blank or turns out to be bad, so the drop happens
  // before the text is judged. The events are cleared before connecting, so the count of 1 also
  // shows that making the connection fired none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    disconnects.clear();
    ServerPeer peer = Connected();
    c.set(*socket);
    EXPECT_EQ(socket->GetHandle(), INVALID_SOCKET);
    EXPECT_EQ(disconnects.size(), 1u);
    EXPECT_TRUE(peer.SeesEndOfStream());
  }
}

TEST_F(IpSocket, IdleSocketRaisesOnSendAndReturnsAtOnceElsewhere) {
  try {
    socket->Send("x", 1);
    ADD_FAILURE() << "Send without a handle did not raise";
  } catch (const ENxSocketError& e) {
    EXPECT_EQ(std::string(e.what()), "No connection established");
  }
  const auto start = Clock::now();
  // The three waits share one limit of a second, so even the negative time-out has to return early
  // when there is no handle.
  for (std::int32_t timeout : {-1, 0, 5}) {
    EXPECT_FALSE(socket->WaitReadable(timeout)) << "time-out " << timeout;
  }
  EXPECT_LT(SecondsSince(start), 1.0) << "an idle socket has nothing to wait for";
  // Close tells the two cases apart by its result: -1 when there was nothing to close, 0 when a
  // handle was closed.
  EXPECT_EQ(socket->Close(), -1);
  socket->Disconnect();
  EXPECT_TRUE(disconnects.empty()) << "Disconnect on an idle socket fired an event";
}

// Fills the connection's send buffer (its peer never reads) until the
// socket stays unwritable, leaving the handle blocking again.
void FillUntilUnwritable(SOCKET handle) {
  // In blocking mode the send that meets a full buffer would hang here; non-blocking it returns
  // WSAEWOULDBLOCK, which marks the buffer as full.
  u_long nonBlocking = 1;
  ASSERT_EQ(ioctlsocket(handle, FIONBIO, &nonBlocking), 0);
  const std::string chunk(4096, 'f');
  bool writable = true;
  // One refused send isn't proof enough, because the system may still move bytes into the peer's
  // receive buffer and free room again. Each round therefore fills up and then waits up to 100 ms
  // for the handle to turn writable; if it does, another round follows. The inner loop is capped
  // at 16384 chunks of 4096 bytes, 64 MiB a round.
  for (int round = 0; round < 50 && writable; ++round) {
    for (int i = 0; i < 16384; ++i) {
      if (send(handle, chunk.data(), static_cast<int>(chunk.size()), 0) <= 0) {
        ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        break;
      }
    }
    fd_set writeSet;
    FD_ZERO(&writeSet);
    FD_SET(handle, &writeSet);
    timeval settle{0, 100000};
    writable = select(static_cast<int>(handle + 1), nullptr, &writeSet, nullptr, &settle) > 0;
  }
  ASSERT_FALSE(writable) << "the send buffer never filled";
  nonBlocking = 0;
  ASSERT_EQ(ioctlsocket(handle, FIONBIO, &nonBlocking), 0);
}

TEST_F(IpSocket, SendGivesUpOnASocketThatNeverBecomesWritable) {
  // Small buffers on both ends keep the filling short. The accepted peer has to stay in scope
  // although nothing reads from it, since its destructor would close the connection and change
  // what Send meets.
  LoopbackListener stalled(4096);
  const SOCKET handle = NewTcpHandle(4096);
  ConnectTo(*socket, stalled, handle);
  ServerPeer neverReads = stalled.Accept();
  FillUntilUnwritable(handle);

  const auto start = Clock::now();
  EXPECT_FALSE(socket->Send("x", 1));
  const double seconds = SecondsSince(start);
  // Ten checks go with ten sleeps that double from 1 ms to 512 ms. The lower time bound sits a
  // little under their sum to allow for coarse timers, and the upper one is loose for a busy
  // machine.
  EXPECT_EQ(socket->writableChecks, 10);
  EXPECT_GT(seconds, 0.9) << "sleeps of 1, 2, 4 ... 512 ms come to 1023 ms";
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(socket->GetHandle(), handle) << "the connection stays";
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(disconnects.empty());
}

TEST_F(IpSocket, ReceiveTakesExactlyTheBytesWaiting) {
  ServerPeer peer = Connected();
  const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz!";  // 37 bytes, no zero
  ASSERT_EQ(bytes.size(), 37u);
  peer.SendAll(bytes);
  // Both outputs start at values that the checks below reject, so they pass only if Receive wrote
  // them.
  std::int32_t size = -1;
  bool got = false;
  const std::uint8_t* block = socket->Receive(size, got);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(got);
  ASSERT_EQ(size, 37);
  EXPECT_EQ(std::string(block, block + size), bytes);
}

TEST_F(IpSocket, ReceiveWithNothingArrivingKeepsSizeAndBlock) {
  ServerPeer peer = Connected();
  const std::uint8_t* previous = ReceivedFrom(peer, "hello");
  // The size starts at 5 and must still be 5 afterwards: a wait that runs out leaves it untouched,
  // unlike a closed peer, which sets it to 0.
  std::int32_t size = 5;
  bool got = false;
  const auto start = Clock::now();
  EXPECT_EQ(socket->Receive(size, got), nullptr);
  const double seconds = SecondsSince(start);
  EXPECT_FALSE(got);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(std::string(previous, previous + 5), "hello") << "the previous block is kept";
  EXPECT_GT(seconds, 0.9) << "Receive waits one second";
  EXPECT_LT(seconds, 5.0);
}

TEST_F(IpSocket, ReceiveAfterThePeerClosedGivesNothing) {
  ServerPeer peer = Connected();
  peer.SendAll("abc");
  std::int32_t size = 0;
  bool got = false;
  ASSERT_NE(socket->Receive(size, got), nullptr);
  peer.Close();
  // An end of stream makes the handle readable with no bytes waiting, so the size goes from 3 to 0
  // and got from true to false. A holder can tell this from a mere time-out by the size.
  EXPECT_EQ(socket->Receive(size, got), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(got);
  EXPECT_NE(socket->GetHandle(), INVALID_SOCKET) << "Receive changes no state; its holder disconnects";
}

TEST_F(IpSocket, SelectOnAClosedHandleRaisesTheCodeAndItsText) {
  // The number depends on the host (WSAEBADF natively, WSAENOTSOCK on Windows), so the expected
  // text is built from it and not written out.
  const int code = ClosedHandleCode();
  const std::string expected = "Socket error: " + std::to_string(code) + ", as text: " + WinSockErrorText(code);
  const struct {
    const char* what;
    void (*wait)(TNxIpSocket&);
  } cases[] = {
      {"WaitReadable", [](TNxIpSocket& s) { s.WaitReadable(0); }},
      {"Send, through its writability check", [](TNxIpSocket& s) { s.Send("x", 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a new handle, since the one before has been closed without the socket's
    // knowledge.
    const SOCKET handle = NewTcpHandle();
    socket->SetHandle(handle);
    closesocket(handle);
    std::string raised = "(nothing raised)";
    try {
      c.wait(*socket);
    } catch (const ENxSocketError& e) {
      raised = e.what();
    }
    EXPECT_EQ(raised, expected);
    EXPECT_EQ(socket->GetHandle(), handle) << "a failed wait changes nothing";
    EXPECT_TRUE(reports.empty()) << "raised, not reported";
    // Dropped before anything can take the closed handle's number.
    socket->SetHandle(INVALID_SOCKET);
  }
}

TEST_F(IpSocket, AFailedByteCountIsReportedAndGivesNoBlock) {
  const HostFault fault = ListeningByteCount();
  if (fault.cannot != nullptr) GTEST_SKIP() << fault.cannot;
  ServerPeer peer = Connected();
  const std::uint8_t* previous = ReceivedFrom(peer, "kept");

  // A listening handle with a caller waiting is readable, but has no count
  // of bytes waiting to give.
  LoopbackListener listening;
  // The caller connects before Receive runs, so that the wait finds the handle readable and the
  // failure comes from the byte count alone. It also has to live until then, or the waiting
  // connection would be gone.
  OwnedSocket caller(NewTcpHandle());
  const sockaddr_in address = LoopbackAddress(listening.Port());
  ASSERT_EQ(connect(caller.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // GiveUpHandle moves ownership, so the handle is closed by the socket and not a second time by
  // the listener.
  socket->SetHandle(listening.GiveUpHandle());
  std::int32_t size = 7;
  bool got = true;
  EXPECT_EQ(socket->Receive(size, got), nullptr);
  EXPECT_FALSE(got);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Ioctl went wrong, message: " + WinSockErrorText(fault.code));
  EXPECT_EQ(std::string(previous, previous + 4), "kept") << "the previous block is kept";
}

TEST_F(IpSocket, AFailedRecvIsReportedWithItsResultAndAZeroFilledBlock) {
  const HostFault fault = RefusedDatagram();
  if (fault.cannot != nullptr) GTEST_SKIP() << fault.cannot;
  // The four bytes of "42.5" are already waiting, which makes the handle readable and gives a byte
  // count of 4. The recv then fails on the pending refusal, after the block was made. So a failed
  // recv returns a block with size -1, where a failed byte count returns none with size 0: got has
  // to be checked before the size is used.
  const SOCKET handle = DatagramToAClosedPort("42.5");
  socket->SetHandle(handle);
  ASSERT_EQ(send(handle, "x", 1, 0), 1) << "brings the refusal back";
  std::int32_t size = 0;
  bool got = true;
  const std::uint8_t* block = socket->Receive(size, got);
  EXPECT_FALSE(got);
  EXPECT_EQ(size, -1) << "the result of recv";
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, block + 4), std::string(4, '\0')) << "a block the size of the waiting bytes";
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "TcpRcv went wrong, message: " + WinSockErrorText(fault.code));
  EXPECT_EQ(socket->GetHandle(), handle) << "Receive changes no state; its holder disconnects";
}

TEST_F(IpSocket, CloseTwiceClosesTheHandleOnce) {
  ServerPeer peer = Connected();
  EXPECT_EQ(socket->Close(), 0);
  EXPECT_TRUE(peer.SeesEndOfStream());
  // Likely to get the number just freed: a second close must not touch it.
  OwnedSocket other(NewTcpHandle());
  EXPECT_EQ(socket->Close(), -1);
  sockaddr_in address = LoopbackAddress(0);
  // Binding works only on a live handle, so success shows that the second Close left this one
  // open.
  EXPECT_EQ(bind(other.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
      << "the other handle was closed, WinSock error " << WSAGetLastError();
  EXPECT_TRUE(disconnects.empty()) << "Close fires no event";
}

TEST_F(IpSocket, DisconnectClosesFirstThenFiresOnce) {
  ServerPeer peer = Connected();
  socket->Disconnect();
  ASSERT_EQ(disconnects.size(), 1u);
  EXPECT_EQ(disconnects[0], socket.Get()) << "the sender is the socket";
  // The recorded handle starts at 0, which differs from INVALID_SOCKET, so this passes only if the
  // handler ran and found the socket already without its handle.
  EXPECT_EQ(handleAtDisconnect, INVALID_SOCKET) << "closed before the event";
  EXPECT_TRUE(peer.SeesEndOfStream());
  socket->Disconnect();
  EXPECT_EQ(disconnects.size(), 1u);
}

TEST_F(IpSocket, SetHandleDropsTheHeldHandleFirst) {
  OwnedSocket spare(NewTcpHandle());
  const SOCKET spareHandle = spare.Get();
  const struct {
    const char* what;
    SOCKET newHandle;
    SOCKET attached;  // the handle afterwards
  } cases[] = {
      {"no handle", INVALID_SOCKET, INVALID_SOCKET},
      {"another handle", spareHandle, spareHandle},
  };
  // The spare handle has to be the last row: once attached, it is closed by the next change of
  // handle. Until the Release after the loop, both spare and the socket hold its number, and
  // without that call it would be closed twice.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    disconnects.clear();
    ServerPeer peer = Connected();
    socket->SetHandle(c.newHandle);
    EXPECT_EQ(disconnects.size(), 1u);
    EXPECT_EQ(socket->GetHandle(), c.attached);
    EXPECT_TRUE(peer.SeesEndOfStream());
  }
  spare.Release();  // the socket holds it now and closes it
}

TEST_F(IpSocket, AttachedSocketAnswersWithThePeer) {
  ServerPeer peer = Connected();
  EXPECT_EQ(socket->GetAddress(), "127.0.0.1");
  EXPECT_EQ(socket->GetPort(), listener.PortText());

  // Attached but never connected: the query fails with the bare error text.
  socket->SetHandle(NewTcpHandle());
  // With a handle attached both getters answer from the connection, so they can raise; without one
  // they return the stored text.
  for (auto query : {&TNxIpSocket::GetAddress, &TNxIpSocket::GetPort}) {
    try {
      ((*socket).*query)();
      ADD_FAILURE() << "no error for an unconnected handle";
    } catch (const ENxSocketError& e) {
      EXPECT_EQ(std::string(e.what()), "Socket is not connected");
    }
  }
  EXPECT_NE(socket->GetHandle(), INVALID_SOCKET) << "the handle stays attached";
}

TEST_F(IpSocket, LastReleaseClosesWithoutEvent) {
  ServerPeer peer = Connected();
  // Assigning an empty reference drops the only holder, which destroys the socket while the
  // fixture's handlers are still attached to it.
  socket = CountedRef<ProbeSocket>();
  EXPECT_TRUE(peer.SeesEndOfStream());
  EXPECT_TRUE(disconnects.empty());
}

TEST_F(IpSocket, SendReportsAResetInTheMiddleOfItsBytes) {
  // With about 8 KiB of buffer asked for on each side, most of the megabyte can't be parked in the
  // system, so Send is still at work when the reset comes.
  LoopbackListener slow(8192);
  ConnectTo(*socket, slow, NewTcpHandle(8192));
  ServerPeer peer = slow.Accept();
  // Takes the first 64 KiB, then resets the connection.
  std::jthread reader([&peer] {
    peer.ReadExactly(65536);
    peer.Reset();
  });

  const std::string bytes(1 << 20, 'r');
  EXPECT_FALSE(socket->Send(bytes.data(), static_cast<std::int32_t>(bytes.size())))
      << "a megabyte cannot have gone out";
  reader.join();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "TcpSend went wrong, Message: Connection reset by peer");
  // Send drops the connection itself after a failure and fires the event, whereas Receive leaves
  // that to the holder.
  EXPECT_EQ(socket->GetHandle(), INVALID_SOCKET);
  EXPECT_EQ(disconnects.size(), 1u);
}

}  // namespace
}  // namespace panel::test
