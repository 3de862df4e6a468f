// System metrics: decoration sizes of a bordered window.
#include "win32/window.h"

int GetSystemMetrics(int) { return 0; }
