// One placement step as a user sees it: from an arrow key pressed (through
// the X server, XTEST) in set-position mode to the re-created window drawn
// and holding the keyboard focus, inside the panel's real main loop. Run by
// bench/run without a window manager and again under openbox; it prints the
// median of each part of the step.
//
//   key      key press sent -> the loop's idle pass sees the key-down
//   rebuild  DestroyPanelWindow + CreatePanelWindow (pictures included)
//   draw     the first frame of the new window, swapped and finished
//   focus    -> the new window has the keyboard focus
//
// Needs an X display with the XTEST extension. Not part of the tests.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/adjust_keys.h"
#include "app/main_loop.h"
#include "app/panel_state.h"
#include "app/settings.h"
#include "render/texture_assets.h"
#include "tests/support/icon_file.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using namespace panel;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 40;
// Lets the window settle between steps, as between a user's presses.
constexpr auto kPause = std::chrono::milliseconds(150);
// A step that has not finished by then counts as failed.
constexpr auto kStepLimit = std::chrono::seconds(5);

enum Part { kKey, kRebuild, kDraw, kFocus, kParts };
constexpr std::array<const char*, kParts> kPartNames{"key", "rebuild", "draw", "focus"};

struct Step {
  Clock::time_point sent, seen, rebuilt, drawn;
  bool keySeen = false, drawnYet = false;
};

struct Run {
  Display* display = nullptr;
  int stepsDone = 0;
  bool failed = false;
  Step step;
  Clock::time_point nextPress = Clock::now() + std::chrono::milliseconds(500);
  bool pressed = false;
  std::array<std::vector<double>, kParts> times;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Press(Run& run) {
  // Right and Left in turn, so the window stays where it was.
  const KeySym key = run.stepsDone % 2 == 0 ? XK_Right : XK_Left;
  const KeyCode code = XKeysymToKeycode(run.display, key);
  run.step = Step{};
  run.step.sent = Clock::now();
  XTestFakeKeyEvent(run.display, code, True, CurrentTime);
  XTestFakeKeyEvent(run.display, code, False, CurrentTime);
  XFlush(run.display);
  run.pressed = true;
}

bool NewWindowHasFocus() {
  SDL_Window* panel = SDL_GL_GetCurrentWindow();
  return panel != nullptr && SDL_GetKeyboardFocus() == panel;
}

void AfterPresent(Run& run) {
  const Clock::time_point now = Clock::now();
  if (!run.pressed) {
    if (now >= run.nextPress) Press(run);
    return;
  }
  Step& s = run.step;
  if (s.keySeen && !s.drawnYet) {
    s.drawn = now;
    s.drawnYet = true;
  }
  if (s.drawnYet && NewWindowHasFocus()) {
    run.times[kKey].push_back(Ms(s.seen - s.sent));
    run.times[kRebuild].push_back(Ms(s.rebuilt - s.seen));
    run.times[kDraw].push_back(Ms(s.drawn - s.rebuilt));
    run.times[kFocus].push_back(Ms(now - s.drawn));
    run.pressed = false;
    run.nextPress = now + kPause;
    if (++run.stepsDone == kSteps) PostQuitMessage(0);
  } else if (now - s.sent > kStepLimit) {
    run.failed = true;
    PostQuitMessage(1);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main() {
  test::TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=60\r\nY=40\r\n[WINSIZE]\r\nWIDTH=400\r\nHEIGHT=400\r\n");
  folder.Write("plane2.ico", test::SmallIconFile());
  for (TextureAsset asset : kTextureAssets) {
    std::filesystem::copy_file(std::filesystem::path(PANEL_ASSET_DIR) / AssetFileName(asset),
                               folder.File(AssetFileName(asset)));
  }
  Run run;
  run.display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (run.display == nullptr || !XTestQueryExtension(run.display, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "step-bench: needs an X display with XTEST\n");
    return 1;
  }

  ReadSettings();
  Recreating = true;
  SetPositionMode = true;
  IdleSteps steps = PanelIdleSteps();
  const auto keys = steps.serviceKeys;
  const auto present = steps.present;
  steps.serviceKeys = [&run, keys](const std::string& title) {
    const bool arrow = KeyState[VK_RIGHT] || KeyState[VK_LEFT];
    if (arrow && run.pressed && !run.step.keySeen) {
      run.step.seen = Clock::now();
      run.step.keySeen = true;
    }
    keys(title);
    if (arrow && run.pressed) run.step.rebuilt = Clock::now();
  };
  steps.present = [&run, present] {
    present();
    glFinish();
    AfterPresent(run);
  };
  RunPanelWith(steps);
  XCloseDisplay(run.display);
  if (run.failed) {
    std::fprintf(stderr, "step-bench: step %d did not finish within 5 s\n", run.stepsDone + 1);
    return 1;
  }

  std::printf("%d steps, median ms:", run.stepsDone);
  for (int part = 0; part < kParts; ++part) std::printf(" %s %.1f", kPartNames[part], Median(run.times[part]));
  std::vector<double> whole;
  for (int i = 0; i < run.stepsDone; ++i) {
    double sum = 0;
    for (int part = 0; part < kParts; ++part) sum += run.times[part][i];
    whole.push_back(sum);
  }
  std::printf(" | step %.1f\n", Median(whole));
  return 0;
}
