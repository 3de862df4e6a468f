// The panel window's title, chosen once per run from the mode.
#pragma once

namespace panel {

// "... [LAN]" in network mode, "... [FSUIPC]" otherwise.
const char* PanelTitleFor(bool useLan);

}  // namespace panel
