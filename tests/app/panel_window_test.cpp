// The panel window: its title and styles, what a creation leaves behind, the
// icon errors, and the window procedure driven by messages posted to the real
// window.
// Window suites: PanelWindowTest
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/panel_icon.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "app/window_procedure.h"
#include "app/window_styles.h"
#include "render/viewport.h"
#include "runtime/exceptions.h"
#include "tests/app/panel_fixture.h"
#include "win32_api.h"

namespace panel {
namespace {

using test::HandleAll;
using test::HandleUntil;
using test::kBorderedSettings;
using test::kBorderlessSettings;
using test::PanelFixture;

struct Viewport {
  GLint x, y, width, height;
};

Viewport CurrentViewport() {
  GLint v[4] = {};
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

// GL keeps matrices in single precision.
constexpr double kMatrixTolerance = 1e-6;

// Aspect ratio of the current perspective projection (its x and y scales).
double ProjectionAspect() {
  GLdouble m[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  return m[5] / m[0];
}

TEST(PanelTitle, FollowsTheMode) {
  EXPECT_STREQ(PanelTitleFor(false), "KELPA Engine Panel v1.0 - Freeware         [FSUIPC]");
  EXPECT_STREQ(PanelTitleFor(true), "KELPA Engine Panel v1.0 - Freeware         [LAN]");
}

TEST(WindowStyles, FollowTheBorderChoice) {
  const WindowStyles bordered = WindowStylesFor(false);
  EXPECT_EQ(bordered.extended, DWORD{WS_EX_APPWINDOW | WS_EX_WINDOWEDGE});
  EXPECT_EQ(bordered.style, DWORD{WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN});
  const WindowStyles borderless = WindowStylesFor(true);
  EXPECT_EQ(borderless.extended, DWORD{WS_EX_APPWINDOW});
  EXPECT_EQ(borderless.style, DWORD{WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN});
}

using PanelWindowTest = PanelFixture;

TEST_F(PanelWindowTest, CreationLeavesTheWindowShownWithContextAndFixedState) {
  const struct {
    const char* settings;
    bool borderless;
  } cases[] = {{kBorderedSettings, false}, {kBorderlessSettings, true}};
  for (const auto& c : cases) {
    Start(c.settings);
    ASSERT_TRUE(Open()) << c.settings;
    EXPECT_TRUE(IsWindow(PanelWindow));
    EXPECT_NE(PanelDC, nullptr);
    EXPECT_NE(PanelRC, nullptr);
    EXPECT_TRUE(PanelActive);

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[3], 0.5f);
    GLdouble clearDepth = 0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 1.0);
    GLint shade = 0, depthFunc = 0, hint = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(shade, GL_SMOOTH);
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    EXPECT_EQ(hint, GL_NICEST);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Borderless: the stored outer size; bordered: the client area from WM_SIZE.
    const int frame = c.borderless ? 0 : GetSystemMetrics(SM_CXFRAME);
    const int caption = c.borderless ? 0 : GetSystemMetrics(SM_CYCAPTION);
    const Viewport v = CurrentViewport();
    EXPECT_EQ(v.width, 320 - 2 * frame) << c.settings;
    EXPECT_EQ(v.height, 240 - 2 * frame - caption) << c.settings;
    EXPECT_NEAR(ProjectionAspect(), double(v.width) / v.height, kMatrixTolerance);

    // As the main loop goes on after the first creation.
    Recreating = false;
    HandleAll();
    EXPECT_EQ(Settings(), c.settings) << "the first window's notifications are not stored";
    Recreating = true;
    DestroyPanelWindow();
  }
}

TEST_F(PanelWindowTest, DestroyReleasesEverythingAndMayRunAgain) {
  Start();
  ASSERT_TRUE(Open());
  const HWND window = PanelWindow;
  DestroyPanelWindow();
  EXPECT_EQ(PanelWindow, nullptr);
  EXPECT_EQ(PanelDC, nullptr);
  EXPECT_EQ(PanelRC, nullptr);
  EXPECT_FALSE(IsWindow(window));

  WNDCLASSA probe{};
  probe.lpfnWndProc = DefWindowProcA;
  probe.hInstance = GetModuleHandleA(nullptr);
  probe.lpszClassName = "OPENGL";
  EXPECT_NE(RegisterClassA(&probe), 0) << "the class is gone";
  UnregisterClassA("OPENGL", GetModuleHandleA(nullptr));

  DestroyPanelWindow();  // nothing left: no message, no effect
  ASSERT_TRUE(Open()) << "a second creation registers the class again";
}

TEST_F(PanelWindowTest, IconThatCannotBeLoadedRaisesBeforeAnythingIsMade) {
  Start();
  const std::string path = std::filesystem::absolute("plane2.ico").string();
  std::filesystem::remove("plane2.ico");
  try {
    Open();
    ADD_FAILURE() << "no error for a missing icon";
  } catch (const EFOpenError& e) {
    const std::string start = "Cannot open file \"" + path + "\". ";
    EXPECT_EQ(e.Message().substr(0, start.size()), start);
    EXPECT_GT(e.Message().size(), start.size()) << "the system's reason follows";
  }
  EXPECT_EQ(PanelWindow, nullptr);

  Folder().Write("plane2.ico", "BM not an icon");
  EXPECT_THROW(Open(), EInvalidGraphic);
  EXPECT_EQ(PanelWindow, nullptr);
}

TEST_F(PanelWindowTest, KeysFollowKeyDownAndKeyUp) {
  Start();
  ASSERT_TRUE(Open());
  Recreating = false;
  for (WPARAM key : {WPARAM{VK_ESCAPE}, WPARAM{VK_F12}, WPARAM{VK_LEFT}, WPARAM{'A'}, WPARAM{255}}) {
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_KEYDOWN, key, 1));
    ASSERT_EQ(HandleUntil(WM_KEYDOWN).wParam, key);
    EXPECT_EQ(KeyState[key].Bits(), -1) << "key " << key << ": true with all bits set";
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_KEYUP, key, 1));
    ASSERT_EQ(HandleUntil(WM_KEYUP).wParam, key);
    EXPECT_EQ(KeyState[key].Bits(), 0) << "key " << key;
  }
  KeyState[VK_F11] = true;
  for (WPARAM outside : {WPARAM{256}, WPARAM{300}}) {
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_KEYUP, outside, 1));
    ASSERT_EQ(HandleUntil(WM_KEYUP).wParam, outside);
  }
  EXPECT_TRUE(KeyState[VK_F11]) << "codes beyond 255 change nothing";
}

