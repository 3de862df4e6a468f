// Records the decoration sizes that GetSystemMetrics reports.
#pragma once

#include "layer_state.h"

// Takes the frame and caption sizes from a shown window with caption, when
// the window manager reports them.
void RecordDecorations(SDL_Window* window);
