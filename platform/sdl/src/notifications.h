// What the layer tells a window procedure: sent at once (inside the call that
// caused it) or queued for PeekMessageA. Geometry and activation are told
// only when they differ from what the procedure was last told.
#pragma once

#include "layer_state.h"

enum class Delivery { Send, Queue };

// Calls the window's procedure now; 0 when the window does not exist.
LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue (window null: a thread message).
void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends keyboard input for a window (null: whichever has the focus when
// the input is taken).
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

enum class Telling { OnChange, Always };

// WM_MOVE with the client area's screen position (signed 16-bit words).
void TellPosition(HWND window, ClientPosition position, Delivery delivery,
                  Telling telling = Telling::OnChange);
// WM_SIZE (SIZE_RESTORED) with the client size.
void TellSize(HWND window, ClientSize size, Delivery delivery, Telling telling = Telling::OnChange);
// WM_ACTIVATE: WA_ACTIVE or WA_INACTIVE, the minimised state in the high word.
void TellActivation(HWND window, bool active, Delivery delivery);
// Minimising: WM_SIZE (SIZE_MINIMIZED, 0 x 0), then WM_ACTIVATE (inactive,
// minimised). Restoring: WM_ACTIVATE (active), then WM_SIZE with the size.
void TellMinimised(HWND window, bool minimised, Delivery delivery);

ClientPosition CurrentPosition(const LayerWindow& window);
ClientSize CurrentSize(const LayerWindow& window);
