// Window classes: registration by name, without regard to case.
#include "window_classes.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

bool SameClassName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

auto FindRecord(LPCSTR name, HINSTANCE instance) {
  auto& classes = Layer().classes;
  return std::ranges::find_if(classes, [&](const ClassRecord& c) {
    return c.instance == instance && SameClassName(c.name, name);
  });
}

}  // namespace

const ClassRecord* FindClass(LPCSTR name, HINSTANCE instance) {
  if (name == nullptr) return nullptr;
  const auto it = FindRecord(name, instance);
  return it == Layer().classes.end() ? nullptr : &*it;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr ||
      FindClass(windowClass->lpszClassName, windowClass->hInstance) != nullptr) {
    return 0;
  }
  // Atoms of registered classes lie in 0xC000..0xFFFF.
  static ATOM nextAtom = 0xC000;
  const ATOM atom = nextAtom;
  nextAtom = nextAtom == 0xFFFF ? 0xC000 : static_cast<ATOM>(nextAtom + 1);
  Layer().classes.push_back(ClassRecord{windowClass->lpszClassName, windowClass->hInstance,
                                        windowClass->lpfnWndProc, windowClass->hIcon, atom});
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (className == nullptr) return FALSE;
  const auto it = FindRecord(className, instance);
  if (it == Layer().classes.end()) return FALSE;
  const ClassRecord& record = *it;
  const bool inUse = Layer().windows.FindIf([&](const LayerWindow& w) {
    return w.instance == record.instance && SameClassName(w.className, record.name);
  }) != nullptr;
  if (inUse) return FALSE;
  Layer().classes.erase(it);
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
  // The window system's default cursor is the arrow; one shared handle stands for it.
  static const HCURSOR arrow = NewHandle<HCURSOR>();
  return instance == nullptr && cursorName == IDC_ARROW ? arrow : nullptr;
}
