// Process-level calls: own module, message boxes, sleep.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "win32/module.h"

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name != nullptr) return nullptr;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&GetModuleHandleA), &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if ((module != nullptr && module != GetModuleHandleA(nullptr)) || buffer == nullptr || size == 0) return 0;
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0) return 0;
  DWORD n = static_cast<DWORD>(length) < size ? static_cast<DWORD>(length) : size - 1;
  std::memcpy(buffer, path, n);
  buffer[n] = '\0';
  return static_cast<DWORD>(length) < size ? n : size;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  else if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
  // Fails at once without a display; the text has reached standard error.
  SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", nullptr);
  return IDOK;
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
