// Every text the programs show, pinned in one table: the panel's message
// boxes, window titles, error reports and the file names it reads, and
// engine-sim's error lines. These texts are the programs' own, misspellings
// and odd blanks included: users, their scripts and the tests know them as
// they are. Each row reaches its text through the constant or the function
// the program uses, so a changed text fails here with the row named.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "app/error_report.h"
#include "app/panel_icon.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/server_connection.h"
#include "app/settings.h"
#include "data/reply_text.h"
#include "engine_sim/options.h"
#include "engine_sim/serve/announcer.h"
#include "net/NxDataExchange_0.h"
#include "net/NxTcpIpcUdp_0.h"
#include "pi/find/options.h"
#include "render/texture_assets.h"
#include "runtime/exceptions.h"
#include "runtime/text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace panel::test {
namespace {

struct ShownText {
  const char* name;
  std::string expected;
  std::function<std::string()> actual;
};

// The message of the exception body raises, or a text saying it raised none.
std::string MessageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// The error text engine-sim's command line gives for args.
std::function<std::string()> OptionError(std::vector<std::string> args) {
  return [args] { return engine_sim::ParseOptions(args).error; };
}

// The first lines engine-sim writes (standard output and error together).
std::string EngineSimLines(const std::vector<std::string>& args, int count) {
  ChildProcess program(ENGINE_SIM_PROGRAM, args, {}, true);
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += program.ReadLine(std::chrono::seconds(20)).value_or("(no line)") + "\n";
  }
  return lines;
}

std::string AssetFile(TextureAsset asset) { return AssetFileName(asset); }

