// Process-level calls: own module, sleep.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "win32/module.h"

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name != nullptr) return nullptr;
  Dl_info info{};
  // The address of a function in this code leads to the base of the module that contains it.
  if (dladdr(reinterpret_cast<void*>(&GetModuleHandleA), &info) == 0) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

// readlink adds no terminator, so one is written here. A path that doesn't fit is cut: with size
// 10 and a 20-byte path, 9 bytes and the null are stored and 10 is returned.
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

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
