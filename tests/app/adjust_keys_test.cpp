// The placement keys on the real window: key messages are posted to it and
// dispatched, the keys are serviced as an idle pass does it (or by the main
// loop itself), and the settings file and the rebuilt window are checked.
// Window suites: AdjustKeysTest
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/adjust_keys.h"
#include "app/main_loop.h"
#include "app/panel_feeds.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "runtime/exceptions.h"
#include "tests/app/panel_fixture.h"
#include "win32_api.h"

namespace panel {
namespace {

using test::HandleAll;
using test::HandleUntil;
using test::PanelFixture;

struct Geometry {
  int x, y, width, height;
};

// A borderless window covers exactly its stored rectangle on every host.
std::string BorderlessSettings(Geometry g) {
  return "[WINDOW]\r\nX=" + std::to_string(g.x) + "\r\nY=" + std::to_string(g.y) + "\r\n[WINSIZE]\r\nWIDTH=" +
         std::to_string(g.width) + "\r\nHEIGHT=" + std::to_string(g.height) + "\r\n[WINBORDER]\r\nACTIVE=N\r\n";
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// Where the window system has the panel window.
std::string PanelRect() {
  RECT r{};
  if (!GetWindowRect(PanelWindow, &r)) return "no window";
  return Describe(r);
}

std::string RectOf(Geometry g) { return Describe(RECT{g.x, g.y, g.x + g.width, g.y + g.height}); }

std::string RecordedGeometry() {
  const PanelSettingsRecord& s = PanelSettings;
  return RectOf({s.WindowX, s.WindowY, s.WindowWidth, s.WindowHeight});
}

bool HasCaption() {
  return (static_cast<DWORD>(GetWindowLongA(PanelWindow, GWL_STYLE)) & DWORD{WS_CAPTION}) == DWORD{WS_CAPTION};
}

class AdjustKeysTest : public PanelFixture {
 protected:
  void TearDown() override {
    SetPositionMode = false;
    SetSizeMode = false;
    PanelFixture::TearDown();
  }

  // The first window, as the program body and the main loop leave it.
  void OpenWith(const std::string& settings) {
    Start(settings);
    SetPositionMode = false;
    SetSizeMode = false;
    ASSERT_TRUE(Open());
    Recreating = false;
    HandleAll();
  }

  // The window procedure takes a key message posted to the panel window.
  static void Post(UINT message, WPARAM key) {
    ASSERT_TRUE(PostMessageA(PanelWindow, message, key, message == WM_KEYUP ? 0xC0000001 : 1));
    ASSERT_EQ(HandleUntil(message).wParam, key);
  }

  static void Service() { ServiceAdjustKeys(PanelTitleFor(false)); }

  // A short press: key-down, an idle pass, key-up.
  static void Press(WPARAM key) {
    Post(WM_KEYDOWN, key);
    Service();
    Post(WM_KEYUP, key);
  }
};

TEST_F(AdjustKeysTest, ArrowStepIsWrittenFirstThenTheWindowIsRebuiltThere) {
  const struct {
    const char* name;
    WPARAM modeKey;
    WPARAM arrow;
    Geometry before;
    Geometry after;
  } cases[] = {
      {"set-position Right at X 100", VK_F11, VK_RIGHT, {100, 50, 300, 400}, {101, 50, 300, 400}},
      {"set-position Left at X 0", VK_F11, VK_LEFT, {0, 50, 300, 400}, {-1, 50, 300, 400}},
      {"set-position Up", VK_F11, VK_UP, {100, 50, 300, 400}, {100, 49, 300, 400}},
      {"set-position Down", VK_F11, VK_DOWN, {100, 50, 300, 400}, {100, 51, 300, 400}},
      {"set-size Right", VK_F9, VK_RIGHT, {100, 50, 300, 400}, {100, 50, 301, 400}},
      {"set-size Left", VK_F9, VK_LEFT, {100, 50, 300, 400}, {100, 50, 299, 400}},
      {"set-size Up at HEIGHT 400", VK_F9, VK_UP, {100, 50, 300, 400}, {100, 50, 300, 399}},
      {"set-size Down", VK_F9, VK_DOWN, {100, 50, 300, 400}, {100, 50, 300, 401}},
  };
  for (const auto& c : cases) {
    OpenWith(BorderlessSettings(c.before));
    Press(c.modeKey);
    const HWND first = PanelWindow;

    Post(WM_KEYDOWN, c.arrow);
    Service();
    EXPECT_EQ(Settings(), BorderlessSettings(c.after)) << c.name << ": the stepped value in the file";
    EXPECT_EQ(RecordedGeometry(), RectOf(c.after)) << c.name << ": the settings record";
    EXPECT_NE(PanelWindow, first) << c.name << ": a new window";
    EXPECT_FALSE(IsWindow(first)) << c.name;
    EXPECT_EQ(PanelRect(), RectOf(c.after)) << c.name << ": where the new window is";
    EXPECT_FALSE(KeyState[c.arrow]) << c.name << ": the key-down is used up";

    Post(WM_KEYUP, c.arrow);
    Service();
    HandleAll();
    EXPECT_EQ(Settings(), BorderlessSettings(c.after)) << c.name << ": one step per key-down, nothing stored";
    DestroyPanelWindow();
  }
}

TEST_F(AdjustKeysTest, ModeKeysSwitchBetweenNormalSetPositionAndSetSize) {
  const struct {
    const char* name;
    std::vector<WPARAM> keys;
    bool position;
    bool size;
  } cases[] = {
      {"F11", {VK_F11}, true, false},
      {"F11 F11", {VK_F11, VK_F11}, false, false},
      {"F9", {VK_F9}, false, true},
      {"F9 F9", {VK_F9, VK_F9}, false, false},
      {"F9 F11: set-size straight to set-position", {VK_F9, VK_F11}, true, false},
      {"F9 F11 F11: then back to normal", {VK_F9, VK_F11, VK_F11}, false, false},
      {"F11 F9: set-position straight to set-size", {VK_F11, VK_F9}, false, true},
  };
  const Geometry place{100, 50, 300, 400};
  for (const auto& c : cases) {
    OpenWith(BorderlessSettings(place));
    const HWND window = PanelWindow;
    for (WPARAM key : c.keys) Press(key);
    EXPECT_EQ(bool(SetPositionMode), c.position) << c.name;
    EXPECT_EQ(bool(SetSizeMode), c.size) << c.name;
    EXPECT_EQ(SetPositionMode.Bits(), c.position ? -1 : 0) << c.name << ": a 32-bit flag";
    EXPECT_EQ(PanelWindow, window) << c.name << ": switching a mode rebuilds nothing";
    EXPECT_EQ(Settings(), BorderlessSettings(place)) << c.name;
    DestroyPanelWindow();
  }
}

TEST_F(AdjustKeysTest, ArrowsOutsideBothModesFollowTheKeyAndDoNothing) {
  const Geometry place{100, 50, 300, 400};
  OpenWith(BorderlessSettings(place));
  const HWND window = PanelWindow;
  Post(WM_KEYDOWN, VK_RIGHT);
  Service();
  Service();
  EXPECT_TRUE(KeyState[VK_RIGHT]) << "left set while the key is down";
  EXPECT_EQ(PanelWindow, window);
  EXPECT_EQ(Settings(), BorderlessSettings(place));
  Post(WM_KEYUP, VK_RIGHT);
  EXPECT_FALSE(KeyState[VK_RIGHT]);
}

TEST_F(AdjustKeysTest, ArrowHeldWhenAModeSwitchesOnStepsInTheFirstPassOfThatMode) {
  const struct {
    const char* name;
    WPARAM modeKey;
    WPARAM arrow;
    Geometry after;
  } cases[] = {
      {"Right held, F11", VK_F11, VK_RIGHT, {101, 50, 300, 400}},
      {"Up held, F9", VK_F9, VK_UP, {100, 50, 300, 399}},
  };
  for (const auto& c : cases) {
    OpenWith(BorderlessSettings({100, 50, 300, 400}));
    Post(WM_KEYDOWN, c.arrow);
    Service();
    Post(WM_KEYDOWN, c.modeKey);
    Service();
    EXPECT_EQ(Settings(), BorderlessSettings(c.after)) << c.name << ": stepped in the pass that switched";
    EXPECT_EQ(PanelRect(), RectOf(c.after)) << c.name;
    Service();
    EXPECT_EQ(Settings(), BorderlessSettings(c.after)) << c.name << ": no more steps without a key-down";
    DestroyPanelWindow();
  }
}

TEST_F(AdjustKeysTest, RightAndUpDownInOnePassMakeTwoStepsRightFirst) {
  OpenWith(BorderlessSettings({100, 50, 300, 400}));
  Press(VK_F11);
  Post(WM_KEYDOWN, VK_RIGHT);
  Post(WM_KEYDOWN, VK_UP);
  Service();
  EXPECT_EQ(Settings(), BorderlessSettings({101, 49, 300, 400}));
  EXPECT_EQ(PanelRect(), RectOf({101, 49, 300, 400}));
  EXPECT_FALSE(KeyState[VK_RIGHT]);
  EXPECT_FALSE(KeyState[VK_UP]);
  DestroyPanelWindow();

  // The order shows where a step fails: Right has been written and its
  // window rebuilt before Up reads its value, not after.
  const struct {
    const char* name;
    const char* settings;
    const char* afterwards;
  } orders[] = {
      {"Y unreadable: Right is done first",
       "[WINDOW]\r\nX=100\r\nY=up\r\n[WINSIZE]\r\nWIDTH=300\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n",
       "[WINDOW]\r\nX=101\r\nY=up\r\n[WINSIZE]\r\nWIDTH=300\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n"},
      {"X unreadable: Up is never reached",
       "[WINDOW]\r\nX=right\r\nY=50\r\n[WINSIZE]\r\nWIDTH=300\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n",
       "[WINDOW]\r\nX=right\r\nY=50\r\n[WINSIZE]\r\nWIDTH=300\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n"},
  };
  for (const auto& o : orders) {
    OpenWith(BorderlessSettings({100, 50, 300, 400}));
    Press(VK_F11);
    Folder().Write("ZANTO.INI", o.settings);
    Post(WM_KEYDOWN, VK_RIGHT);
    Post(WM_KEYDOWN, VK_UP);
    EXPECT_THROW(Service(), EConvertError) << o.name;
    EXPECT_EQ(Settings(), o.afterwards) << o.name;
    DestroyPanelWindow();
  }
}

TEST_F(AdjustKeysTest, BorderToggleRebuildsAtTheStoredPlaceAndSizeAndIsNeverWritten) {
  const struct {
    const char* name;
    const char* border;  // WINBORDER section, if any
    bool startsBorderless;
  } cases[] = {
      {"no WINBORDER", "", false},
      {"ACTIVE=N", "[WINBORDER]\r\nACTIVE=N\r\n", true},
  };
  for (const auto& c : cases) {
    const std::string settings =
        std::string("[WINDOW]\r\nX=40\r\nY=50\r\n[WINSIZE]\r\nWIDTH=320\r\nHEIGHT=240\r\n") + c.border;
    OpenWith(settings);
    ASSERT_EQ(HasCaption(), !c.startsBorderless) << c.name;
    Press(VK_F9);
    // The size comes from the file, the place from memory.
    const std::string resized =
        std::string("[WINDOW]\r\nX=40\r\nY=50\r\n[WINSIZE]\r\nWIDTH=300\r\nHEIGHT=200\r\n") + c.border;
    Folder().Write("ZANTO.INI", resized);

    for (bool borderless : {!c.startsBorderless, c.startsBorderless}) {
      const HWND before = PanelWindow;
      Press(VK_F12);
      EXPECT_NE(PanelWindow, before) << c.name;
      EXPECT_EQ(PanelSettings.Borderless, borderless) << c.name;
      EXPECT_EQ(HasCaption(), !borderless) << c.name;
      EXPECT_EQ(PanelRect(), RectOf({40, 50, 300, 200})) << c.name << ", borderless " << borderless;
      EXPECT_TRUE(SetSizeMode) << c.name << ": the mode stays";
      EXPECT_FALSE(KeyState[VK_F12]) << c.name;
      EXPECT_EQ(Settings(), resized) << c.name << ": nothing written";
    }

    Press(VK_F12);
    DestroyPanelWindow();
    ReadSettings();
    EXPECT_EQ(PanelSettings.Borderless, c.startsBorderless) << c.name << ": a restart takes the file's choice";
  }
}

// Idle steps with the real placement keys and frames; script(pass) runs at
// the end of every idle pass. Ends a runaway loop after kPassLimit passes.
struct KeyLoop {
  static constexpr int kPassLimit = 2000;
  int passes = 0;
  std::function<void(int pass)> script = [](int) {};

  IdleSteps Steps() {
    return IdleSteps{
        [](const std::string& title) { ServiceAdjustKeys(title); },
        [] { return RenderPanelSim(); },
        [this] {
          SwapBuffers(PanelDC);
          if (++passes > kPassLimit) PostQuitMessage(99);
          script(passes);
        },
    };
  }
};

void PostKeys(std::initializer_list<std::pair<UINT, WPARAM>> keys) {
  for (const auto& [message, key] : keys) PostMessageA(PanelWindow, message, key, message == WM_KEYUP ? 0xC0000001 : 1);
}

TEST_F(AdjustKeysTest, PressesQueuedBehindEachOtherInTheLoopEachMakeTheirStep) {
  Start(BorderlessSettings({100, 50, 300, 400}));
  SetPositionMode = false;
  SetSizeMode = false;
  KeyLoop loop;
  bool downSent = false;
  // Each key-down arrives with its key-up already behind it, as when keys
  // are pressed while a frame is drawn or a window rebuilt. (Posted messages
  // die with their window, so Down goes to the window that Right made.)
  loop.script = [&](int pass) {
    if (pass == 1) {
      PostKeys({{WM_KEYDOWN, VK_F11}, {WM_KEYUP, VK_F11}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYUP, VK_RIGHT}});
    } else if (PanelSettings.WindowX == 101 && !downSent) {
      PostKeys({{WM_KEYDOWN, VK_DOWN}, {WM_KEYUP, VK_DOWN}});
      downSent = true;
    } else if (pass == 20) {
      PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
    }
  };
  EXPECT_EQ(RunPanelWith(loop.Steps()), 0);
  EXPECT_TRUE(SetPositionMode);
  EXPECT_EQ(Settings(), BorderlessSettings({101, 51, 300, 400}));
}

TEST_F(AdjustKeysTest, SizeStepsToZeroAndBelowAreStoredAndThePanelGoesOn) {
  Start(BorderlessSettings({100, 50, 2, 2}));
  SetPositionMode = false;
  SetSizeMode = false;
  KeyLoop loop;
  std::vector<std::string> windows;
  // F9, then Up and Left four times each, one key-down per pass; each new
  // window is drawn into before the next step.
  loop.script = [&](int pass) {
    if (pass > 1) windows.push_back(PanelRect());
    if (pass == 1) PostKeys({{WM_KEYDOWN, VK_F9}, {WM_KEYUP, VK_F9}});
    if (pass >= 2 && pass <= 5) PostKeys({{WM_KEYDOWN, VK_UP}});
    if (pass >= 6 && pass <= 9) PostKeys({{WM_KEYDOWN, VK_LEFT}});
    if (pass == 10) PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(RunPanelWith(loop.Steps()), 0) << "ended by the close, not by a lost window";
  EXPECT_LE(loop.passes, 11);
  EXPECT_EQ(Settings(), BorderlessSettings({100, 50, -2, -2}));
  ASSERT_EQ(windows.size(), 9u);
  for (const std::string& window : windows) EXPECT_NE(window, "no window") << "a window at every size";
}

}  // namespace
}  // namespace panel
