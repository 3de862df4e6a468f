// A readout in the colour its limits give it. Immediate-mode GL with the
// panel's context current. (A dial's marks are painted into its face's
// picture: limit_face.h, panel_textures.h.)
#pragma once

#include "render/dial_limits.h"
#include "render/limit_watch.h"
#include "render/panel_math.h"

namespace panel {

// The readout as PrintText prints it, in look's colour; inverse: dark digits
// on a field of that colour. Leaves the colour white and blending ONE, ONE.
void PrintReadout(const Readout& readout, ReadoutLook look);

}  // namespace panel
