#include <atomic>
#include <cstdio>

#include "engine_sim/common/window_refusal_win32.h"
#include "engine_sim/stop_wait.h"
#include "win32_api.h"

namespace engine_sim {

namespace {

constexpr const char* kClassName = "engine-sim";

std::atomic<HWND> stopWindow{nullptr};

LRESULT CALLBACK StopWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  PostMessageA(stopWindow.load(), WM_CLOSE, 0, 0);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process as soon as this returns: the main thread ends it.
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

int ServeUntilStopped(const std::function<void()>& start) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = StopWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
  // Never shown: only where a close request finds the program.
  SetLastError(0);
  const HWND window = CreateWindowExA(0, kClassName, "engine-sim", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                                      nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "engine-sim: cannot create its window %s\n", WindowRefusal(error).c_str());
    return 1;
  }
  stopWindow = window;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  start();
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  stopWindow = nullptr;
  return 0;
}

}  // namespace engine_sim
