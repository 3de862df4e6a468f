// engine-sim's link server on Windows: a hidden top-level window of the link's
// class that serves each client's mapping when the link message arrives.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "data/link_block.h"
#include "data/link_endpoint.h"
#include "data/link_ipc_win32.h"
#include "engine_sim/serve/link_server.h"
#include "engine_sim/common/report_lines.h"
#include "engine_sim/common/window_refusal_win32.h"
#include "engine_sim/serve/serve_mapping_win32.h"
#include "engine_sim/serve/sim_values.h"
#include "win32_api.h"

namespace engine_sim {
namespace {

struct Server {
  Source& source;
  SimValues memory;
  panel::ReadForms forms;
  UINT message;
  std::atomic<std::uint64_t> exchanges{0};
};

// The console control handler runs on a thread of its own; it only needs
// the window to ask it to close.
std::atomic<HWND> serverWindow{nullptr};
std::atomic<DWORD> serverThread{0};

LRESULT CALLBACK ServerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* server = reinterpret_cast<Server*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (server != nullptr && message == server->message) {
    server->exchanges.fetch_add(1, std::memory_order_relaxed);
    return ServeMappedBlock(static_cast<ATOM>(wParam), lParam, server->memory, server->forms) ? 1 : 0;
  }
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  const HWND window = serverWindow.load();
  if (window == nullptr || !PostMessageA(window, WM_CLOSE, 0, 0)) {
    PostThreadMessageA(serverThread.load(), WM_QUIT, 0, 0);
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process as soon as this returns: wait here until the
    // main thread has printed its last count and ended the process itself.
    Sleep(INFINITE);
  }
  return TRUE;
}

// The window class, registered for the server's lifetime.
class WindowClass {
 public:
  WindowClass(const std::string& name, HINSTANCE instance) : name_(name), instance_(instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ServerWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name_.c_str();
    registered_ = RegisterClassExA(&windowClass) != 0;
  }
  ~WindowClass() {
    if (registered_) UnregisterClassA(name_.c_str(), instance_);
  }
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  bool Registered() const { return registered_; }

 private:
  std::string name_;
  HINSTANCE instance_;
  bool registered_ = false;
};

}  // namespace

int RunLinkServer(Source& source, panel::ReadForms forms, const std::function<void()>& started) {
  const std::string className = panel::LinkEndpointName();
  if (FindWindowA(className.c_str(), nullptr) != nullptr) {
    std::fprintf(stderr, "engine-sim: a link server is already running (window class %s)\n",
                 className.c_str());
    return 2;
  }
  const UINT message = RegisterWindowMessageA(panel::kLinkMessageName);
  if (message == 0) {
    std::fprintf(stderr, "engine-sim: cannot register the link message (error %lu)\n",
                 GetLastError());
    return 1;
  }
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const WindowClass windowClass(className, instance);
  if (!windowClass.Registered()) {
    std::fprintf(stderr, "engine-sim: cannot register the window class %s (error %lu)\n",
                 className.c_str(), GetLastError());
    return 1;
  }

  Server server{source, SimValues(source), forms, message};
  // Never shown: the window is only where clients find the server. Wine
  // leaves the last error as it was when it refuses one.
  SetLastError(0);
  const HWND window = CreateWindowExA(0, className.c_str(), "engine-sim link", WS_OVERLAPPEDWINDOW,
                                      0, 0, 0, 0, nullptr, nullptr, instance, &server);
  if (window == nullptr) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "engine-sim: cannot create the link window %s\n", WindowRefusal(error).c_str());
    return 1;
  }
  serverWindow = window;
  serverThread = GetCurrentThreadId();
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  // The window's thread answers the clients: the console is written by another.
  const ReportLines report("exchanges", [&server] {
    return server.source.Exchanges().value_or(server.exchanges.load(std::memory_order_relaxed));
  });
  started();

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageA(&msg);
  }
  serverWindow = nullptr;
  if (IsWindow(window)) DestroyWindow(window);
  return 0;
}

}  // namespace engine_sim
