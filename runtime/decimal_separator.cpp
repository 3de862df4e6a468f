#include "runtime/decimal_separator.h"

#include "win32_api.h"

namespace panel {

char UserDecimalSeparator() {
  char text[8] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text);
  return length == 2 ? text[0] : '.';
}

}  // namespace panel
