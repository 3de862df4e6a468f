// How our layer turns SDL's events into window messages: what Windows would
// send for the same keys and window changes. Events are pushed into SDL's
// queue for a hidden window, so the X server adds nothing of its own.
// Window suites: WindowEvents
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <deque>
#include <string>
#include <vector>

#include "layer_state.h"
#include "retired_windows.h"
#include "win32_api.h"

namespace {

LRESULT CALLBACK QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = QuietProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "EventsTest";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window_ = CreateWindowExA(0, "EventsTest", "", WS_POPUP, 100, 100, 200, 150, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    sdlId_ = FindWindow(window_)->sdlId;
    Messages();
  }

  void TearDown() override {
    DestroyWindow(window_);
    UnregisterClassA("EventsTest", GetModuleHandleA(nullptr));
  }

  // A key event as SDL sends it for an X key event, which comes first;
  // fromX false: one of SDL's own making, with no X event before it.
  void PushKey(SDL_Keycode symbol, SDL_Scancode scancode, bool down, Uint8 repeat = 0, Uint16 mod = KMOD_NONE,
               bool fromX = true) {
    if (fromX) PushXEvent(down ? KeyPress : KeyRelease);
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = sdlId_;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = symbol;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  void PushWindowEvent(Uint8 kind, int data1 = 0, int data2 = 0, Uint32 id = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id != 0 ? id : sdlId_;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // An X event as SDL passes it on (the message lives as long as the test).
  void PushXEvent(int type) {
    SDL_SysWMmsg& message = xEvents_.emplace_back();
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    message.msg.x11.event.type = type;
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &message;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }

  // The queued messages of the window, taken without dispatching.
  std::vector<MSG> Messages() const {
    std::vector<MSG> out;
    MSG message;
    for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
      if (message.hwnd == window_) out.push_back(message);
    }
    return out;
  }

  HWND window_ = nullptr;
  Uint32 sdlId_ = 0;
  std::deque<SDL_SysWMmsg> xEvents_;
};

TEST_F(WindowEvents, KeysArriveWithVirtualKeyCodes) {
  const struct {
    SDL_Keycode symbol;
    SDL_Scancode scancode;
    WPARAM virtualKey;
    Uint16 mod = KMOD_NONE;
  } keys[] = {
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDLK_F1, SDL_SCANCODE_F1, VK_F1},
      {SDLK_F9, SDL_SCANCODE_F9, VK_F9},             {SDLK_F11, SDL_SCANCODE_F11, VK_F11},
      {SDLK_F12, SDL_SCANCODE_F12, VK_F12},          {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT},
      {SDLK_UP, SDL_SCANCODE_UP, VK_UP},             {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VK_RIGHT},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, VK_DOWN},       {SDLK_a, SDL_SCANCODE_A, 'A'},
      {SDLK_z, SDL_SCANCODE_Z, 'Z'},                 {SDLK_a, SDL_SCANCODE_Q, 'A'},  // layout gives the letter
      {SDLK_0, SDL_SCANCODE_0, '0'},                 {SDLK_9, SDL_SCANCODE_9, '9'},
      // The keypad: arrows and the rest with NumLock off, digits with it on.
      {SDLK_KP_4, SDL_SCANCODE_KP_4, VK_LEFT},       {SDLK_KP_8, SDL_SCANCODE_KP_8, VK_UP},
      {SDLK_KP_6, SDL_SCANCODE_KP_6, VK_RIGHT},      {SDLK_KP_2, SDL_SCANCODE_KP_2, VK_DOWN},
      {SDLK_KP_7, SDL_SCANCODE_KP_7, VK_HOME},       {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VK_DELETE},
      {SDLK_KP_4, SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, KMOD_NUM},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, KMOD_NUM},
  };
  for (const auto& key : keys) {
    const std::string name = std::string(SDL_GetScancodeName(key.scancode)) + (key.mod ? " with NumLock" : "");
    PushKey(key.symbol, key.scancode, true, 0, key.mod);
    PushKey(key.symbol, key.scancode, false, 0, key.mod);
    const auto got = Messages();
    ASSERT_EQ(got.size(), 2u) << name;
    EXPECT_EQ(got[0].message, UINT{WM_KEYDOWN}) << name;
    EXPECT_EQ(got[0].wParam, key.virtualKey) << name;
    EXPECT_EQ(got[1].message, UINT{WM_KEYUP}) << name;
    EXPECT_EQ(got[1].wParam, key.virtualKey) << name;
  }
  PushKey(SDLK_F13, SDL_SCANCODE_F13, true);
  EXPECT_TRUE(Messages().empty()) << "a key without a code";
}

