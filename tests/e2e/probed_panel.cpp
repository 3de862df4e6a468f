// The panel program with three calls below it wrapped (GNU ld --wrap), for
// end-to-end cases that the real program cannot be driven into from outside.
// Linked from the program's own main and libraries, natively only:
// - RegisterClassA fails while ENGINE_PANEL_PROBE_FAIL_REGISTER is set;
// - each icon release, and SDL's video shut-down that ends the window
//   layer's teardown, is written to standard error as a line "probe: ...",
//   so that a test sees the order of release at exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "win32_api.h"

// The layer's functions have C++ linkage: --wrap is given their mangled names
// (tests/e2e/CMakeLists.txt), and these labels name the wrappers to match. A
// changed signature leaves the __real_ names unresolved: the link fails.
ATOM WrappedRegisterClassA(const WNDCLASSA* windowClass) asm("__wrap__Z14RegisterClassAPK9WNDCLASSA");
ATOM RealRegisterClassA(const WNDCLASSA* windowClass) asm("__real__Z14RegisterClassAPK9WNDCLASSA");
BOOL WrappedDestroyIcon(HICON icon) asm("__wrap__Z11DestroyIconP7HICON__");
BOOL RealDestroyIcon(HICON icon) asm("__real__Z11DestroyIconP7HICON__");
// SDL's own: C linkage.
void WrappedSdlQuitSubSystem(std::uint32_t flags) asm("__wrap_SDL_QuitSubSystem");
void RealSdlQuitSubSystem(std::uint32_t flags) asm("__real_SDL_QuitSubSystem");

namespace {

void Note(const char* event) {
  std::fprintf(stderr, "probe: %s\n", event);
  std::fflush(stderr);
}

}  // namespace

ATOM WrappedRegisterClassA(const WNDCLASSA* windowClass) {
  if (std::getenv("ENGINE_PANEL_PROBE_FAIL_REGISTER") != nullptr) {
    Note("RegisterClassA refused");
    return 0;
  }
  return RealRegisterClassA(windowClass);
}

BOOL WrappedDestroyIcon(HICON icon) {
  Note("icon released");
  return RealDestroyIcon(icon);
}

void WrappedSdlQuitSubSystem(std::uint32_t flags) {
  Note("SDL video shut down");
  RealSdlQuitSubSystem(flags);
}
