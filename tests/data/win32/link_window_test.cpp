// The Windows link client against server windows of the test's own that
// misbehave: one that takes the exchange and hangs, one that refuses every
// block, one that goes away and comes back; and the fallback window class.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "data/link_ipc_win32.h"
#include "data/sim_link.h"
#include "data/data_mode.h"
#include "data/sim_offsets.h"
#include "tests/support/environment.h"
#include "engine_sim/serve/serve_mapping_win32.h"
#include "engine_sim/serve/sim_values.h"

namespace panel {
namespace {

using namespace std::chrono_literals;

constexpr double kTorque1 = 0.75;
constexpr double kUnwritten = -1.0;
// How long a hung server holds the exchange before the test lets it go.
constexpr DWORD kLongestHangMs = 10000;

// HangThenScribble: hangs, and when let go writes over the area the
// message named, as a server whose answer comes after the client gave up.
enum class Answer { Serve, Refuse, Hang, HangThenScribble };

// A link server window of a given class on a thread of its own, answering
// as told; it serves with engine-sim's own code.
class FakeServer {
 public:
  explicit FakeServer(std::string windowClass)
      : class_(std::move(windowClass)), release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    std::promise<HWND> made;
    auto window = made.get_future();
    thread_ = std::thread([this, &made] { Run(made); });
    window_ = window.get();
  }
  ~FakeServer() {
    Release();
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  bool Running() const { return window_ != nullptr; }
  void AnswerWith(Answer answer) { answer_ = answer; }
  int Exchanges() const { return exchanges_; }
  // Lets a hung answer return; the messages queued behind it follow.
  void Release() { SetEvent(release_.Get()); }

 private:
  void Run(std::promise<HWND>& made) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = class_.c_str();
    RegisterClassExA(&windowClass);
    message_ = RegisterWindowMessageA(kLinkMessageName);
    const HWND window = CreateWindowExA(0, class_.c_str(), "fake link server", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                        nullptr, nullptr, instance, this);
    made.set_value(window);
    // Without a window nothing would ever end the loop, and the destructor's join would wait for ever.
    MSG msg;
    while (window != nullptr && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnregisterClassA(class_.c_str(), instance);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FakeServer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == self->message_) return self->Respond(wParam, lParam);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
  }

  LRESULT Respond(WPARAM atom, LPARAM offset) {
    ++exchanges_;
    switch (answer_.load()) {
      case Answer::Serve:
        // As the older modules: the client's reads must come in the 32-bit form.
        return engine_sim::ServeMappedBlock(static_cast<ATOM>(atom), offset, values_, ReadForms::Only32) ? 1 : 0;
      case Answer::Refuse:
        return 0;
      case Answer::Hang:
        WaitForSingleObject(release_.Get(), kLongestHangMs);
        return 0;
      case Answer::HangThenScribble:
        WaitForSingleObject(release_.Get(), kLongestHangMs);
        Scribble(static_cast<ATOM>(atom));
        answer_ = Answer::Serve;
        return 0;
    }
    return 0;
  }

  // Fills the area that atom names, when it still exists, with bytes no block holds.
  static void Scribble(ATOM atom) {
    char name[256] = {};
    if (GlobalGetAtomNameA(atom, name, sizeof name) == 0) return;
    const KernelHandle mapping{OpenFileMappingA(FILE_MAP_WRITE, FALSE, name)};
    if (!mapping) return;
    const MappedView view{MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0)};
    if (view) std::memset(view.Get(), 0x5A, 256);
  }

  std::string class_;
  KernelHandle release_;
  engine_sim::SimValues values_{EngineReadings{.Torque1 = kTorque1}};
  std::atomic<Answer> answer_{Answer::Serve};
  std::atomic<int> exchanges_{0};
  UINT message_ = 0;
  HWND window_ = nullptr;
  std::thread thread_;
};

