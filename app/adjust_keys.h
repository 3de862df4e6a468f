// The placement keys: F12 toggles the window border, F11 and F9 switch the
// set-position and set-size modes (at most one is on), and in a mode each
// arrow key-down moves or resizes the window by one pixel, written to the
// settings file and applied by re-creating the window. Acts on KeyState and
// clears the entries it acted on; arrows outside both modes are left alone.
#pragma once

#include <string>

namespace panel {

// Called once per idle pass of the main loop, after the Escape check and
// before the frame, in this order: F12, F11, set-position arrows (Right,
// Left, Up, Down), F9, set-size arrows. Each arrow step starts from the value
// in the settings file and writes the result there before the window is
// re-created. title is passed on to every re-creation. A re-creation that
// fails leaves PanelWindow null (its message shown); the later steps of the
// pass still run. Settings-file errors are not caught.
void ServiceAdjustKeys(const std::string& title);

}  // namespace panel
