// The socket wrapper of the network library: one blocking WinSock TCP socket
// with its IPv4 target, offered to its holder through INxSocketInterface;
// the address and port checks, the WinSock error texts and WinSock's start.
//
// Failures that end an operation raise ENxSocketError with a message text;
// failures of single send and receive calls are reported as texts to OnError
// instead (dropped when it is not set). All calls block their caller's
// thread; waits are bounded by select time-outs unless a caller asks for an
// unbounded one.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/NxCountedRef.h"
#include "runtime/exceptions.h"
#include "win32_api.h"

namespace panel {

// The network library's one exception type.
PANEL_EXCEPTION_TYPE(ENxSocketError, Exception);

// What GetAddress and GetPort answer until an address or a port was set.
inline constexpr const char* kNoAddressText = "<unknown>";
inline constexpr const char* kNoPortText = "<unset>";

class TNxIpSocket;

// Reports of failed send and receive calls.
using TNxErrorEvent = std::function<void(const std::string& text)>;
// Fired by Disconnect after closing, with the socket as sender.
using TNxDisconnectEvent = std::function<void(TNxIpSocket& sender)>;

// The holder's view of a socket. A holder takes it from the object directly
// and keeps it with a CountedRef; the object ends when its last holder lets
// go. Operations that the socket class carries out with a virtual operation
// go through that operation, so a derived class's override applies here too.
class INxSocketInterface {
 public:
  // The reference count; each returns the new count.
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;

  virtual void Disconnect() = 0;
  virtual std::int32_t Connect() = 0;
  virtual bool Send(const void* data, std::int32_t length) = 0;
  virtual const std::uint8_t* Receive(std::int32_t& size, bool& got) = 0;
  virtual bool WaitReadable(std::int32_t timeoutSeconds) = 0;
  virtual std::string GetPort() = 0;
  virtual void SetAddress(const std::string& text) = 0;
  virtual std::string GetAddress() = 0;
  virtual std::string GetErrorText() = 0;
  virtual SOCKET GetHandle() = 0;
  virtual void SetHandle(SOCKET newHandle) = 0;
  virtual void SetPort(const std::string& text) = 0;
  virtual std::int32_t Close() = 0;
  virtual void SetName(const std::string& text) = 0;
  virtual std::string GetName() = 0;

 protected:
  virtual ~INxSocketInterface() = default;
};

// One TCP socket handle and the IPv4 address and port it is to connect to.
// Create it with MakeCounted. States: Idle (no handle, not connected) and
// Attached (a handle is held; it counts as connected from SetHandle until
// Close, whether or not Connect reached the peer). Destruction closes a held
// handle without an event.
class TNxIpSocket : public INxSocketInterface {
 public:
  TNxIpSocket();
  ~TNxIpSocket() override;
  TNxIpSocket(const TNxIpSocket&) = delete;
  TNxIpSocket& operator=(const TNxIpSocket&) = delete;

  std::int32_t AddRef() final;
  std::int32_t Release() final;

  // True when the socket can take data at once (select, 10 microseconds).
  // Only called while a handle is attached. A select failure raises
  // "Socket error: <code>, as text: <text>".
  virtual bool WaitWritable();

  // Closes a held connection, then fires OnDisconnect; nothing when idle.
  void Disconnect() override;
  // Connects the attached handle to the target: 0, or SOCKET_ERROR with the
  // WinSock error left for GetErrorText. Changes no state, raises nothing.
  std::int32_t Connect() override;
  // Sends all length bytes: true when they went out. Raises "No connection
  // established" when idle. Waits for writability up to ten checks with
  // sleeps of 1, 2, 4 ... 512 ms; still not writable: false, nothing
  // reported, the connection stays. A send call that fails: "TcpSend went
  // wrong, Message: <text>" to OnError, Disconnect, false.
  bool Send(const void* data, std::int32_t length) override;
  // The bytes waiting, after a wait of up to one second for readability.
  // Nothing readable: null, got false, size and the previous block kept.
  // Readable with nothing waiting (the peer closed): null, size 0, got false.
  // Otherwise the socket's own block of exactly size bytes (valid until the
  // next Receive or the socket's end) and got true. A failed query or recv
  // call is reported to OnError ("Ioctl went wrong, message: ...", null;
  // "TcpRcv went wrong, message: ...", the zero-filled block with the
  // negative size).
  const std::uint8_t* Receive(std::int32_t& size, bool& got) override;
  // True when data or the peer's close is waiting within the time-out
  // (negative: no limit, 0: only look). False at once when idle. A select
  // failure raises "Socket error: <code>, as text: <text>".
  bool WaitReadable(std::int32_t timeoutSeconds) override;
  // Idle: the port text last set (or "<unset>"). Attached: the peer's port
  // in decimal; a failed query raises the bare GetErrorText().
  std::string GetPort() override;
  // Drops a held connection, then sets the port from decimal digits (a
  // number beyond the signed 32-bit range raises EConvertError, the low 16
  // bits are kept) or a service name; blank text changes nothing else. A
  // name without a service raises "Invalid port: <trimmed text>".
  void SetPort(const std::string& text) override;
  // Idle: the address text last set (or "<unknown>"). Attached: the peer's
  // address in dotted-decimal form; a failed query raises GetErrorText().
  std::string GetAddress() override;
  // Drops a held connection, then sets the address (CheckAddress); blank
  // text changes nothing else. The port is not touched.
  void SetAddress(const std::string& text) override;
  // Closes a held handle without an event: the result of closesocket, or -1
  // without any WinSock call when idle.
  std::int32_t Close() override;

  // The calling thread's last WinSock error as an English text.
  std::string GetErrorText() final;
  SOCKET GetHandle() final;
  // Drops a held handle (Disconnect), then attaches newHandle unless it is
  // INVALID_SOCKET.
  void SetHandle(SOCKET newHandle) final;
  void SetName(const std::string& text) final;
  std::string GetName() final;

  // The connect target (family, port and address in network byte order);
  // GetAddress and GetPort overwrite it with the peer's while attached.
  const sockaddr_in& GetAddr() const { return Addr; }

  TNxErrorEvent OnError;
  TNxDisconnectEvent OnDisconnect;

 protected:
  // Hands a report text to OnError, or drops it.
  void ReportError(const std::string& text);

 private:
  // Queries the peer's address into Addr; raises GetErrorText() on failure.
  void ReadPeer();

  std::atomic<std::int32_t> RefCount{0};
  std::string Name = "<_blocking_client>";
  SOCKET Handle = INVALID_SOCKET;
  bool Connected = false;
  sockaddr_in Addr{};
  std::string PortText = kNoPortText;
  std::string AddressText = kNoAddressText;
  std::unique_ptr<std::uint8_t[]> ReceiveBuffer;
};

// The address text checked: empty for blank text; a numeric address as
// given (trimmed); a host name as the dotted-decimal form of its first
// address. A bare number without "." or an unknown host raises
// "Invalid address: <trimmed text>".
std::string CheckAddress(const std::string& text);

// True when text is not empty and holds only the digits 0 to 9.
bool IsAllDigits(const std::string& text);

// The English text of a WinSock error code: "No Error" for 0, "" for
// WSANO_DATA (11004), "Not a WinSock error" for codes outside the table.
std::string WinSockErrorText(int code);

// Starts WinSock for the program (once, before the program body; never
// cleaned up). A refusal raises "WSAStartup error #<result>".
void StartWinSock(WORD version = 0x0101);

}  // namespace panel
