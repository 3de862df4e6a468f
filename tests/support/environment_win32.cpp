#include "tests/support/environment.h"

#include "win32_api.h"

namespace panel::test {

void SetEnvironment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

}  // namespace panel::test
