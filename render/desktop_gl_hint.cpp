#include "render/viewport.h"

#include "win32_api.h"

namespace panel {

void SetPerspectiveHint() { glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST); }

}  // namespace panel
