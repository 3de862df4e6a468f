#include "lan/network_interfaces.h"
#include "win32_api.h"

namespace lan {

std::string ComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace lan
