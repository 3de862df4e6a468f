// The picture of a loaded icon, for a window's icon.
#pragma once

#include "layer_state.h"

// Null for an unknown icon.
SDL_Surface* IconPicture(HICON icon);
