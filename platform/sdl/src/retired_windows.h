// Keeping a destroyed window's SDL window until the next events are fetched
// (see RetiredWindow).
#pragma once

#include "layer_state.h"

// Keeps the SDL window of a window that was just destroyed.
void RetireWindow(SdlWindowPtr window, Uint32 sdlId);
bool IsRetired(Uint32 sdlId);
// Destroys every retired SDL window. The releases SDL makes up for keys held
// while its focus window goes are dropped: the keys were not released, and
// Windows sends nothing of the kind.
void DestroyRetiredWindows();
// The same for one SDL window of a live window that is being destroyed.
void DestroySdlWindow(SdlWindowPtr window);
