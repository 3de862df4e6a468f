// The text from FormatMessage, without the line end it comes with.
#include <string>

#include "lan/socket_error_text.h"
#include "win32_api.h"

namespace lan {

std::string SocketFailure(const std::string& what) {
  const int code = WSAGetLastError();
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  std::string said(text, length);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.')) {
    said.pop_back();
  }
  if (said.empty()) said = "unknown error";
  return what + ": " + said + " (socket error " + std::to_string(code) + ")";
}

}  // namespace lan
