// The one platform header of the application (non-Windows hosts): the subset
// of Win32, WGL and WinSock 1.1 that the panel uses, with Win32's names, types
// and semantics, implemented over SDL2, Mesa GL and BSD sockets.
// Nothing else includes GL, SDL or socket headers directly.
#pragma once

#include "win32/base_types.h"
#include "win32/locale.h"
#include "win32/module.h"
#include "win32/profile.h"
#include "win32/window.h"
#include "win32/winsock.h"

#include <GL/gl.h>
#include <GL/glu.h>
