// The system's own words for the last failed socket call of this thread, for
// messages a user reads. One implementation file per host.
#pragma once

#include <string>

namespace lan {

// "what: TEXT (socket error N)": TEXT the system's text for the error
// (strerror here, FormatMessage on Windows), N its WinSock code. Call it
// straight after the failing call, before anything else can change the
// thread's error.
std::string SocketFailure(const std::string& what);

}  // namespace lan
