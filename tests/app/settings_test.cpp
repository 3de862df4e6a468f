// The settings file: what a start-up reads from it and what moves, resizes
// and arrow steps write into it.
#include <gtest/gtest.h>

#include <string>

#include "app/settings.h"
#include "runtime/exceptions.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace panel {
namespace {

using test::TempFolder;

struct StartupCase {
  const char* name;
  const char* file;  // null: no settings file
  bool useLan;
  const char* server;
  const char* port;
  bool borderless;
};

TEST(ReadSettings, DecidesModeServerAndBorder) {
  // Values are trimmed, then compared exactly with a capital Y. UseLan also needs a server and a
  // port, but both are read even when it ends up false. For the border, a missing key means
  // bordered, while a key with anything but Y, even an empty value, means borderless.
  const StartupCase cases[] = {
      {"no file", nullptr, false, "", "", false},
      {"network", "[LAN]\r\nUSELAN=  Y \r\nZANTOSERVER= 10.0.0.2 \r\nZANTOPORT= 8000\r\n", true, "10.0.0.2", "8000",
       false},
      {"lower-case y", "[LAN]\r\nUSELAN=y\r\nZANTOSERVER=host\r\nZANTOPORT=8000\r\n", false, "host", "8000", false},
      {"empty port", "[LAN]\r\nUSELAN= Y \r\nZANTOSERVER=cockpit\r\nZANTOPORT=\r\n", false, "cockpit", "", false},
      {"no server", "[LAN]\r\nUSELAN=Y\r\nZANTOPORT=8000\r\n", false, "", "8000", false},
      {"border Y", "[WINBORDER]\r\nACTIVE= Y\r\n", false, "", "", false},
      {"border N", "[WINBORDER]\r\nACTIVE=N\r\n", false, "", "", true},
      {"border y", "[WINBORDER]\r\nACTIVE=y\r\n", false, "", "", true},
      {"border YES", "[WINBORDER]\r\nACTIVE=YES\r\n", false, "", "", true},
      {"border empty", "[WINBORDER]\r\nACTIVE=\r\n", false, "", "", true},
  };
  for (const StartupCase& c : cases) {
    // A new folder for each case keeps the file of the previous one out of reach.
    TempFolder folder;
    if (c.file) folder.Write("ZANTO.INI", c.file);
    // PanelSettings and UseLan outlive a case, so every read has to overwrite them. The "no
    // server" row, for example, must yield an empty address although the row before it left
    // "cockpit".
    ReadSettings();
    EXPECT_EQ(UseLan, c.useLan) << c.name;
    EXPECT_EQ(PanelSettings.ServerAddress, c.server) << c.name;
    EXPECT_EQ(PanelSettings.ServerPort, c.port) << c.name;
    EXPECT_EQ(PanelSettings.Borderless, c.borderless) << c.name;
  }
}

TEST(ReadSettings, GeometryFromFileOrDefaults) {
  TempFolder folder;
  // With no file at all, reading succeeds and gives the defaults.
  ReadSettings();
  EXPECT_EQ(PanelSettings.WindowX, 0);
  EXPECT_EQ(PanelSettings.WindowY, 0);
  EXPECT_EQ(PanelSettings.WindowWidth, 400);
  EXPECT_EQ(PanelSettings.WindowHeight, 400);
  EXPECT_EQ(SettingsFile, (folder.Path() / "ZANTO.INI").string());

  // Blanks around a number and a leading plus sign are accepted: " -20 " reads as -20 and "+15" as
  // 15.
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX= -20 \r\nY=+15\r\n[WINSIZE]\r\nWIDTH=640\r\nHEIGHT=480\r\n");
  ReadSettings();
  EXPECT_EQ(PanelSettings.WindowX, -20);
  EXPECT_EQ(PanelSettings.WindowY, 15);
  EXPECT_EQ(PanelSettings.WindowWidth, 640);
  EXPECT_EQ(PanelSettings.WindowHeight, 480);
}

TEST(ReadSettings, GeometryThatIsNoIntegerRaisesConversionError) {
  // A key that is present but empty is an error, unlike a missing key, which takes its default.
  // Blanks inside a number are refused too, and 2147483648 is one more than a 32-bit signed
  // integer can hold.
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"X=12a", "'12a' is not a valid integer value"},
      {"X=", "'' is not a valid integer value"},
      {"Y=1 2", "'1 2' is not a valid integer value"},
      {"Y=2147483648", "'2147483648' is not a valid integer value"},
      {"X=+", "'+' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    folder.Write("ZANTO.INI", std::string("[WINDOW]\r\n") + c.line + "\r\n");
    try {
      ReadSettings();
      ADD_FAILURE() << c.line << ": no error raised";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.line;
      EXPECT_STREQ(e.KindName(), "EConvertError");
    }
  }
}

