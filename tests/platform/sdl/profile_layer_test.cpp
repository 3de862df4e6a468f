// What our private-profile layer keeps beyond Windows' own behaviour: the
// rest of the file byte for byte, LF files, and a write that never leaves a
// half-written file behind, and the read-only attribute honoured even for the
// superuser (Wine running as root writes read-only files, so these run here only).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using panel::test::TempFolder;

TEST(ProfileLayer, KeepsLfLineEndingsSpacingAndOddLines) {
  TempFolder folder;
  const std::string before =
      "# hand-written\n[lan]\nuselan = Y\n\n[WINDOW]\n  X = 12   \njunk line\n[WINSIZE]\nWIDTH=400";
  folder.Write("ZANTO.INI", before);
  const std::string path = folder.File("ZANTO.INI").string();
  ASSERT_TRUE(WritePrivateProfileStringA("WINDOW", "X", "13", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("WINDOW", "Y", "2", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("WINSIZE", "HEIGHT", "392", path.c_str()));
  EXPECT_EQ(folder.Read("ZANTO.INI"),
            "# hand-written\n[lan]\nuselan = Y\n\n[WINDOW]\n  X = 13\njunk line\nY=2\n[WINSIZE]\nWIDTH=400\n"
            "HEIGHT=392\n");
}

TEST(ProfileLayer, NewFileUsesCrLfAndKeepsNoTemporaryFiles) {
  TempFolder folder;
  const std::string path = folder.File("ZANTO.INI").string();
  ASSERT_TRUE(WritePrivateProfileStringA("WINDOW", "X", "0", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("WINDOW", "Y", "7", path.c_str()));
  EXPECT_EQ(folder.Read("ZANTO.INI"), "[WINDOW]\r\nX=0\r\nY=7\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "only the settings file is left in the folder";
}

TEST(ProfileLayer, ReadOnlyFileIsRefusedAndLeftAlone) {
  TempFolder folder;
  const std::string before = "[WINDOW]\r\nX=1\r\n";
  folder.Write("ZANTO.INI", before);
  chmod(folder.File("ZANTO.INI").c_str(), 0444);
  const std::string path = folder.File("ZANTO.INI").string();
  EXPECT_FALSE(WritePrivateProfileStringA("WINDOW", "X", "5", path.c_str()));
  EXPECT_EQ(folder.Read("ZANTO.INI"), before);
  EXPECT_TRUE(WritePrivateProfileStringA("WINDOW", "X", "1", path.c_str())) << "the value it holds: no write";
  EXPECT_EQ(folder.Read("ZANTO.INI"), before);
}

TEST(ProfileLayer, ReadOnlyFolderRefusesNewFile) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("locked"));
  chmod(folder.File("locked").c_str(), 0555);
  const std::string path = (folder.File("locked") / "ZANTO.INI").string();
  EXPECT_FALSE(WritePrivateProfileStringA("WINDOW", "X", "1", path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ProfileLayer, KeepsFileModeAcrossTheReplacement) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=1\r\n");
  chmod(folder.File("ZANTO.INI").c_str(), 0600);
  const std::string path = folder.File("ZANTO.INI").string();
  ASSERT_TRUE(WritePrivateProfileStringA("WINDOW", "X", "2", path.c_str()));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
