// WinSock 1.1 over BSD sockets: the calls the socket library and its tests
// make, with WinSock's names, types, constants and error codes.
//
// The structures (sockaddr_in, in_addr, hostent, servent, timeval, fd_set)
// and the calls whose Win32 form matches the system's (socket, connect, bind,
// listen, send, sendto, recv, select, shutdown, setsockopt, getservbyname, inet_addr,
// inet_ntoa, htons, ntohs, gethostname) are the system's own. A SOCKET is pointer-sized and
// unsigned as on 64-bit Windows; INVALID_SOCKET has all bits set (the system's
// -1 converts to it).
//
// Errors: WSAGetLastError gives WinSock codes (WSAECONNREFUSED for
// ECONNREFUSED, and so on), read from errno of the calling thread. The
// resolver's misses are stored there as WinSock codes too (WSAHOST_NOT_FOUND
// and its neighbours); system errno values all lie below WSABASEERR.
//
// fd_set: on Windows a list of at most 64 handles of any value; here a bit set
// indexed by handle, so only handles below FD_SETSIZE (1024) may enter it.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base_types.h"

using SOCKET = UINT_PTR;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;
inline constexpr int SD_SEND = SHUT_WR;
inline constexpr int SD_BOTH = SHUT_RDWR;

// WinSock's request codes for ioctlsocket, in place of the system's.
#undef FIONREAD
#undef FIONBIO
#define FIONREAD 0x4004667FL
#define FIONBIO 0x8004667EL

// WinSock error codes (those the layer produces).
inline constexpr int WSABASEERR = 10000;
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEPFNOSUPPORT = 10046;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETOOMANYREFS = 10059;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAELOOP = 10062;
inline constexpr int WSAENAMETOOLONG = 10063;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAENOTEMPTY = 10066;
inline constexpr int WSAEUSERS = 10068;
inline constexpr int WSAEDQUOT = 10069;
inline constexpr int WSAESTALE = 10070;
inline constexpr int WSAEREMOTE = 10071;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

struct WSADATA {
  WORD wVersion;      // the version the caller will use
  WORD wHighVersion;  // the highest version on offer (2.2)
};

// Starts the socket layer for the process: version's low byte is the major
// version, 0 is refused with WSAVERNOTSUPPORTED. Fills data and returns 0.
// A write to a connection the peer has closed then fails with an error, as
// on Windows, instead of ending the process with SIGPIPE.
int WSAStartup(WORD version, WSADATA* data);

// The WinSock code of the calling thread's last failed socket call.
int WSAGetLastError();

// Closes the handle: 0, or SOCKET_ERROR.
int closesocket(SOCKET s);

// FIONREAD: *argp receives the number of bytes waiting to be read.
// FIONBIO: *argp non-zero makes the socket non-blocking, zero blocking again.
// Returns 0, or SOCKET_ERROR (WSAEINVAL for any other request).
int ioctlsocket(SOCKET s, long cmd, u_long* argp);

// Address calls with WinSock's int length (in: the buffer's size, out: the
// address's).
int getpeername(SOCKET s, sockaddr* name, int* namelen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// One datagram into buf (len bytes), its sender in from: the bytes taken, or
// SOCKET_ERROR.
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);

// The system's gethostbyname, with its miss left for WSAGetLastError.
hostent* WinSockGetHostByName(const char* name);
#define gethostbyname(name) WinSockGetHostByName(name)
