// silent-stand-in [--child]
// A test program that hangs: prints GoogleTest's line for a test it starts,
// starts a copy of itself with --child (as the tests start engine-sim) and
// then prints nothing more, for ever. wine-run must end both.
#include <cstdio>
#include <string>

#include "data/link_ipc_win32.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--child") {
    Sleep(INFINITE);
    return 0;
  }
  std::printf("[ RUN      ] StandIn.GoesSilent\n");
  std::fflush(stdout);
  std::string commandLine = std::string(argv[0]) + " --child";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    std::fprintf(stderr, "cannot start the child (error %lu)\n", GetLastError());
    return 1;
  }
  const panel::KernelHandle process{child.hProcess};
  const panel::KernelHandle thread{child.hThread};
  Sleep(INFINITE);
  return 0;
}
