#include "app/settings.h"

#include <algorithm>
#include <array>
#include <limits>

#include "runtime/exceptions.h"
#include "runtime/text.h"
#include "win32_api.h"

namespace panel {

PanelSettingsRecord PanelSettings;
std::string SettingsFile;

namespace {

// Windows gives no more than this per value.
constexpr DWORD kValueBufferSize = 2048;

std::int32_t ReadSettingInt(const char* section, const char* key, const char* defaultValue) {
  return StrToInt(ReadSettingText(section, key, defaultValue));
}

void WriteSettingInt(const char* section, const char* key, std::int32_t value) {
  const std::string text = std::to_string(value);
  if (!WritePrivateProfileStringA(section, key, text.c_str(), SettingsFile.c_str())) {
    throw EIniFileException("Unable to write to " + SettingsFile);
  }
}

std::string CurrentDirectory() {
  std::array<char, MAX_PATH + 1> small{};
  DWORD needed = GetCurrentDirectoryA(static_cast<DWORD>(small.size()), small.data());
  if (needed < small.size()) return std::string(small.data(), needed);
  std::string large(needed, '\0');
  DWORD length = GetCurrentDirectoryA(needed, large.data());
  large.resize(length);
  return large;
}

}  // namespace

std::string ReadSettingText(const char* section, const char* key, const char* defaultValue) {
  std::array<char, kValueBufferSize> buffer{};
  DWORD length = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(),
                                          static_cast<DWORD>(buffer.size()), SettingsFile.c_str());
  return Trim(std::string_view(buffer.data(), length));
}

void ReadSettings() {
  PanelSettings.ServerAddress.clear();
  PanelSettings.ServerPort.clear();
  PanelSettings.WindowX = 0;
  PanelSettings.WindowY = 0;
  UseLan = false;

  SettingsFile = CurrentDirectory() + PANEL_PATH_SEPARATOR + kSettingsFileName;

  if (ReadSettingText("LAN", "USELAN", "") == "Y") UseLan = true;

  const std::string server = ReadSettingText("LAN", "ZANTOSERVER", "");
  if (server.empty()) UseLan = false;
  else PanelSettings.ServerAddress = server;

  const std::string port = ReadSettingText("LAN", "ZANTOPORT", "");
  if (port.empty()) UseLan = false;
  else PanelSettings.ServerPort = port;

  ReadWindowGeometry();

  PanelSettings.Borderless = ReadSettingText("WINBORDER", "ACTIVE", "Y") != "Y";
}

void ReadWindowGeometry() {
  PanelSettings.WindowX = ReadSettingInt("WINDOW", "X", "0");
  PanelSettings.WindowY = ReadSettingInt("WINDOW", "Y", "0");
  ReadWindowSize();
}

void ReadWindowSize() {
  PanelSettings.WindowWidth = ReadSettingInt("WINSIZE", "WIDTH", "400");
  PanelSettings.WindowHeight = ReadSettingInt("WINSIZE", "HEIGHT", "400");
}

WindowPoint WindowPositionForClient(std::uint16_t clientLeft, std::uint16_t clientTop, int frame,
                                    int caption) {
  auto clamp = [](std::int32_t v) { return (v < 0 || v > 32768) ? 0 : v; };
  return {clamp(std::int32_t{clientLeft} - frame), clamp(std::int32_t{clientTop} - frame - caption)};
}

WindowPoint WindowSizeForClient(std::uint16_t clientWidth, std::uint16_t clientHeight, int frame,
                                int caption) {
  return {std::int32_t{clientWidth} + frame, std::int32_t{clientHeight} + frame + caption};
}

void StoreWindowPosition(std::uint16_t clientLeft, std::uint16_t clientTop) {
  const WindowPoint p = WindowPositionForClient(clientLeft, clientTop, GetSystemMetrics(SM_CXFRAME),
                                                GetSystemMetrics(SM_CYCAPTION));
  WriteSettingInt("WINDOW", "X", p.x);
  WriteSettingInt("WINDOW", "Y", p.y);
  ReadWindowGeometry();
}

void StoreWindowSize(std::uint16_t clientWidth, std::uint16_t clientHeight) {
  const WindowPoint s = WindowSizeForClient(clientWidth, clientHeight, GetSystemMetrics(SM_CXFRAME),
                                            GetSystemMetrics(SM_CYCAPTION));
  WriteSettingInt("WINSIZE", "WIDTH", s.x);
  WriteSettingInt("WINSIZE", "HEIGHT", s.y);
  ReadWindowGeometry();
}

std::int32_t StepWindowSetting(const char* section, const char* key, const char* defaultValue,
                               std::int32_t delta) {
  // A step from a stored limit stays there instead of overflowing.
  const std::int64_t sum = std::int64_t{ReadSettingInt(section, key, defaultValue)} + delta;
  const auto value = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  WriteSettingInt(section, key, value);
  return value;
}

}  // namespace panel