TEST_F(WindowEvents, RepeatsNotYetTakenFoldIntoOneMessage) {
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  for (int i = 0; i < 3; ++i) PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);
  auto got = Messages();
  ASSERT_EQ(got.size(), 2u) << "the press, then its repeats in one message";
  EXPECT_EQ(got[0].lParam & 0xFFFF, 1) << "the press";
  EXPECT_EQ(got[0].lParam & (LPARAM{1} << 30), 0) << "first press: key was up before";
  EXPECT_EQ(got[1].message, UINT{WM_KEYDOWN});
  EXPECT_EQ(got[1].lParam & 0xFFFF, 3) << "repeat count";
  EXPECT_NE(got[1].lParam & (LPARAM{1} << 30), 0) << "repeat: key was down before";

  // Once taken, a repeat is a message of its own; another key in between
  // ends the folding.
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);
  PushKey(SDLK_UP, SDL_SCANCODE_UP, true);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);
  got = Messages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].wParam, WPARAM{VK_RIGHT});
  EXPECT_EQ(got[0].lParam & 0xFFFF, 1);
  EXPECT_EQ(got[1].wParam, WPARAM{VK_UP});
  EXPECT_EQ(got[2].wParam, WPARAM{VK_RIGHT});
  EXPECT_EQ(got[2].lParam & 0xFFFF, 1);

  // A window event between two repeats does not stop them folding.
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false);
  got = Messages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, UINT{WM_KEYDOWN});
  EXPECT_EQ(got[0].lParam & 0xFFFF, 2);
  EXPECT_EQ(got[1].message, UINT{WM_ACTIVATE});
  EXPECT_EQ(got[2].message, UINT{WM_KEYUP});
}

TEST_F(WindowEvents, KeyEventsOfSdlsOwnMakingAreDropped) {
  // Right held while the focus moves: SDL releases it and presses it again,
  // with no X key event before either; the next real X key-down is a
  // repeat, though SDL, reset, does not say so.
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  ASSERT_EQ(Messages().size(), 1u);
  PushXEvent(FocusOut);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false, 0, KMOD_NONE, false);
  PushXEvent(FocusIn);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 0, KMOD_NONE, false);
  // A key the server still has down, pressed anew by SDL a while later.
  PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true, 0, KMOD_NONE, false);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  const auto got = Messages();
  ASSERT_EQ(got.size(), 1u) << "only the real key-down";
  EXPECT_EQ(got[0].message, UINT{WM_KEYDOWN});
  EXPECT_EQ(got[0].wParam, WPARAM{VK_RIGHT});
  EXPECT_NE(got[0].lParam & (LPARAM{1} << 30), 0) << "a repeat: the key was down before";

  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false);
  EXPECT_EQ(Messages().size(), 1u) << "the real release";
}

TEST_F(WindowEvents, SystemKeys) {
  PushKey(SDLK_F10, SDL_SCANCODE_F10, true);
  PushKey(SDLK_x, SDL_SCANCODE_X, true, 0, KMOD_LALT);
  PushKey(SDLK_x, SDL_SCANCODE_X, false, 0, KMOD_LALT);
  const auto got = Messages();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, UINT{WM_SYSKEYDOWN}) << "F10";
  EXPECT_EQ(got[1].message, UINT{WM_SYSKEYDOWN}) << "Alt+X";
  EXPECT_EQ(got[2].message, UINT{WM_SYSKEYUP}) << "Alt+X";
}

