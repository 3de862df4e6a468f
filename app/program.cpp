#include "app/program.h"

#include "app/settings.h"

namespace panel {

void ProgramBody() { ReadSettings(); }

}  // namespace panel
