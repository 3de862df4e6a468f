// A panel as the program body leaves it before its first window: a temporary
// current folder with the settings file and the icon, the settings read, the
// shell's flags as at start, Recreating true. Whatever window a test leaves
// is taken down afterwards, and no message outlives a test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace panel::test {

// Bordered, at 40, 50, 320 x 240.
inline constexpr const char* kBorderedSettings =
    "[WINDOW]\r\nX=40\r\nY=50\r\n[WINSIZE]\r\nWIDTH=320\r\nHEIGHT=240\r\n";
// The same place and size without border.
inline constexpr const char* kBorderlessSettings =
    "[WINDOW]\r\nX=40\r\nY=50\r\n[WINSIZE]\r\nWIDTH=320\r\nHEIGHT=240\r\n[WINBORDER]\r\nACTIVE=N\r\n";

class PanelFixture : public ::testing::Test {
 protected:
  void TearDown() override;

  // Writes the settings file and the icon, reads the settings, resets the flags.
  void Start(const std::string& settings = kBorderedSettings);
  // The first creation, as the main loop makes it.
  bool Open();

  std::string Settings() const { return folder_->Read("ZANTO.INI"); }
  TempFolder& Folder() { return *folder_; }

 private:
  std::unique_ptr<TempFolder> folder_;
};

// Retrieves and dispatches queued messages until one with this message
// number (for any window or the thread) has been handled; WM_QUIT is only
// retrieved. Returns it, or a WM_NULL message when none came within limit.
MSG HandleUntil(UINT message, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Retrieves and dispatches everything queued (WM_QUIT only retrieved).
void HandleAll();

}  // namespace panel::test
