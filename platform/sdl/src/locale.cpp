// Regional settings from the C library's locale of the environment.
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "win32/locale.h"

namespace {

// Reads the separator through a locale object of its own, so the process's global locale stays as
// it is. The text is copied before freelocale, since nl_langinfo_l's pointer may not outlive the
// locale.
std::string UserDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return separator.empty() ? "." : separator;
}

}  // namespace

// Sizes count the terminating null: a one-byte separator needs 2. Size 0 asks for that number, and
// a buffer that is too small gets 0 and stays unwritten.
int GetLocaleInfoA(LCID, LCTYPE type, LPSTR data, int size) {
  if (type != LOCALE_SDECIMAL) return 0;
  const std::string value = UserDecimalSeparator();
  const int needed = static_cast<int>(value.size()) + 1;
  if (size == 0) return needed;
  if (data == nullptr || size < needed) return 0;
  std::memcpy(data, value.c_str(), static_cast<std::size_t>(needed));
  return needed;
}
