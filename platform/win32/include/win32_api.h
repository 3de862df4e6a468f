// The one platform header of the application (Windows host): the real Win32,
// WinSock and WGL/GL declarations. Nothing else includes these directly.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// select's fd_set holds this many sockets (WinSock's default is 64): enough
// for a data server with hundreds of panels.
#ifndef FD_SETSIZE
#define FD_SETSIZE 1024
#endif
#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>
