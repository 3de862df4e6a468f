// Where the link client and engine-sim's link server meet on this host.
#pragma once

#include <string>

namespace panel {

// The name of the link's meeting place: on Linux the abstract socket name
// (without its leading zero byte), "engine-panel-link-<uid>"; on Windows the
// class of the server's window, "UIPCMAIN". The environment variable
// ENGINE_PANEL_LINK, when set and not empty, replaces it (tests give each
// run its own); it is unset in normal use.
std::string LinkEndpointName();

// The environment variable that overrides the name.
inline constexpr const char* kLinkEndpointVariable = "ENGINE_PANEL_LINK";

}  // namespace panel
