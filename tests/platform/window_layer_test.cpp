// Window-system semantics the panel relies on: window classes, when the
// window procedure runs, the message queue, pixel formats and GL contexts,
// icons. The same tests run against our layer natively and against Wine's
// user32/opengl32 in the Windows build, both on a display (Xvfb).
// Window suites: LayerTest LayerIcons
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/icon_file.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using panel::test::TempFolder;

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Seen> seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  seen.push_back({message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<Seen> SeenOf(UINT message) {
  std::vector<Seen> out;
  std::copy_if(seen.begin(), seen.end(), std::back_inserter(out),
               [message](const Seen& s) { return s.message == message; });
  return out;
}

// Registers a class for one test and removes it (and its windows) afterwards.
class LayerTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "LayerTestClass";

  void SetUp() override {
    seen.clear();
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
  }

  void TearDown() override {
    for (HWND window : windows_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassA(kClass, Instance());
    Drain();
  }

  static HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

  HWND Create(DWORD style, int x, int y, int width, int height) {
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, kClass, "layer test", style, x, y, width, height, nullptr,
                                  nullptr, Instance(), nullptr);
    windows_.push_back(window);
    return window;
  }

  // Takes every queued message (dispatching it) and returns those of the
  // thread or of window that are in wanted, in order. Bounded in time.
  static std::vector<MSG> Drain(HWND window = nullptr, std::vector<UINT> wanted = {}) {
    std::vector<MSG> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    MSG message;
    while (std::chrono::steady_clock::now() < until && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if ((message.hwnd == window || message.hwnd == nullptr) &&
          std::find(wanted.begin(), wanted.end(), message.message) != wanted.end()) {
        out.push_back(message);
      }
      if (message.message != WM_QUIT) DispatchMessageA(&message);
    }
    return out;
  }

 private:
  std::vector<HWND> windows_;
};

TEST_F(LayerTest, ClassNamesCompareWithoutRegardToCase) {
  WNDCLASSA again{};
  again.lpfnWndProc = RecordingProc;
  again.hInstance = Instance();
  again.lpszClassName = "LAYERTESTCLASS";
  EXPECT_EQ(RegisterClassA(&again), 0) << "the same name in other case is the same class";

  HWND window = CreateWindowExA(0, "layertestclass", "", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, Instance(),
                                nullptr);
  ASSERT_NE(window, nullptr) << "created by a name in other case";
  EXPECT_FALSE(UnregisterClassA("LayerTestCLASS", Instance())) << "a window of the class still exists";
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("LAYERtestclass", Instance()));
  EXPECT_FALSE(UnregisterClassA(kClass, Instance())) << "already unregistered";
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, Instance(), nullptr),
            nullptr)
      << "no window of an unregistered class";
}

TEST_F(LayerTest, PopupIsToldItsSizeAndPlaceWhileBeingCreated) {
  HWND window = Create(WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 30, 40, 200, 100);
  ASSERT_NE(window, nullptr);
  const auto sizes = SeenOf(WM_SIZE);
  const auto moves = SeenOf(WM_MOVE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(sizes[0].lParam), 200);
  EXPECT_EQ(HIWORD(sizes[0].lParam), 100);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(LOWORD(moves[0].lParam), 30);
  EXPECT_EQ(HIWORD(moves[0].lParam), 40);

  seen.clear();
  ShowWindow(window, SW_SHOW);
  const auto activations = SeenOf(WM_ACTIVATE);
  ASSERT_FALSE(activations.empty()) << "showing activates, inside ShowWindow";
  EXPECT_NE(LOWORD(activations.back().wParam), WA_INACTIVE);
  EXPECT_EQ(HIWORD(activations.back().wParam), 0);

  seen.clear();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(SeenOf(WM_DESTROY).size(), 1u) << "inside DestroyWindow";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window)) << "a destroyed window is unknown";
}

TEST_F(LayerTest, OverlappedWindowIsToldItsClientSizeWhenFirstShown) {
  HWND window = Create(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 50, 60, 300, 200);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SeenOf(WM_SIZE).empty()) << "not while being created";

  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  ShowWindow(window, SW_SHOW);
  const auto sizes = SeenOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty()) << "inside the first ShowWindow";
  EXPECT_EQ(LOWORD(sizes.back().lParam), 300 - 2 * frame) << "outer width less the frames";
  EXPECT_EQ(HIWORD(sizes.back().lParam), 200 - 2 * frame - caption) << "outer height less frames and caption";
  const auto moves = SeenOf(WM_MOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(LOWORD(moves.back().lParam), 50 + frame);
  EXPECT_EQ(HIWORD(moves.back().lParam), 60 + frame + caption);
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

TEST_F(LayerTest, WindowRectIsTheOuterRectangleAndTheStyleTellsTheBorder) {
  const struct {
    const char* name;
    DWORD style;
    int x, y, width, height;
  } cases[] = {
      {"popup", WS_POPUP | WS_CLIPSIBLINGS, 30, 40, 200, 100},
      {"popup left of and above the screen", WS_POPUP, -5, -7, 64, 48},
      {"overlapped, with its decorations", WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, 50, 60, 300, 200},
  };
  for (const auto& c : cases) {
    HWND window = Create(c.style, c.x, c.y, c.width, c.height);
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_EQ(StyleOf(window) & DWORD{WS_VISIBLE}, 0u) << c.name << ": hidden until shown";
    ShowWindow(window, SW_SHOW);
    Drain();
    const DWORD style = StyleOf(window);
    EXPECT_NE(style & DWORD{WS_VISIBLE}, 0u) << c.name;
    EXPECT_EQ(style & DWORD{WS_CAPTION}, c.style & DWORD{WS_CAPTION}) << c.name;
    EXPECT_EQ(style & DWORD{WS_POPUP}, c.style & DWORD{WS_POPUP}) << c.name;
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r)) << c.name;
    EXPECT_EQ(r.left, c.x) << c.name;
    EXPECT_EQ(r.top, c.y) << c.name;
    EXPECT_EQ(r.right, c.x + c.width) << c.name;
    EXPECT_EQ(r.bottom, c.y + c.height) << c.name;
    DestroyWindow(window);
    EXPECT_FALSE(GetWindowRect(window, &r)) << c.name << ": a destroyed window";
  }
}