TEST_F(PanelWindowTest, ActivationFollowsTheMinimisedFlag) {
  Start();
  ASSERT_TRUE(Open());
  const struct {
    WPARAM wParam;
    bool active;
  } steps[] = {
      {MAKEWPARAM(WA_INACTIVE, 1), false},  // minimised
      {MAKEWPARAM(WA_ACTIVE, 1), false},    // activated while still minimised
      {MAKEWPARAM(WA_INACTIVE, 0), true},   // another program in front
      {MAKEWPARAM(WA_INACTIVE, 1), false},
      {MAKEWPARAM(WA_ACTIVE, 0), true},     // restored
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_ACTIVATE, step.wParam, 0));
    // Checked right after this message, before any other can change it.
    MSG handled{};
    while ((handled = HandleUntil(WM_ACTIVATE)).message == WM_ACTIVATE && handled.wParam != step.wParam) {
    }
    ASSERT_EQ(handled.wParam, step.wParam);
    EXPECT_EQ(bool(PanelActive), step.active) << "wParam " << std::hex << step.wParam;
  }
}

TEST_F(PanelWindowTest, CloseAsksTheLoopToEndAndKeepsTheWindow) {
  Start();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(PostMessageA(PanelWindow, WM_CLOSE, 0, 0));
  const MSG quit = HandleUntil(WM_QUIT);
  EXPECT_EQ(quit.message, UINT{WM_QUIT});
  EXPECT_EQ(quit.wParam, 0u);
  EXPECT_TRUE(IsWindow(PanelWindow)) << "destroyed only after the loop";
}

TEST_F(PanelWindowTest, ScreenSaverAndMonitorPowerRequestsAreSwallowed) {
  const struct {
    const char* name;
    WPARAM command;
    bool closes;
  } cases[] = {
      {"SC_SCREENSAVE", SC_SCREENSAVE, false},
      {"SC_MONITORPOWER", SC_MONITORPOWER, false},
      {"SC_CLOSE (default processing)", SC_CLOSE, true},
  };
  for (const auto& c : cases) {
    Start();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_SYSCOMMAND, c.command, 0));
    ASSERT_EQ(HandleUntil(WM_SYSCOMMAND).wParam, c.command);
    const bool closed = HandleUntil(WM_QUIT, std::chrono::milliseconds(300)).message == WM_QUIT;
    EXPECT_EQ(closed, c.closes) << c.name;
    DestroyPanelWindow();
  }
}

