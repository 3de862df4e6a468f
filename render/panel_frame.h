// One frame of the panel, drawn into the back buffer of the current context.
#pragma once

namespace panel {

// FSUIPC mode. True when the frame is ready to be shown (always).
bool RenderPanelSim();

}  // namespace panel
