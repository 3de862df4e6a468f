// The native panel's steps that read its data links: a frame fed from the
// simulator link or the data server, and the texture loading that also opens
// the link. The drawing itself (panel_frame.h, panel_textures.h) reads no link.
#pragma once

namespace panel {

// FSUIPC mode's frame: this frame's readings from the simulator link, then
// DrawPanel. Always true (the frame is ready to be shown).
bool RenderPanelSim();

// Network mode's frame: this frame's readings from the data server (all ten
// before anything is drawn), then DrawPanel. Always true. Errors of the
// query (a bad reply, a lost connection) are not caught.
bool RenderPanelNet();

// UploadTextures, then OpenSimLink. Returns 0.
int LoadTextures();

}  // namespace panel