TEST_F(PanelWindowTest, MovesAndResizesAreStoredOnlyOutsideCreationAndMinimising) {
  const struct {
    bool recreating;
    bool minimised;
    bool stored;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const auto& c : cases) {
    Start();
    ASSERT_TRUE(Open());
    Recreating = c.recreating;
    if (c.minimised) ShowWindow(PanelWindow, SW_MINIMIZE);
    const std::string before = Settings();
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_MOVE, 0, MAKELPARAM(200, 150)));
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)));
    ASSERT_EQ(HandleUntil(WM_SIZE).lParam, MAKELPARAM(300, 200));

    const std::string label = std::string("recreating ") + (c.recreating ? "yes" : "no") + ", minimised " +
                              (c.minimised ? "yes" : "no");
    if (c.stored) {
      const int frame = GetSystemMetrics(SM_CXFRAME);
      const int caption = GetSystemMetrics(SM_CYCAPTION);
      EXPECT_EQ(PanelSettings.WindowX, 200 - frame) << label;
      EXPECT_EQ(PanelSettings.WindowY, 150 - frame - caption) << label;
      EXPECT_EQ(PanelSettings.WindowWidth, 300 + frame) << label;
      EXPECT_EQ(PanelSettings.WindowHeight, 200 + frame + caption) << label;
      EXPECT_EQ(ReadSettingText("WINDOW", "X", ""), std::to_string(200 - frame)) << label;
    } else {
      EXPECT_EQ(Settings(), before) << label;
    }
    Recreating = true;
    DestroyPanelWindow();
  }
}

TEST_F(PanelWindowTest, SizeNotificationSetsTheViewportUnlessAnExtentIsZero) {
  Start();
  ASSERT_TRUE(Open());
  ASSERT_TRUE(PostMessageA(PanelWindow, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 150)));
  ASSERT_EQ(HandleUntil(WM_SIZE).lParam, MAKELPARAM(300, 150));
  Viewport v = CurrentViewport();
  EXPECT_EQ(v.width, 300);
  EXPECT_EQ(v.height, 150);
  EXPECT_NEAR(ProjectionAspect(), 2.0, kMatrixTolerance);

  for (LPARAM empty : {MAKELPARAM(0, 100), MAKELPARAM(300, 0), MAKELPARAM(0, 0)}) {
    ASSERT_TRUE(PostMessageA(PanelWindow, WM_SIZE, SIZE_MINIMIZED, empty));
    ASSERT_EQ(HandleUntil(WM_SIZE).lParam, empty);
    v = CurrentViewport();
    EXPECT_EQ(v.width, 300) << std::hex << empty;
    EXPECT_EQ(v.height, 150) << std::hex << empty;
    EXPECT_NEAR(ProjectionAspect(), 2.0, kMatrixTolerance) << "projection kept";
  }
}

TEST_F(PanelWindowTest, ViewportOfHeightZeroUsesOne) {
  Start();
  ASSERT_TRUE(Open());
  glMatrixMode(GL_PROJECTION);
  ResizeViewport(300, 0);
  const Viewport v = CurrentViewport();
  EXPECT_EQ(v.width, 300);
  EXPECT_EQ(v.height, 1);
  EXPECT_NEAR(ProjectionAspect(), 300.0, 300.0 * kMatrixTolerance);
  GLdouble m[16] = {};
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[5], 1.0 / std::tan(std::numbers::pi / 8), kMatrixTolerance) << "45 degrees vertical field of view";
  EXPECT_NEAR(m[10], -(100.0 + 0.1) / (100.0 - 0.1), kMatrixTolerance) << "near 0.1, far 100";
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << "model-view identity at " << i;
}

TEST_F(PanelWindowTest, RecreatingSizedBuildsANewWindowAndStoresNothing) {
  Start(kBorderlessSettings);
  ASSERT_TRUE(Open());
  Recreating = false;
  const HWND first = PanelWindow;
  RecreateWindowSized(200, 100, PanelTitleFor(false));
  EXPECT_FALSE(Recreating);
  EXPECT_TRUE(IsWindow(PanelWindow));
  EXPECT_NE(PanelWindow, first);
  EXPECT_FALSE(IsWindow(first));
  const Viewport v = CurrentViewport();
  EXPECT_EQ(v.width, 200);
  EXPECT_EQ(v.height, 100);
  HandleAll();
  EXPECT_EQ(Settings(), kBorderlessSettings);
}

}  // namespace
}  // namespace panel
