// engine-sim's console while it serves. Each host has its own file.
#pragma once

namespace engine_sim {

// On Windows turns QuickEdit off for engine-sim's console, so that a click
// into its window starts no selection (which would pause its output until a
// key is pressed). The servers never wait for the console anyway; this
// keeps the report lines coming. Nothing to do elsewhere: a paused terminal
// only delays the report lines.
void KeepConsoleFlowing();

}  // namespace engine_sim
