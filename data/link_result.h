// Result codes of the simulator link client. The numbers are those the
// simulator interface module's own clients use, so logs and tools agree.
#pragma once

#include <cstdint>

namespace panel {

enum class LinkResult : std::uint32_t {
  Ok = 0,
  Open = 1,      // open while the link is already open
  NoFs = 2,      // no link server found
  RegMsg = 3,    // the window message could not be registered
  Atom = 4,      // the global atom could not be made
  Map = 5,       // the shared mapping could not be made (or already existed)
  View = 6,      // the mapping could not be mapped into memory
  Version = 7,   // the server's version handshake failed
  WrongFs = 8,   // the server is another simulator than the selector asks for
  NotOpen = 9,   // read, write or process while the link is not open
  NoData = 10,   // process with nothing queued
  Timeout = 11,  // the server took the exchange and did not answer in time
  SendMsg = 12,  // the exchange could not be delivered (server gone)
  Data = 13,     // the server refused the block, or its reply did not match
  Running = 14,  // reserved by the module's clients; never returned here
  Size = 15,     // the record would not fit in the request block
};

}  // namespace panel
