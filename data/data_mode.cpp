#include "data/data_mode.h"

namespace panel {

bool UseLan = false;

}  // namespace panel
