// The socket handle that closes itself, for every socket both programs own.
#pragma once

#include "lan/owned_handle.h"
#include "win32_api.h"

namespace lan {

// A socket of this host's socket layer.
using Socket = OwnedHandle<SOCKET, INVALID_SOCKET, closesocket>;

}  // namespace lan
