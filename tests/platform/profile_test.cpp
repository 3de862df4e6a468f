// Private-profile semantics the settings file relies on. The same tests run
// against our layer natively and against Wine's kernel32 in the Windows build.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using panel::test::TempFolder;

std::string Read(const TempFolder& folder, const char* section, const char* key, const char* def,
                 DWORD size = 2048) {
  std::string buffer(size, '\x7f');
  const std::string path = folder.File("ZANTO.INI").string();
  DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, path.c_str());
  EXPECT_EQ(buffer[n], '\0') << "result must be terminated";
  return buffer.substr(0, n);
}

bool Write(const TempFolder& folder, const char* section, const char* key, const char* value) {
  const std::string path = folder.File("ZANTO.INI").string();
  return WritePrivateProfileStringA(section, key, value, path.c_str()) != FALSE;
}

const char* const kSample =
    "; panel settings\r\n"
    "[LAN]\r\n"
    "USELAN=Y\r\n"
    "ZANTOSERVER=cockpit-pc\r\n"
    "ZANTOPORT=\r\n"
    "[Window]\r\n"
    "x=120\r\n"
    "Y=-5\r\n"
    "COLOR=blue\r\n"
    "[WINBORDER]\r\n"
    "ACTIVE=N\r\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  const char* expected;
};

TEST(PrivateProfileRead, FollowsWindowsLookupRules) {
  TempFolder folder;
  folder.Write("ZANTO.INI", kSample);
  const ReadCase cases[] = {
      {"LAN", "USELAN", "", "Y"},
      {"lan", "uselan", "", "Y"},               // names compare without case
      {"WINDOW", "X", "0", "120"},              // section and key spelt otherwise in the file
      {"WINDOW", "Y", "0", "-5"},
      {"LAN", "ZANTOSERVER", "", "cockpit-pc"},
      {"LAN", "ZANTOPORT", "8000", ""},         // present but empty: empty, not the default
      {"WINSIZE", "WIDTH", "400", "400"},       // absent section: default
      {"WINDOW", "HEIGHT", "400", "400"},       // absent key: default
      {"WINBORDER", "ACTIVE", "Y", "N"},
      {"WINBORDER", "ACTIVE", nullptr, "N"},
      {"WINSIZE", "WIDTH", nullptr, ""},        // null default reads as empty
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(Read(folder, c.section, c.key, c.def), c.expected)
        << "[" << c.section << "] " << c.key << " default " << (c.def ? c.def : "(null)");
  }
}

TEST(PrivateProfileRead, BlanksAroundNamesAndValuesAreIgnored) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[ LAN ]\r\n  ZANTOSERVER =  cockpit-pc  \r\n");
  EXPECT_EQ(Read(folder, "LAN", "ZANTOSERVER", ""), "cockpit-pc");
}

// Editors leave carriage returns, form feeds and the like; the system's reader
// takes them as blanks, and a write elsewhere must not change that value.
TEST(PrivateProfileRead, OtherWhiteSpaceCountsAsBlanks) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=\v12\f\r\nY=34\r");
  EXPECT_EQ(Read(folder, "WINDOW", "X", "0"), "12");
  EXPECT_EQ(Read(folder, "WINDOW", "Y", "0"), "34");
  ASSERT_TRUE(Write(folder, "WINSIZE", "WIDTH", "5"));
  EXPECT_EQ(Read(folder, "WINDOW", "Y", "0"), "34");
  EXPECT_EQ(Read(folder, "WINSIZE", "WIDTH", "0"), "5");
}

TEST(PrivateProfileRead, MissingFileGivesDefaults) {
  TempFolder folder;
  EXPECT_EQ(Read(folder, "WINDOW", "X", "0"), "0");
  EXPECT_EQ(Read(folder, "WINSIZE", "WIDTH", "400"), "400");
  EXPECT_FALSE(std::filesystem::exists(folder.File("ZANTO.INI"))) << "a read must not create the file";
}

TEST(PrivateProfileRead, LongValueIsCutToTheBuffer) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[LAN]\r\nZANTOSERVER=" + std::string(3000, 'a') + "\r\n");
  EXPECT_EQ(Read(folder, "LAN", "ZANTOSERVER", "", 2048), std::string(2047, 'a'));
  EXPECT_EQ(Read(folder, "LAN", "ZANTOSERVER", "", 8), std::string(7, 'a'));
}

TEST(PrivateProfileWrite, ReplacesValueInPlaceAndKeepsEverythingElse) {
  TempFolder folder;
  folder.Write("ZANTO.INI", kSample);
  ASSERT_TRUE(Write(folder, "WINDOW", "X", "101"));
  std::string expected = kSample;
  expected.replace(expected.find("x=120"), 5, "x=101");
  EXPECT_EQ(folder.Read("ZANTO.INI"), expected);
}

TEST(PrivateProfileWrite, AddsKeyToItsSectionAndSectionToTheFile) {
  TempFolder folder;
  folder.Write("ZANTO.INI", "[WINDOW]\r\nX=1\r\n[WINBORDER]\r\nACTIVE=Y\r\n");
  ASSERT_TRUE(Write(folder, "WINDOW", "Y", "7"));
  ASSERT_TRUE(Write(folder, "WINSIZE", "WIDTH", "396"));
  EXPECT_EQ(Read(folder, "WINDOW", "X", ""), "1");
  EXPECT_EQ(Read(folder, "WINDOW", "Y", ""), "7");
  EXPECT_EQ(Read(folder, "WINSIZE", "WIDTH", ""), "396");
  EXPECT_EQ(Read(folder, "WINBORDER", "ACTIVE", ""), "Y");
  const std::string text = folder.Read("ZANTO.INI");
  EXPECT_LT(text.find("Y=7"), text.find("[WINBORDER]")) << "the key belongs to its own section:\n" << text;
}

TEST(PrivateProfileWrite, ValueAlreadyThereLeavesTheFileAsItIs) {
  TempFolder folder;
  // Spacing, case and a last line without line end, which a rewrite of the
  // file would not keep.
  const std::string before = "[window]\r\n  x =  120  \r\n; note\r\nY=-5";
  folder.Write("ZANTO.INI", before);
  ASSERT_TRUE(Write(folder, "WINDOW", "X", "120"));
  EXPECT_EQ(folder.Read("ZANTO.INI"), before);
}

TEST(PrivateProfileWrite, CreatesMissingFile) {
  TempFolder folder;
  ASSERT_TRUE(Write(folder, "WINDOW", "X", "-3"));
  EXPECT_EQ(Read(folder, "WINDOW", "X", "0"), "-3");
}

TEST(CurrentDirectory, MatchesTheProcessFolder) {
  TempFolder folder;
  char buffer[MAX_PATH * 4] = {};
  DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::filesystem::equivalent(std::filesystem::path(std::string(buffer, n)), folder.Path()), true)
      << "got " << buffer;
  EXPECT_EQ(GetCurrentDirectoryA(1, buffer), n + 1) << "too small a buffer asks for the size with terminator";
}

}  // namespace
