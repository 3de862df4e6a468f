// Lookup of registered window classes for window creation.
#pragma once

#include "layer_state.h"

// The class registered under name (without regard to case) for instance.
const ClassRecord* FindClass(LPCSTR name, HINSTANCE instance);