TEST_F(LayerTest, MinimisingAndRestoringAreReportedAtOnce) {
  HWND window = Create(WS_POPUP, 10, 10, 200, 150);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  seen.clear();
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window));
  auto sizes = SeenOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty()) << "inside ShowWindow";
  EXPECT_EQ(sizes.back().wParam, WPARAM{SIZE_MINIMIZED});
  EXPECT_EQ(sizes.back().lParam, 0) << "a minimised window has no client area";

  seen.clear();
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(window));
  sizes = SeenOf(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, WPARAM{SIZE_RESTORED});
  EXPECT_EQ(LOWORD(sizes.back().lParam), 200);
  EXPECT_EQ(HIWORD(sizes.back().lParam), 150);
}

TEST_F(LayerTest, PostedMessagesComeBackInOrderAndDieWithTheirWindow) {
  HWND window = Create(WS_POPUP, 0, 0, 64, 64);
  ASSERT_NE(window, nullptr);
  Drain();
  for (UINT i = 1; i <= 3; ++i) ASSERT_TRUE(PostMessageA(window, WM_USER + i, i * 10, -static_cast<LPARAM>(i)));
  PostQuitMessage(7);
  const auto got = Drain(window, {WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_QUIT});
  ASSERT_EQ(got.size(), 4u);
  for (UINT i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].message, WM_USER + 1 + i);
    EXPECT_EQ(got[i].hwnd, window);
    EXPECT_EQ(got[i].wParam, (i + 1) * 10);
    EXPECT_EQ(got[i].lParam, -static_cast<LPARAM>(i + 1));
  }
  EXPECT_EQ(got[3].wParam, 7u) << "WM_QUIT carries the exit code";
  EXPECT_EQ(got[3].hwnd, nullptr);
  EXPECT_EQ(SeenOf(WM_USER + 2).size(), 1u) << "dispatched to the window procedure";

  ASSERT_TRUE(PostMessageA(window, WM_USER + 9, 0, 0));
  DestroyWindow(window);
  EXPECT_TRUE(Drain(window, {WM_USER + 9}).empty()) << "posted to a window since destroyed";
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
}

TEST_F(LayerTest, DefaultProcessingOfCloseDestroysTheWindow) {
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
  } cases[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};
  for (const auto& c : cases) {
    HWND window = Create(WS_POPUP, 0, 0, 64, 64);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, c.message, c.wParam, 0));
    Drain();
    EXPECT_FALSE(IsWindow(window)) << c.name;
  }
}

TEST_F(LayerTest, OwnDeviceContextTakesAGlContext) {
  HWND window = Create(WS_POPUP, 0, 0, 64, 64);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDC(window), dc) << "a class with its own DC gives the same one";

  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = 32;
  request.cDepthBits = 32;
  EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the pixel format is set";
  const int format = ChoosePixelFormat(dc, &request);
  ASSERT_GT(format, 0);
  ASSERT_TRUE(SetPixelFormat(dc, format, &request));

  HGLRC context = wglCreateContext(dc);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(dc, context));
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_TRUE(doubleBuffered);
  EXPECT_GE(depthBits, 24);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(SwapBuffers(dc));

  EXPECT_TRUE(wglMakeCurrent(dc, nullptr));
  EXPECT_TRUE(wglDeleteContext(context));
  EXPECT_FALSE(wglDeleteContext(context)) << "already deleted";
  EXPECT_EQ(ReleaseDC(window, dc), 1);
}

TEST(LayerIcons, LoadFromIcoFileOnly) {
  TempFolder folder;
  folder.Write("good.ico", panel::test::SmallIconFile());
  folder.Write("bad.ico", "not an icon at all");
  const std::string good = folder.File("good.ico").string();
  HICON icon = static_cast<HICON>(LoadImageA(nullptr, good.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(DestroyIcon(icon));

  for (const char* name : {"bad.ico", "missing.ico"}) {
    const std::string path = folder.File(name).string();
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr) << name;
  }
}

}  // namespace
