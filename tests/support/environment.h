// Sets an environment variable of the test process itself (each host has its
// own implementation file), for code that reads its settings from there.
#pragma once

#include <string>

namespace panel::test {

// Sets name to value; an empty value removes the variable.
void SetEnvironment(const std::string& name, const std::string& value);

}  // namespace panel::test
