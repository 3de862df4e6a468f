#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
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
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    if (withErrors) dup2(pipe_ends[1], STDERR_FILENO);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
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
