#include <string>

#include "data/link_endpoint.h"
#include "data/link_ipc_win32.h"
#include "win32_api.h"

namespace panel {

std::string LinkEndpointName() {
  // The first call gives the size with the terminator, the second the text.
  const DWORD needed = GetEnvironmentVariableA(kLinkEndpointVariable, nullptr, 0);
  if (needed > 1) {
    std::string name(needed, '\0');
    const DWORD length = GetEnvironmentVariableA(kLinkEndpointVariable, name.data(), needed);
    if (length > 0 && length < needed) {
      name.resize(length);
      return name;
    }
  }
  return kLinkServerClass;
}

}  // namespace panel
