// The settings file "ZANTO.INI" in the current directory: data source, window
// place, size and border. Read once at start-up; the geometry keys are written
// back on every stored move or resize and every arrow-key step, and read back
// after each write. The program keeps no copy of the file beyond these fields.
//
// Errors (not caught anywhere; they end the program through the error report):
//  - a geometry value that is not a signed 32-bit decimal integer after
//    trimming raises EConvertError "'<value>' is not a valid integer value";
//  - a write the file system refuses raises EIniFileException
//    "Unable to write to <path>", and the file is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "data/data_mode.h"

namespace panel {

inline constexpr const char* kSettingsFileName = "ZANTO.INI";

struct PanelSettingsRecord {
  std::string ServerAddress;  // LAN/ZANTOSERVER, trimmed
  std::string ServerPort;     // LAN/ZANTOPORT, trimmed
  std::int32_t WindowX = 0;   // outer left edge, screen pixels
  std::int32_t WindowY = 0;   // outer top edge, screen pixels
  std::int32_t WindowWidth = 400;   // outer width, pixels
  std::int32_t WindowHeight = 400;  // outer height, pixels
  bool Borderless = false;    // toggled in memory by F12, never written
};

extern PanelSettingsRecord PanelSettings;
// Full path of the settings file, chosen once by ReadSettings.
extern std::string SettingsFile;

void ReadSettings();
// X, Y, WIDTH and HEIGHT from the file into the settings record.
void ReadWindowGeometry();
// Only WIDTH and HEIGHT (as the border toggle needs them); writes nothing.
void ReadWindowSize();

// Arguments are the words of a WM_MOVE / WM_SIZE lParam (client area).
void StoreWindowPosition(std::uint16_t clientLeft, std::uint16_t clientTop);
void StoreWindowSize(std::uint16_t clientWidth, std::uint16_t clientHeight);

// One arrow-key step: reads section/key (with its default) from the file,
// adds delta, writes the sum back and returns it. The sum stops at the
// limits of a signed 32-bit integer; no other bound is applied.
std::int32_t StepWindowSetting(const char* section, const char* key, const char* defaultValue,
                               std::int32_t delta);

// Reads one key, trimmed; defaultValue when the key or file is absent.
std::string ReadSettingText(const char* section, const char* key, const char* defaultValue);

struct WindowPoint {
  std::int32_t x;
  std::int32_t y;
};

// Outer window position for a client-area position, given the frame width
// (SM_CXFRAME, used for both axes) and the caption height (SM_CYCAPTION).
// Each coordinate outside 0..32768 becomes 0.
WindowPoint WindowPositionForClient(std::uint16_t clientLeft, std::uint16_t clientTop,
                                    int frame, int caption);

// Outer size stored for a client size: one frame width added to the width,
// one frame width and the caption to the height. No bound.
WindowPoint WindowSizeForClient(std::uint16_t clientWidth, std::uint16_t clientHeight,
                                int frame, int caption);

}  // namespace panel
