// Window classes, windows, messages, device and GL contexts (WGL), system
// metrics. Filled in by the window layer.
#pragma once

#include "base_types.h"

// System metrics the panel asks for: the sizing-frame width and the caption
// height of a bordered window, from the window manager's real decorations
// (0 where there is no window manager).
#define SM_CYCAPTION 4
#define SM_CXFRAME 32
int GetSystemMetrics(int index);
