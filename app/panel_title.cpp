#include "app/panel_title.h"

namespace panel {

const char* PanelTitleFor(bool useLan) {
  return useLan ? "KELPA Engine Panel v1.0 - Freeware         [LAN]"
                : "KELPA Engine Panel v1.0 - Freeware         [FSUIPC]";
}

}  // namespace panel
