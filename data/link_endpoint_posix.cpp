#include "data/link_endpoint.h"

#include <unistd.h>

#include <cstdlib>

namespace panel {

std::string LinkEndpointName() {
  const char* chosen = std::getenv(kLinkEndpointVariable);
  if (chosen != nullptr && *chosen != '\0') return chosen;
  return "engine-panel-link-" + std::to_string(getuid());
}

}  // namespace panel
