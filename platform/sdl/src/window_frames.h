// Placing a window for the frame the window manager draws around it, so that
// the outer rectangle is the one asked for, as on Windows.
#pragma once

#include "layer_state.h"

struct ClientRect {
  int x, y, width, height;
};

// The client area that an outer rectangle leaves inside a frame (at least
// 1 x 1, within X11's 16-bit coordinates).
ClientRect ClientRectFor(int x, int y, int width, int height, const Decorations& frame);

// For a new, hidden window with caption whose outer rectangle is x, y, width,
// height: learns the frame the window manager will draw, waiting briefly for
// its estimate, and sizes the client area to fit. Without a manager the frame
// is none; a manager that gives no estimate in time leaves the frame unknown
// (see FrameChanged). Sets the window's placed client area either way.
void FitToFrame(LayerWindow& window, int x, int y, int width, int height);

// The manager published the window's frame extents anew. A changed frame
// keeps the outer size, so the client area changes instead; moves and
// resizes held back while the frame was unknown are told now (queued).
void FrameChanged(LayerWindow& window);
