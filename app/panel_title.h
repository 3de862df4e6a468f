// The panel window's titles: the program's name, nine blanks, then the mode
// or the connection state in brackets.
#pragma once

namespace panel {

// Chosen once per run from the mode: "... [LAN]" in network mode,
// "... [FSUIPC]" otherwise.
const char* PanelTitleFor(bool useLan);

// "... [NOT CONNECTED]": network mode's title once no connection came about.
const char* NotConnectedTitle();

}  // namespace panel
