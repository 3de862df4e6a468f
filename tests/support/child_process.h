// A program started by a test with its standard output on a pipe. Each host
// has its own implementation file. The program is stopped (asked to stop,
// then killed after a grace time) when the object goes.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace panel::test {

class ChildProcess {
 public:
  // Starts program with args; environment entries in `environment` are set
  // (or replaced) for the child only; with withErrors its standard error goes
  // to the same pipe as its standard output. Throws std::runtime_error when
  // the program cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment = {}, bool withErrors = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of the child's standard output (without the line end), or
  // nothing when none came within timeout or the output ended.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Asks the child to stop as a user would (SIGTERM on Linux; on Windows
  // Ctrl+Break to its process group and WM_CLOSE to its top-level windows,
  // since Wine delivers only the latter) and waits up to timeout for it to
  // end. Returns its exit code, or nothing when it did not end in time.
  std::optional<int> Stop(std::chrono::milliseconds timeout);

  // Ends the child at once, as a crash or a power cut would (SIGKILL,
  // TerminateProcess), and waits for it.
  void Kill();

  // Waits up to timeout for the child to end by itself; its exit code or nothing.
  std::optional<int> Wait(std::chrono::milliseconds timeout);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace panel::test
