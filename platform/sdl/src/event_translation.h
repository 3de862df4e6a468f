// Turns SDL's events into queued window messages.
#pragma once

#include <SDL.h>

// Queues the messages one event stands for (none for events of windows that
// no longer exist, or that the panel has no message for). Keys of a retired
// window, or of none, are queued as input for the focus window.
void TranslateEvent(const SDL_Event& event);

// Moves every pending SDL event into the queue, after what is there; then
// destroys the retired SDL windows, whose keys are in the queue now.
void FetchEvents();