TEST_F(WindowEvents, WindowChangesArriveOnlyWhenTheyChangeSomething) {
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, 100, 100);  // where the window already is
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, -10, 30);
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, -10, 30);
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 200, 150);  // its size already
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 240);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  const auto got = Messages();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, UINT{WM_MOVE});
  EXPECT_EQ(LOWORD(got[0].lParam), 65526) << "negative as a 16-bit word";
  EXPECT_EQ(HIWORD(got[0].lParam), 30);
  EXPECT_EQ(got[1].message, UINT{WM_SIZE});
  EXPECT_EQ(got[1].lParam, MAKELPARAM(320, 240));
  EXPECT_EQ(got[2].message, UINT{WM_ACTIVATE});
  EXPECT_EQ(got[2].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_EQ(got[3].message, UINT{WM_ACTIVATE});
  EXPECT_EQ(got[3].wParam, MAKEWPARAM(WA_INACTIVE, 0)) << "in the background, not minimised";
  EXPECT_EQ(got[4].message, UINT{WM_CLOSE});
}

TEST_F(WindowEvents, MinimisingDeactivatesWithTheMinimisedFlag) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  auto got = Messages();
  EXPECT_TRUE(IsIconic(window_));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, UINT{WM_SIZE});
  EXPECT_EQ(got[0].wParam, WPARAM{SIZE_MINIMIZED});
  EXPECT_EQ(got[1].message, UINT{WM_ACTIVATE});
  EXPECT_EQ(got[1].wParam, MAKEWPARAM(WA_INACTIVE, 1));

  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  got = Messages();
  EXPECT_FALSE(IsIconic(window_));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wParam, MAKEWPARAM(WA_ACTIVE, 0));
  EXPECT_EQ(got[1].message, UINT{WM_SIZE});
  EXPECT_EQ(got[1].lParam, MAKELPARAM(200, 150));
}

TEST_F(WindowEvents, KeysLeftByADestroyedFocusWindowGoToTheNextOne) {
  // As when a window is rebuilt while a key is held: some key-downs arrive
  // before the old window goes, some while the new one is being made.
  HWND old = CreateWindowExA(0, "EventsTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(old, nullptr);
  ShowWindow(old, SW_SHOW);
  SetFocus(old);
  Messages();
  const Uint32 oldId = FindWindow(old)->sdlId;
  sdlId_ = oldId;
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
  ASSERT_TRUE(PostMessageA(old, WM_USER, 0, 0));
  DestroyWindow(old);
  EXPECT_TRUE(IsRetired(oldId)) << "the focus window's SDL window stays until the next fetch";
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true, 1);

  HWND next = CreateWindowExA(0, "EventsTest", "", WS_POPUP, 1, 0, 50, 50, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(next, nullptr);
  ShowWindow(next, SW_SHOW);
  SetFocus(next);
  std::vector<MSG> got;
  MSG message;
  for (int i = 0; i < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) got.push_back(message);
  EXPECT_FALSE(IsRetired(oldId)) << "gone once its keys are queued";
  std::vector<MSG> keys;
  for (const MSG& m : got) {
    EXPECT_NE(m.message, UINT{WM_USER}) << "posted messages die with their window";
    if (m.message == WM_KEYDOWN) keys.push_back(m);
  }
  ASSERT_EQ(keys.size(), 2u) << "the key-down before the destruction and the one after";
  for (const MSG& key : keys) {
    EXPECT_EQ(key.hwnd, next);
    EXPECT_EQ(key.wParam, WPARAM{VK_RIGHT});
  }
  DestroyWindow(next);
}

TEST_F(WindowEvents, EventsOfDestroyedWindowsAreDropped) {
  HWND other = CreateWindowExA(0, "EventsTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  const Uint32 otherId = FindWindow(other)->sdlId;
  DestroyWindow(other);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE, 0, 0, otherId);
  MSG message;
  int left = 0;
  while (left < 1000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ++left;
  EXPECT_EQ(left, 0) << "nothing for a window that is gone";
}

}  // namespace
