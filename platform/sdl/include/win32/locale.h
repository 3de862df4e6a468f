// The user's regional settings, as far as the panel asks for them.
#pragma once

#include "base_types.h"

using LCID = DWORD;
using LCTYPE = DWORD;
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SDECIMAL 0x0000000E

// Only LOCALE_SDECIMAL is answered: the decimal separator of the user's
// numeric locale (LC_ALL, LC_NUMERIC or LANG), "." where that gives none or
// names no installed locale. The process's own C locale is not changed.
// Copies the text with its terminator into data and returns the number of
// characters copied including the terminator; with size 0 returns the size
// needed. 0 for any other type, or when it does not fit.
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
