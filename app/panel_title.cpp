#include "app/panel_title.h"

#include <string>

namespace panel {

namespace {

std::string TitleWith(const char* state) {
  return std::string("KELPA Engine Panel v1.0 - Freeware         [") + state + "]";
}

}  // namespace

const char* PanelTitleFor(bool useLan) {
  static const std::string lan = TitleWith("LAN");
  static const std::string fsuipc = TitleWith("FSUIPC");
  return (useLan ? lan : fsuipc).c_str();
}

const char* NotConnectedTitle() {
  static const std::string title = TitleWith("NOT CONNECTED");
  return title.c_str();
}

}  // namespace panel
