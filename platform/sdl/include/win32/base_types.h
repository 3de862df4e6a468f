// Win32 base types as the 64-bit Windows ABI defines them (LLP64: LONG and
// DWORD are 32 bits, pointer-sized WPARAM/LPARAM/LRESULT).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Opaque handles, distinct types as with STRICT on Windows.
#define PANEL_DECLARE_HANDLE(name) \
  struct name##__;                 \
  using name = name##__*
PANEL_DECLARE_HANDLE(HWND);
PANEL_DECLARE_HANDLE(HDC);
PANEL_DECLARE_HANDLE(HGLRC);
PANEL_DECLARE_HANDLE(HINSTANCE);
PANEL_DECLARE_HANDLE(HICON);
PANEL_DECLARE_HANDLE(HCURSOR);
PANEL_DECLARE_HANDLE(HBRUSH);
PANEL_DECLARE_HANDLE(HMENU);
#undef PANEL_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;

inline constexpr WORD LOWORD(UINT_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(UINT_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) {
  return static_cast<WPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
