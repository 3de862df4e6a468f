// Which source fills the engine readings, for the whole program.
#pragma once

namespace panel {

// True in network mode: USELAN "Y" with a server and a port; false in
// simulator-link mode. Set only by ReadSettings.
extern bool UseLan;

}  // namespace panel
