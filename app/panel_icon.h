// The panel's icon, "plane2.ico" in the current directory, loaded anew for
// every window class.
#pragma once

#include <memory>
#include <type_traits>

#include "runtime/exceptions.h"
#include "win32_api.h"

namespace panel {

// A file that opens but holds no icon.
PANEL_EXCEPTION_TYPE(EInvalidGraphic, Exception);

struct IconDeleter {
  void operator()(std::remove_pointer_t<HICON>* icon) const { DestroyIcon(icon); }
};
using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Loads "plane2.ico". A file that cannot be opened raises EFOpenError
// "Cannot open file "<full path>". <reason>"; one that is no icon raises
// EInvalidGraphic "Icon image is not valid: "<full path>"".
IconHandle LoadPanelIcon();

}  // namespace panel
