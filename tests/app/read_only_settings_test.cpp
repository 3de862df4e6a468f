// A settings file the user made read-only. Wine running as root writes
// read-only files, so this runs on our own layer only.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "runtime/exceptions.h"
#include "tests/support/temp_folder.h"

namespace panel {
namespace {

using test::TempFolder;

TEST(StoreWindowGeometry, ReadOnlyFileRaisesWriteErrorAndStaysUnchanged) {
  TempFolder folder;
  const std::string content = "[WINDOW]\r\nX=10\r\nY=20\r\n";
  folder.Write("ZANTO.INI", content);
  ReadSettings();
  std::filesystem::permissions(folder.File("ZANTO.INI"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
  try {
    StoreWindowPosition(500, 500);
    ADD_FAILURE() << "no error raised";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + SettingsFile);
    EXPECT_STREQ(e.KindName(), "EIniFileException");
  }
  EXPECT_EQ(folder.Read("ZANTO.INI"), content);
}

}  // namespace
}  // namespace panel