std::vector<ShownText> ShownTexts() {
  const std::string settingsPath = (std::filesystem::current_path() / "missing" / kSettingsFileName).string();
  const std::string iconPath = std::filesystem::absolute(kIconFileName).string();
  return {
      // Window titles.
      {"title, simulator link", "KELPA Engine Panel v1.0 - Freeware         [FSUIPC]", [] { return PanelTitleFor(false); }},
      {"title, network mode", "KELPA Engine Panel v1.0 - Freeware         [LAN]", [] { return PanelTitleFor(true); }},
      {"title, no server", "KELPA Engine Panel v1.0 - Freeware         [NOT CONNECTED]", [] { return NotConnectedTitle(); }},

      // The window's message boxes.
      {"creation caption", "Error", [] { return kCreationErrorCaption; }},
      {"class not registered", "Failed To Register The Window Class.", [] { return kRegisterClassError; }},
      {"no window", "Window creation error.", [] { return kCreateWindowError; }},
      {"no device context", "Cant't create a GL device context.", [] { return kDeviceContextError; }},
      {"no pixel format", "Cant't Find A Suitable PixelFormat.", [] { return kChoosePixelFormatError; }},
      {"pixel format refused", "Cant't set PixelFormat.", [] { return kSetPixelFormatError; }},
      {"no rendering context", "Cant't create a GL rendering context.", [] { return kCreateContextError; }},
      {"context not current", "Cant't activate the GL rendering context.", [] { return kActivateContextError; }},
      {"drawing not prepared", "initialization failed.", [] { return kInitRenderingError; }},
      {"no engine-sim announced",
       "initialization failed.\r\n\r\nNo engine-sim announced itself on this network within 5 s. Check that "
       "engine-sim runs with --tcp and --listen (for example --listen 0.0.0.0: on this PC's loopback only it "
       "announces nothing), that its PC has the name given after the * of ZANTOSERVER, and that this PC's firewall "
       "lets UDP port 28777 in.",
       [] { return kNoEngineSimError; }},
      {"no listening for announcements",
       "initialization failed.\r\n\r\nNo announcement of engine-sim can be heard on this PC: cannot listen on UDP "
       "port 28777: Address already in use (socket error 10048). Typing engine-sim's address in ZANTOSERVER works "
       "without announcements.",
       [] { return CannotListenError("cannot listen on UDP port 28777: Address already in use (socket error 10048)"); }},
      {"release caption", " Shutdown Error", [] { return kReleaseErrorCaption; }},
      {"contexts not released", "Release of DC and RC failed.", [] { return kReleaseContextsError; }},
      {"rendering context not deleted", "Release of Rendering Context failed.", [] { return kDeleteContextError; }},
      {"device context not released", "Release of Device Context failed.", [] { return kReleaseDeviceContextError; }},
      {"window not destroyed", "Could not release hWnd.", [] { return kDestroyWindowError; }},
      {"unregister caption", "SHUTDOWN ERROR", [] { return kUnregisterErrorCaption; }},
      {"class not unregistered", "Could Not Unregister Class.", [] { return kUnregisterClassError; }},

      // The error report and the errors it shows.
      {"error report caption", "Application Error", [] { return kErrorReportCaption; }},
      {"error report",
       "Exception EConvertError in module engine-panel.exe at 00000000004A2B3C.\r\n'wide' is not a valid integer value.\r\n",
       [] {
         return FormatErrorReport("EConvertError", "engine-panel.exe", 0x4A2B3C, "'wide' is not a valid integer value");
       }},
      {"unknown error's kind", "Exception", [] { return kUnknownErrorKind; }},
      {"unknown error's message", "Unknown error", [] { return kUnknownErrorMessage; }},
      {"out of memory's kind", "EOutOfMemory", [] { return ForeignErrorKind(std::bad_alloc()); }},
      {"kind, bad number", "EConvertError", [] { return EConvertError("").KindName(); }},
      {"kind, settings not written", "EIniFileException", [] { return EIniFileException("").KindName(); }},
      {"kind, file not opened", "EFOpenError", [] { return EFOpenError("").KindName(); }},
      {"kind, no icon", "EInvalidGraphic", [] { return EInvalidGraphic("").KindName(); }},
      {"kind, network", "ENxSocketError", [] { return ENxSocketError("").KindName(); }},
      {"not an integer", "'wide' is not a valid integer value", [] { return MessageOf([] { StrToInt("wide"); }); }},
      {"not a reply", "'1,5x' is not a valid floating point value",
       [] { return MessageOf([] { ReplyToDouble("1,5x", ','); }); }},
      {"overlong reply", "'" + std::string(40, '7') + "...' is not a valid floating point value", [] {
         return MessageOf([] {
           const std::string sevens(kReplyLimit, '7');
           ReplyAssembler().Add(reinterpret_cast<const std::uint8_t*>(sevens.data()),
                                static_cast<std::int32_t>(sevens.size()));
         });
       }},
      {"settings not written", "Unable to write to " + settingsPath, [settingsPath] {
         const std::string kept = SettingsFile;
         SettingsFile = settingsPath;
         const std::string message = MessageOf([] { StepWindowSetting("WINDOW", "X", "0", 1); });
         SettingsFile = kept;
         return message;
       }},
      {"icon not opened",
       "Cannot open file \"" + iconPath + "\". " + std::generic_category().message(ENOENT),
       [] { return MessageOf([] { LoadPanelIcon(); }); }},
      {"icon not valid", "Icon image is not valid: \"" + iconPath + "\"", [] {
         std::ofstream(kIconFileName, std::ios::binary) << "no icon";
         const std::string message = MessageOf([] { LoadPanelIcon(); });
         std::filesystem::remove(kIconFileName);
         return message;
       }},
      {"server address not set", "Server-address not set.",
       [] { return MessageOf([] { TNxTcpBlockClient().Connect(); }); }},
      {"server port not set", "Server-port not set", [] {
         return MessageOf([] {
           TNxTcpBlockClient client;
           client.SetAddress("127.0.0.1");
           client.Connect();
         });
       }},
      {"bad server address", "Invalid address: 42", [] { return MessageOf([] { CheckAddress("42"); }); }},
      {"bad server port", "Invalid port: 8o8o", [] { return MessageOf([] { TNxTcpBlockClient().SetPort("8o8o"); }); }},
      {"connection refused", "Connection refused", [] { return WinSockErrorText(10061); }},

      // The files the panel reads and writes in its folder.
      {"settings file", "ZANTO.INI", [] { return kSettingsFileName; }},
      {"icon", "plane2.ico", [] { return kIconFileName; }},
      {"torque face", "Torque.txr", [] { return AssetFile(TextureAsset::TorqueFace); }},
      {"needle mask", "ago2_mask.txr", [] { return AssetFile(TextureAsset::NeedleMask); }},
      {"needle", "ago2.txr", [] { return AssetFile(TextureAsset::Needle); }},
      {"propeller face", "PropRPM.txr", [] { return AssetFile(TextureAsset::PropellerFace); }},
      {"NH/NL face", "NHNL.txr", [] { return AssetFile(TextureAsset::NhNlFace); }},
      {"spool needle mask", "agoL_mask.txr", [] { return AssetFile(TextureAsset::SpoolNeedleMask); }},
      {"NL needle", "agoL.txr", [] { return AssetFile(TextureAsset::NlNeedle); }},
      {"ITT face", "ITT.txr", [] { return AssetFile(TextureAsset::IttFace); }},
      {"set-position overlay", "setpos.bmp", [] { return AssetFile(TextureAsset::SetPositionTexture); }},
      {"set-size overlay", "setsize.bmp", [] { return AssetFile(TextureAsset::SetSizeTexture); }},
      {"NH needle", "agoH.txr", [] { return AssetFile(TextureAsset::NhNeedle); }},
      {"glyph grid", "lcd.bmp", [] { return AssetFile(TextureAsset::GlyphTexture); }},

      // engine-sim's command line.
      {"engine-sim's error lines", "engine-sim: unknown argument \"--bogus\"\nTry 'engine-sim --help'.\n",
       [] { return EngineSimLines({"--bogus"}, 2); }},
      {"unknown argument", "unknown argument \"--bogus\"", OptionError({"--bogus"})},
      {"missing value", "--speed needs a value", OptionError({"--speed"})},
      {"bad speed", "--speed: \"0\" is not a number above 0", OptionError({"--speed", "0"})},
      {"fixed without =", "--fixed: \"ITT1\" is not NAME=VALUE", OptionError({"--fixed", "ITT1"})},
      {"fixed, unknown name", "--fixed: unknown name \"EGT1\"", OptionError({"--fixed", "EGT1=1"})},
      {"fixed, bad value", "--fixed: \"hot\" is not a number", OptionError({"--fixed", "ITT1=hot"})},
      {"unknown source", "--source: \"msfs\" is not one of model, link, xplane, flightgear",
       OptionError({"--source", "msfs"})},
      {"link source argument", "--source link takes no \"=pc\"", OptionError({"--source", "link=pc", "--tcp", "0"})},
      {"X-Plane port", "--source xplane: \"0\" is not a port number (1 to 65535)",
       OptionError({"--source", "xplane=127.0.0.1:0"})},
      {"X-Plane host", "--source xplane: \":49000\" names no host", OptionError({"--source", "xplane=:49000"})},
      {"X-Plane address", "--source xplane: \"1.2.3.444\" is not an IPv4 address",
       OptionError({"--source", "xplane=1.2.3.444"})},
      {"FlightGear address", "--source flightgear: \"1.2.3\" is not an IPv4 address",
       OptionError({"--source", "flightgear=1.2.3:5500"})},
      {"FlightGear port", "--source flightgear: \"70000\" is not a port number (0 to 65535)",
       OptionError({"--source", "flightgear=70000"})},
      {"aircraft figure", "--max-prop-rpm: \"-1\" is not a number above 0",
       OptionError({"--source", "flightgear", "--max-prop-rpm", "-1"})},
      {"aircraft figure without FlightGear", "--rated-torque needs --source flightgear",
       OptionError({"--rated-torque", "9000"})},
      {"bad records", "--records: \"64\" is neither 32 nor both", OptionError({"--records", "64"})},
      {"bad port", "--tcp: \"65536\" is not a port number (0 to 65535)", OptionError({"--tcp", "65536"})},
      {"bad separator", "--separator: \"..\" is not one character", OptionError({"--tcp", "0", "--separator", ".."})},
      {"bad delay", "--delay-ms: \"soon\" is not a whole number in range",
       OptionError({"--tcp", "0", "--delay-ms", "soon"})},
      {"data-server option without --tcp", "--close-after needs --tcp", OptionError({"--close-after", "3"})},
      {"listen without server", "--listen needs --tcp or --web", OptionError({"--listen", "0.0.0.0"})},
      {"source without server", "--source link needs --tcp or --web", OptionError({"--source", "link"})},
      {"records without link", "--source link serves no link of its own: --records does not apply",
       OptionError({"--source", "link", "--tcp", "0", "--records", "32"})},
      {"fixed with another source", "--source xplane takes no --fixed values",
       OptionError({"--source", "xplane", "--fixed", "ITT1=1"})},
      {"announce without server", "--no-announce needs --tcp or --web", OptionError({"--no-announce"})},
      {"bad name", "--name: \"SIM PC\" is not 1 to 63 printable characters without blanks",
       OptionError({"--tcp", "0", "--name", "SIM PC"})},

      // engine-sim's lines while it serves.
      {"announcing", "announcing on 239.255.77.28:28777 as SIMPC", [] { return engine_sim::AnnouncingLine("SIMPC"); }},
      {"not announcing", "engine-sim: announces nothing: ", [] { return engine_sim::kNotAnnouncing; }},

      // engine-panel-find, which the card image's kiosk runs.
      {"find's usage", "Usage: engine-panel-find [--name NAME]", [] { return pi::kUsageLine; }},
      {"find's help",
       "Usage: engine-panel-find [--name NAME]\n\nListens for engine-sim's announcements on every network interface "
       "(UDP port 28777) and writes\none line, ADDRESS WEBPORT, each time the engine-sim to follow changes: the "
       "first one heard that\nserves its web page (with --name, the first of the PC of that name, letter case "
       "aside); another\nonce the one followed has been silent for 5.5 s. An address is followed only once "
       "engine-sim's\npage answered there.\n",
       [] { return pi::HelpText(); }},
      {"find, unknown argument", "unknown argument \"--bogus\"", [] { return pi::ParseFindOptions({"--bogus"}).error; }},
      {"find, no name", "--name needs a value", [] { return pi::ParseFindOptions({"--name"}).error; }},
      {"find, bad name", "--name: \"SIM PC\" is not 1 to 63 printable characters without blanks",
       [] { return pi::ParseFindOptions({"--name", "SIM PC"}).error; }},
      {"find cannot listen",
       "engine-panel-find: cannot listen for announcements: no IPv4 interface that is up can multicast; trying "
       "again every 2 s",
       [] { return pi::CannotListenLine("no IPv4 interface that is up can multicast"); }},
  };
}

TEST(ShownTexts, AreThePrograms) {
  StartWinSock();
  // The current folder holds no icon and no settings folder "missing".
  const TempFolder folder;
  for (const ShownText& row : ShownTexts()) {
    EXPECT_EQ(row.actual(), row.expected) << "the text \"" << row.name << "\"";
  }
}

}  // namespace
}  // namespace panel::test