TEST(WindowGeometryMath, ClientPositionAndSizeToStoredValues) {
  // Window messages carry coordinates in 16 bits, so -10 arrives as 65526. The frame is subtracted
  // from both, the caption from y only, and a result below 0 or above 32768 becomes 0. Thus 32772
  // - 4 = 32768 is kept, while 32773 - 4 = 32769 gives 0.
  const struct {
    std::uint16_t left, top;
    int frame, caption;
    std::int32_t x, y;
  } moves[] = {
      {2, 30, 4, 19, 0, 7},          // x clamped from -2
      {65526, 65526, 0, 0, 0, 0},    // just left of / above the screen origin
      {32772, 100, 4, 19, 32768, 77},  // 32768 itself passes
      {32773, 100, 4, 19, 0, 77},
      {104, 123, 4, 19, 100, 100},
  };
  for (const auto& m : moves) {
    WindowPoint p = WindowPositionForClient(m.left, m.top, m.frame, m.caption);
    EXPECT_EQ(p.x, m.x) << "client " << m.left << "," << m.top;
    EXPECT_EQ(p.y, m.y) << "client " << m.left << "," << m.top;
  }
  // The size gains one frame each way and the caption in height: 392 + 4 = 396 and 369 + 4 + 19 =
  // 392.
  WindowPoint size = WindowSizeForClient(392, 369, 4, 19);
  EXPECT_EQ(size.x, 396);
  EXPECT_EQ(size.y, 392);
}

TEST(StoreWindowGeometry, WritesIntoMissingFileAndSectionAndReadsBack) {
  TempFolder folder;
  ReadSettings();
  const int f = GetSystemMetrics(SM_CXFRAME);
  const int c = GetSystemMetrics(SM_CYCAPTION);
  // The system's metrics are added to the wanted result, so storing takes them off again and
  // yields 300 and 200 whatever the host's frame and caption are.
  StoreWindowPosition(static_cast<std::uint16_t>(300 + f), static_cast<std::uint16_t>(200 + f + c));
  StoreWindowSize(392, 369);
  EXPECT_EQ(PanelSettings.WindowX, 300);
  EXPECT_EQ(PanelSettings.WindowY, 200);
  EXPECT_EQ(PanelSettings.WindowWidth, 392 + f);
  EXPECT_EQ(PanelSettings.WindowHeight, 369 + f + c);
  EXPECT_EQ(ReadSettingText("WINDOW", "X", ""), "300");
  EXPECT_EQ(ReadSettingText("WINSIZE", "HEIGHT", ""), std::to_string(369 + f + c));
}

TEST(StepWindowSetting, StepsFromTheFileNotFromMemory) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=100\r\nY=0\r\n");
  ReadSettings();
  PanelSettings.WindowX = 5;  // memory is not where a step starts
  EXPECT_EQ(StepWindowSetting("WINDOW", "X", "0", +1), 101);
  EXPECT_EQ(ReadSettingText("WINDOW", "X", ""), "101");
  // A step may go below zero; the limit that turns negative positions of a moved window into 0
  // does not apply here.
  EXPECT_EQ(StepWindowSetting("WINDOW", "Y", "0", -1), -1);
  EXPECT_EQ(ReadSettingText("WINDOW", "Y", ""), "-1");
  EXPECT_EQ(StepWindowSetting("WINSIZE", "HEIGHT", "400", -1), 399) << "absent key steps from its default";
  EXPECT_EQ(ReadSettingText("WINSIZE", "HEIGHT", ""), "399");
}

TEST(StepWindowSetting, StopsAtTheLimitsOfItsRange) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=2147483647\r\nY=-2147483648\r\n[WINSIZE]\r\nWIDTH=2147483646\r\n");
  ReadSettings();
  // The rows build on each other, because each step starts from what the one before wrote. X stays
  // at the maximum and then goes down by one; WIDTH reaches the maximum and stays there. The
  // smallest value is written as a difference because 2147483648 does not fit an int before the
  // minus sign is applied.
  const struct {
    const char* section;
    const char* key;
    std::int32_t delta;
    std::int32_t expected;
  } cases[] = {
      {"WINDOW", "X", +1, 2147483647},
      {"WINDOW", "X", -1, 2147483646},
      {"WINDOW", "Y", -1, -2147483647 - 1},
      {"WINDOW", "Y", +1, -2147483647},
      {"WINSIZE", "WIDTH", +1, 2147483647},
      {"WINSIZE", "WIDTH", +1, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StepWindowSetting(c.section, c.key, "0", c.delta), c.expected) << c.key << " " << c.delta;
    // The file has to hold the limited value as well, since the next step starts from it.
    EXPECT_EQ(ReadSettingText(c.section, c.key, ""), std::to_string(c.expected)) << c.key << " " << c.delta;
  }
}

}  // namespace
}  // namespace panel
