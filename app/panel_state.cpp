#include "app/panel_state.h"

namespace panel {

std::array<LongBool, 256> KeyState{};
LongBool PanelActive = true;
LongBool SetPositionMode = false;
LongBool SetSizeMode = false;
LongBool Recreating = false;
HWND PanelWindow = nullptr;
HDC PanelDC = nullptr;
HGLRC PanelRC = nullptr;

}  // namespace panel
