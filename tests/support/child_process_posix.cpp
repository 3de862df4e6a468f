#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace panel::test {

struct ChildProcess::Handles {
  pid_t pid = -1;
  int output = -1;
  std::string pending;
  std::optional<int> status;

  ~Handles() {
    if (output >= 0) close(output);
  }

  // Collects the child's exit code if it has ended.
  bool Reap(bool block) {
    if (status) return true;
    int raw = 0;
    if (waitpid(pid, &raw, block ? 0 : WNOHANG) != pid) return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
  }
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& environment, bool withErrors)
    : handles_(std::make_unique<Handles>()) {
  // Everything is built here, before the child exists: a forked child of this
  // many-threaded process must not allocate (another thread may hold the
  // allocator's lock, and the child then hangs before it runs the program).
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (!environment.contains(std::string(variable.substr(0, variable.find('='))))) variables.emplace_back(variable);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  if (withErrors) posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  pid_t pid = -1;
  const int failure = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  if (failure != 0) {
    close(pipe_ends[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failure));
  }
  handles_->pid = pid;
  handles_->output = pipe_ends[0];
}

ChildProcess::~ChildProcess() {
  if (!Stop(std::chrono::seconds(5))) {
    kill(handles_->pid, SIGKILL);
    handles_->Reap(true);
  }
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const std::size_t end = handles_->pending.find('\n'); end != std::string::npos) {
      std::string line = handles_->pending.substr(0, end);
      handles_->pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd entry{handles_->output, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(handles_->output, chunk, sizeof chunk);
    if (n <= 0) return std::nullopt;
    handles_->pending.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<int> ChildProcess::Stop(std::chrono::milliseconds timeout) {
  if (!handles_->status) kill(handles_->pid, SIGTERM);
  return Wait(timeout);
}

void ChildProcess::Kill() {
  if (!handles_->status) kill(handles_->pid, SIGKILL);
  handles_->Reap(true);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!handles_->Reap(false)) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return handles_->status;
}

}  // namespace panel::test
