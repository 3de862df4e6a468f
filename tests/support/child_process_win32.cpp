// Child programs on Windows: CreateProcessA with standard output on a pipe,
// in a process group of its own so that Ctrl+Break reaches only the child.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/link_ipc_win32.h"
#include "tests/support/child_process.h"
#include "win32_api.h"

namespace panel::test {
namespace {

constexpr std::chrono::milliseconds kGraceTime{5000};
constexpr DWORD kPollMs = 10;
constexpr int kStartAttempts = 3;
constexpr DWORD kStartPauseMs = 200;

// One argument quoted so that the child's C runtime splits it back unchanged:
// backslashes double only where a quote follows them.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = QuoteArgument(program);
  for (const auto& argument : args) line += ' ' + QuoteArgument(argument);
  return line;
}

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// The name of an entry "NAME=VALUE"; names of the hidden per-drive entries
// ("=C:=C:\...") start with '='.
std::string EntryName(const std::string& entry) {
  return entry.substr(0, entry.find('=', 1));
}

// This process's environment with the given entries set or replaced, as a
// block of zero-ended strings sorted by name without regard to case (as
// Windows wants it), ended by one more zero.
std::string EnvironmentBlock(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> entries;  // upper-case name -> "NAME=VALUE"
  if (char* strings = GetEnvironmentStringsA()) {
    for (const char* entry = strings; *entry != '\0'; entry += std::char_traits<char>::length(entry) + 1) {
      entries[UpperCase(EntryName(entry))] = entry;
    }
    FreeEnvironmentStringsA(strings);
  }
  for (const auto& [name, value] : changes) entries[UpperCase(name)] = name + '=' + value;
  std::string block;
  for (const auto& [key, entry] : entries) {
    block += entry;
    block += '\0';
  }
  block += '\0';
  return block;
}

// Asks each top-level window of the process to close, as a click on its
// close box would.
BOOL CALLBACK CloseWindowOfProcess(HWND window, LPARAM processId) {
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(processId)) PostMessageA(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

struct ChildProcess::Handles {
  KernelHandle process;
  DWORD processId = 0;
  KernelHandle output;  // the pipe's read end
  std::string pending;  // bytes read but not yet handed out as a line
  bool outputEnded = false;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& environment, bool withErrors)
    : handles_(std::make_unique<Handles>()) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
    throw std::runtime_error("no pipe for the output of " + program);
  }
  handles_->output = KernelHandle{readEnd};
  const KernelHandle childEnd{writeEnd};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = childEnd.Get();
  startup.hStdError = withErrors ? childEnd.Get() : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  std::string commandLine = CommandLine(program, args);
  std::string block = EnvironmentBlock(environment);
  // Wine reports ERROR_INTERNAL_ERROR when the new process died while its
  // loader was still setting it up, which a busy machine does now and then:
  // nothing of the child ran, so starting it again is safe.
  DWORD error = 0;
  for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
    if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP, block.data(), nullptr, &startup, &info)) {
      error = 0;
      break;
    }
    error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR) break;
    std::fprintf(stderr, "starting %s failed in the loader (attempt %d of %d)\n", program.c_str(),
                 attempt, kStartAttempts);
    Sleep(kStartPauseMs);
  }
  if (error != 0) {
    throw std::runtime_error("cannot start " + program + " (error " + std::to_string(error) + ")");
  }
  CloseHandle(info.hThread);
  handles_->process = KernelHandle{info.hProcess};
  handles_->processId = info.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (Stop(kGraceTime)) return;
  TerminateProcess(handles_->process.Get(), 1);
  WaitForSingleObject(handles_->process.Get(), INFINITE);
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  Handles& h = *handles_;
  for (;;) {
    const auto end = h.pending.find('\n');
    if (end != std::string::npos) {
      std::string line = h.pending.substr(0, end);
      h.pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (h.outputEnded) {
      if (h.pending.empty()) return std::nullopt;
      return std::exchange(h.pending, std::string{});
    }
    DWORD available = 0;
    if (!PeekNamedPipe(h.output.Get(), nullptr, 0, nullptr, &available, nullptr)) {
      h.outputEnded = true;  // the child's end is closed: it has ended
      continue;
    }
    if (available > 0) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(h.output.Get(), chunk.data(), available, &got, nullptr)) {
        h.outputEnded = true;
        continue;
      }
      h.pending.append(chunk, 0, got);
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    Sleep(kPollMs);
  }
}

std::optional<int> ChildProcess::Stop(std::chrono::milliseconds timeout) {
  if (auto code = Wait(std::chrono::milliseconds{0})) return code;
  // A console program gets Ctrl+Break, a window program its windows closed;
  // Wine passes on only the latter, which engine-sim also obeys.
  GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, handles_->processId);
  EnumWindows(CloseWindowOfProcess, static_cast<LPARAM>(handles_->processId));
  return Wait(timeout);
}

void ChildProcess::Kill() {
  TerminateProcess(handles_->process.Get(), 1);
  WaitForSingleObject(handles_->process.Get(), INFINITE);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const DWORD waitMs = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(0, timeout.count()));
  if (WaitForSingleObject(handles_->process.Get(), waitMs) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(handles_->process.Get(), &code);
  return static_cast<int>(code);
}

}  // namespace panel::test
