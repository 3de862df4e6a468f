// WinSock 1.1 over BSD sockets. Filled in by the socket layer.
#pragma once

#include "base_types.h"
