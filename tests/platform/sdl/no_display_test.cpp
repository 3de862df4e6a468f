// The line a user reads when no X display can be had names the cause that
// applies: an unreachable X server, a Wayland desktop without XWayland, or no
// display at all; every one of them says that Wayland needs XWayland.
#include <gtest/gtest.h>

#include <string>

#include "no_display.h"

namespace {

TEST(NoDisplayText, NamesTheCauseThatApplies) {
  const struct {
    const char* display;
    const char* waylandDisplay;
    const char* cause;
    const char* notSaid;
  } cases[] = {
      {nullptr, nullptr, "DISPLAY is not set", "Wayland desktop runs"},
      {"", "", "DISPLAY is not set", "Wayland desktop runs"},
      {nullptr, "wayland-0", "Wayland desktop runs without XWayland (DISPLAY is not set)", "cannot be reached"},
      {"", "wayland-1", "Wayland desktop runs without XWayland", "cannot be reached"},
      {":7", nullptr, "DISPLAY=:7 cannot be reached", "DISPLAY is not set"},
      {":0", "wayland-0", "DISPLAY=:0 cannot be reached", "DISPLAY is not set"},
  };
  for (const auto& c : cases) {
    const std::string text = NoDisplayText(c.display, c.waylandDisplay);
    const std::string given = std::string("DISPLAY=") + (c.display ? c.display : "(unset)") +
                              " WAYLAND_DISPLAY=" + (c.waylandDisplay ? c.waylandDisplay : "(unset)");
    EXPECT_EQ(text.rfind("engine-panel: no X display", 0), 0u) << given << "\nactual: " << text;
    EXPECT_NE(text.find(c.cause), std::string::npos) << given << "\nexpected to contain: " << c.cause
                                                     << "\nactual: " << text;
    EXPECT_EQ(text.find(c.notSaid), std::string::npos) << given << "\nexpected not to contain: " << c.notSaid
                                                       << "\nactual: " << text;
    EXPECT_NE(text.find("XWayland"), std::string::npos) << given << "\nactual: " << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << given << "\none line expected, actual: " << text;
  }
}

}  // namespace
