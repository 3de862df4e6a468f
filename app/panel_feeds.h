// The native panel's frames, fed from its data links: each draws the
// readings of the mode's link (render/panel_frame.h) with the overlay of the
// active placement mode. The window's creation loads the textures and opens
// the simulator link here.
#pragma once

namespace panel {

// FSUIPC mode's frame: this frame's readings from the simulator link, then
// DrawPanel with the aircraft's limits (aircraft_limits.h). Always true (the
// frame is ready to be shown).
bool RenderPanelSim();

// Network mode's frame: this frame's readings from the data server (all ten
// before anything is drawn), then DrawPanel with the aircraft's limits.
// Always true. Errors of the
// query (a bad reply, a lost connection) are not caught.
bool RenderPanelNet();

// UploadTextures, then OpenSimLink. Returns 0.
int LoadTextures();

}  // namespace panel
