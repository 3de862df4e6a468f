// Drawing an aircraft's limits: a dial's arcs and radials over its plain
// face, and a readout in the colour its limits give it. Immediate-mode GL
// with the panel's context current.
#pragma once

#include "render/dial_limits.h"
#include "render/limit_watch.h"
#include "render/panel_math.h"

namespace panel {

// The marks around the modelview's origin (a dial's centre in the dial
// plane, face half-widths as units), untextured and added onto what is
// drawn (blending ONE, ONE). Leaves texturing on and the colour white.
void DrawLimitMarks(const LimitMarks& marks);

// The readout as PrintText prints it, in look's colour; inverse: dark digits
// on a field of that colour. Leaves the colour white and blending ONE, ONE.
void PrintReadout(const Readout& readout, ReadoutLook look);

}  // namespace panel
