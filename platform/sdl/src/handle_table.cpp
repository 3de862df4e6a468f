#include "handle_table.h"

std::uintptr_t NextHandleNumber() {
  // Multiples of four, like Windows' handles; far above any small integer.
  static std::uintptr_t next = 0x10000;
  next += 4;
  return next;
}
