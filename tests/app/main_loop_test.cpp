// The main loop on a real window: what ends it, when frames are drawn and
// buffers swapped, and how it lives through re-creations.
// Window suites: MainLoopTest
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "runtime/exceptions.h"
#include "tests/app/panel_fixture.h"
#include "win32_api.h"

namespace panel {
namespace {

using test::PanelFixture;

// Idle steps that count and run a script. Idle passes are numbered from 1:
// beforeFrame runs where the placement keys would, afterPass at the end of a
// pass that swapped. A runaway loop is ended after kPassLimit passes.
struct Script {
  static constexpr int kPassLimit = 2000;

  int passes = 0;
  int frames = 0;
  int presents = 0;
  std::function<void(int pass)> beforeFrame = [](int) {};
  std::function<void(int pass)> afterPass = [](int) {};
  std::function<bool(int pass)> frameResult = [](int) { return true; };

  IdleSteps Steps() {
    return IdleSteps{
        [this](const std::string&) {
          if (++passes > kPassLimit) PostQuitMessage(99);
          beforeFrame(passes);
        },
        [this] {
          ++frames;
          return frameResult(passes);
        },
        [this] {
          ++presents;
          SwapBuffers(PanelDC);
          afterPass(passes);
        },
    };
  }
};

class MainLoopTest : public PanelFixture {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(MainLoopTest, CloseEndsTheLoopAndTheWindowGoesAfterIt) {
  Script script;
  script.afterPass = [](int pass) {
    if (pass == 3) PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(RunPanelWith(script.Steps()), 0) << "wParam of WM_QUIT";
  EXPECT_EQ(script.passes, 3);
  EXPECT_EQ(script.frames, 3);
  EXPECT_EQ(script.presents, 3);
  EXPECT_EQ(PanelWindow, nullptr);
  EXPECT_EQ(PanelRC, nullptr);
}

TEST_F(MainLoopTest, EscapeEndsTheLoopAfterOneMoreFrame) {
  Script script;
  script.afterPass = [](int pass) {
    if (pass == 2) PostMessageA(PanelWindow, WM_KEYDOWN, VK_ESCAPE, 1);
  };
  RunPanelWith(script.Steps());
  EXPECT_EQ(script.passes, 3) << "the pass that sees Escape is the last";
  EXPECT_EQ(script.frames, 3) << "and it still draws";
  EXPECT_EQ(script.presents, 3);
  EXPECT_TRUE(KeyState[VK_ESCAPE]) << "the flag is left set";
  EXPECT_EQ(PanelWindow, nullptr);
}

TEST_F(MainLoopTest, NoFrameWhileMinimisedButBuffersAreStillSwapped) {
  const std::string before = Settings();
  std::string whileMinimised;
  Script script;
  script.afterPass = [&](int pass) {
    if (pass == 2) {
      ShowWindow(PanelWindow, SW_MINIMIZE);
      PostMessageA(PanelWindow, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    } else if (pass == 4) {
      whileMinimised = Settings();
      ShowWindow(PanelWindow, SW_RESTORE);
      PostMessageA(PanelWindow, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    } else if (pass == 6) {
      PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
    }
  };
  RunPanelWith(script.Steps());
  EXPECT_EQ(script.passes, 6);
  EXPECT_EQ(script.frames, 4) << "passes 1, 2, 5 and 6";
  EXPECT_EQ(script.presents, 6);
  EXPECT_EQ(whileMinimised, before) << "the minimised window's place and size are not stored";
}

TEST_F(MainLoopTest, FrameThatFailsEndsTheLoopWithoutSwapping) {
  Script script;
  script.frameResult = [](int pass) { return pass != 3; };
  RunPanelWith(script.Steps());
  EXPECT_EQ(script.frames, 3);
  EXPECT_EQ(script.presents, 2);
  EXPECT_EQ(PanelWindow, nullptr);
}

TEST_F(MainLoopTest, BurstOfMessagesIsHandledBeforeTheNextFrame) {
  const WPARAM keys[] = {'A', 'B', 'C', 'D', 'E'};
  for (WPARAM key : keys) KeyState[key] = true;
  Script script;
  int handledByPass2 = 0;
  script.afterPass = [&](int pass) {
    if (pass == 1) {
      for (WPARAM key : keys) PostMessageA(PanelWindow, WM_KEYUP, key, 0xC0000001);
    } else if (pass == 2) {
      PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
    }
  };
  script.beforeFrame = [&](int pass) {
    if (pass != 2) return;
    for (WPARAM key : keys) handledByPass2 += KeyState[key] ? 0 : 1;
  };
  RunPanelWith(script.Steps());
  EXPECT_EQ(handledByPass2, 5);
  EXPECT_EQ(script.frames, 2) << "no frame between the messages";
}

TEST_F(MainLoopTest, EveryKeyDownIsSeenByAnIdlePassBeforeTheNextMessage) {
  Script script;
  std::vector<std::string> downByPass;
  script.afterPass = [](int pass) {
    if (pass != 1) return;
    // Queued behind each other: a key-up right after its key-down, and a
    // second key-down before the first key-up.
    const std::pair<UINT, WPARAM> keys[] = {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'},
                                            {WM_KEYDOWN, 'C'}, {WM_KEYUP, 'B'},  {WM_KEYUP, 'C'}};
    for (const auto& [message, key] : keys) PostMessageA(PanelWindow, message, key, 1);
    PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
  };
  script.beforeFrame = [&](int) {
    std::string down;
    for (char key : {'A', 'B', 'C'}) {
      if (KeyState[static_cast<unsigned char>(key)]) down += key;
    }
    downByPass.push_back(down);
  };
  RunPanelWith(script.Steps());
  EXPECT_EQ(downByPass, (std::vector<std::string>{"", "A", "B", "BC"}));
  EXPECT_EQ(script.frames, 4) << "a frame in each of these passes";
}

TEST_F(MainLoopTest, LoopEndsWhenNoWindowIsLeft) {
  Script script;
  // What a re-creation that failed leaves behind: everything released.
  script.beforeFrame = [](int pass) {
    if (pass == 2) DestroyPanelWindow();
  };
  RunPanelWith(script.Steps());
  EXPECT_EQ(script.passes, 2);
  EXPECT_EQ(script.frames, 1) << "nothing drawn without a window";
  EXPECT_EQ(script.presents, 1);
}

TEST_F(MainLoopTest, RecreationInsideTheLoopKeepsItRunningAndStoresNothing) {
  Script script;
  HWND first = nullptr;
  HWND second = nullptr;
  std::string title;
  script.beforeFrame = [&](int pass) {
    if (pass == 2) {
      first = PanelWindow;
      PanelSettings.WindowX += 5;
      RecreateWindowAt(PanelTitleFor(false));
      second = PanelWindow;
    }
  };
  script.afterPass = [&](int pass) {
    if (pass == 4) PostMessageA(PanelWindow, WM_CLOSE, 0, 0);
  };
  const std::string before = Settings();
  EXPECT_EQ(RunPanelWith(script.Steps()), 0);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(script.frames, 4);
  EXPECT_EQ(Settings(), before) << "the new window's notifications are not stored";
}

TEST_F(MainLoopTest, ErrorWhileStoringAMoveEndsTheRun) {
  Script script;
  script.afterPass = [&](int pass) {
    if (pass != 1) return;
    // The next geometry read after the store finds no integer.
    Folder().Write("ZANTO.INI", "[WINSIZE]\r\nWIDTH=wide\r\n");
    PostMessageA(PanelWindow, WM_MOVE, 0, MAKELPARAM(100, 100));
  };
  try {
    RunPanelWith(script.Steps());
    ADD_FAILURE() << "the error did not reach the caller";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'wide' is not a valid integer value");
  }
  EXPECT_LE(script.passes, 2) << "raised no later than the pass after the message";
}

}  // namespace
}  // namespace panel
