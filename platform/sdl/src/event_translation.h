// Turns SDL's events into queued window messages.
#pragma once

#include <SDL.h>

// Queues the messages one event stands for (none for events of windows that
// no longer exist, or that the panel has no message for).
void TranslateEvent(const SDL_Event& event);