std::string UniqueClassName() {
  static std::atomic<unsigned> counter{0};
  return "engine-panel-fake-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

class WindowLink : public testing::Test {
 protected:
  void SetUp() override {
    LinkClose();
    UseLan = false;
    test::SetEnvironment(kLinkEndpointVariable, class_);
  }
  void TearDown() override {
    LinkClose();
    test::SetEnvironment(kLinkEndpointVariable, "");
  }

  // One exchange of one read of Torque1; the result code and the value
  // (kUnwritten when the destination was not written).
  std::pair<LinkResult, double> ReadTorque1() {
    double torque = kUnwritten;
    LinkResult result = LinkResult::Ok;
    EXPECT_TRUE(LinkRead(kEngineFields[0].offset, kEngineValueSize, &torque, result));
    LinkProcess(result);
    return {result, torque};
  }

  const std::string class_ = UniqueClassName();
};

TEST_F(WindowLink, HungServerCostsOneFrameOneTryThenThePanelGoesOn) {
  FakeServer server(class_);
  ASSERT_TRUE(server.Running());
  OpenSimLink();
  ASSERT_EQ(ReadTorque1(), std::make_pair(LinkResult::Ok, kTorque1));

  server.AnswerWith(Answer::Hang);
  const auto start = std::chrono::steady_clock::now();
  const auto [result, torque] = ReadTorque1();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result, LinkResult::Timeout);
  EXPECT_EQ(torque, kUnwritten) << "a timed-out exchange writes no destination";
  // One try of 2 s, not nine of them.
  EXPECT_GE(took, 1500ms);
  EXPECT_LT(took, 6s);

  const auto frameStart = std::chrono::steady_clock::now();
  const EngineReadings frame = FetchReadingsSim();
  EXPECT_LT(std::chrono::steady_clock::now() - frameStart, 6s);
  EXPECT_EQ(frame.Torque1, 0.0) << "a frame against a hung server shows zeros";

  server.AnswerWith(Answer::Serve);
  server.Release();
  EXPECT_EQ(FetchReadingsSim().Torque1, kTorque1) << "a server that answers again is shown again";
}

TEST_F(WindowLink, ALateAnswerCannotLandInTheNextRequest) {
  FakeServer server(class_);
  ASSERT_TRUE(server.Running());
  OpenSimLink();
  ASSERT_EQ(ReadTorque1(), std::make_pair(LinkResult::Ok, kTorque1));

  server.AnswerWith(Answer::HangThenScribble);
  ASSERT_EQ(ReadTorque1().first, LinkResult::Timeout);
  // The late answer comes while the next request waits behind it.
  std::thread late([&server] {
    std::this_thread::sleep_for(300ms);
    server.Release();
  });
  const auto next = ReadTorque1();
  late.join();
  EXPECT_EQ(next, std::make_pair(LinkResult::Ok, kTorque1)) << "result " << static_cast<int>(next.first);
}

TEST_F(WindowLink, RefusedBlockIsADataErrorAndWritesNothing) {
  FakeServer server(class_);
  ASSERT_TRUE(server.Running());
  OpenSimLink();
  server.AnswerWith(Answer::Refuse);
  const int before = server.Exchanges();
  EXPECT_EQ(ReadTorque1(), std::make_pair(LinkResult::Data, kUnwritten));
  EXPECT_EQ(server.Exchanges() - before, 1) << "a refusal is final: no further tries";
}

TEST_F(WindowLink, GoneServerFailsAtOnceAndARestartedOneIsFoundWithoutANewOpen) {
  {
    FakeServer first(class_);
    ASSERT_TRUE(first.Running());
    OpenSimLink();
    ASSERT_EQ(ReadTorque1(), std::make_pair(LinkResult::Ok, kTorque1));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadTorque1(), std::make_pair(LinkResult::SendMsg, kUnwritten));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "no waiting while there is no server";

  FakeServer second(class_);
  ASSERT_TRUE(second.Running());
  EXPECT_EQ(ReadTorque1(), std::make_pair(LinkResult::Ok, kTorque1));
  EXPECT_EQ(second.Exchanges(), 1) << "picked up by the exchange, not by a handshake";
}

// In normal use a network client's window stands in for a missing server
// window; a test's own link name must never meet it.
TEST_F(WindowLink, FallbackWindowOnlyWithoutAnOverride) {
  const struct {
    bool override;
    LinkResult opened;
  } cases[] = {{false, LinkResult::Ok}, {true, LinkResult::NoFs}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.override ? "with an override" : "without an override");
    test::SetEnvironment(kLinkEndpointVariable, c.override ? class_ : "");
    FakeServer fallback(kLinkFallbackServerClass);
    ASSERT_TRUE(fallback.Running());
    LinkResult result = LinkResult::Running;
    LinkOpen(0, result);
    EXPECT_EQ(result, c.opened);
    EXPECT_EQ(fallback.Exchanges() > 0, c.opened == LinkResult::Ok);
    LinkClose();
  }
}

}  // namespace
}  // namespace panel
