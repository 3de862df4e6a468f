#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

#include "engine_sim/common/console_output.h"

namespace engine_sim {

std::optional<int> OutputConsoleColumns() {
  if (isatty(STDOUT_FILENO) == 0) return std::nullopt;
  winsize size{};
  // A terminal that tells no size (a serial line) is taken as the usual 80.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void WriteOutput(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace engine_sim
