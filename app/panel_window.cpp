#include "app/panel_window.h"

#include "app/panel_feeds.h"
#include "app/panel_icon.h"
#include "app/panel_state.h"
#include "app/server_connection.h"
#include "app/settings.h"
#include "app/window_procedure.h"
#include "app/window_styles.h"
#include "data/data_mode.h"
#include "render/viewport.h"
#include "win32_api.h"

namespace panel {

namespace {

// Registered as "OpenGl", unregistered as "OpenGL": class names compare
// without regard to case.
constexpr const char* kClassName = "OpenGl";
constexpr const char* kUnregisterName = "OpenGL";

// Whether our class is registered, and the icon it shows (valid while it is).
bool ClassRegistered = false;
IconHandle ClassIcon;

// Every window asks for this many colour bits.
constexpr BYTE kColourBits = 32;

PIXELFORMATDESCRIPTOR PixelFormatRequest() {
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  request.nVersion = 1;
  request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  request.iPixelType = PFD_TYPE_RGBA;
  request.cColorBits = kColourBits;
  request.cDepthBits = 32;
  request.iLayerType = PFD_MAIN_PLANE;
  return request;
}

// Releases what a creation made so far, then reports the failing step.
bool FailCreation(const char* text) {
  DestroyPanelWindow();
  MessageBoxA(nullptr, text, kCreationErrorCaption, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void ReportReleaseFailure(const char* text) {
  MessageBoxA(nullptr, text, kReleaseErrorCaption, MB_OK | MB_ICONERROR);
}

bool RegisterPanelClass(IconHandle icon) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = PanelWndProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = icon.get();
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kClassName;
  if (RegisterClassA(&windowClass) == 0) return false;
  ClassRegistered = true;
  ClassIcon = std::move(icon);
  return true;
}

// The creation of a re-creation, once the old window is gone.
void CreateAgain(const std::string& title, std::int32_t width, std::int32_t height) {
  Recreating = true;
  CreatePanelWindow(title, width, height, PanelSettings.Borderless);
  Recreating = false;
}

}  // namespace

bool CreatePanelWindow(const std::string& title, std::int32_t width, std::int32_t height, bool borderless) {
  if (!RegisterPanelClass(LoadPanelIcon())) {
    MessageBoxA(nullptr, kRegisterClassError, kCreationErrorCaption, MB_OK | MB_ICONERROR);
    return false;
  }

  const WindowStyles styles = WindowStylesFor(borderless);
  PanelWindow = CreateWindowExA(styles.extended, kClassName, title.c_str(), styles.style, PanelSettings.WindowX,
                                PanelSettings.WindowY, width, height, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (PanelWindow == nullptr) return FailCreation(kCreateWindowError);

  PanelDC = GetDC(PanelWindow);
  if (PanelDC == nullptr) return FailCreation(kDeviceContextError);

  const PIXELFORMATDESCRIPTOR request = PixelFormatRequest();
  const int format = ChoosePixelFormat(PanelDC, &request);
  if (format == 0) return FailCreation(kChoosePixelFormatError);
  if (!SetPixelFormat(PanelDC, format, &request)) return FailCreation(kSetPixelFormatError);

  PanelRC = wglCreateContext(PanelDC);
  if (PanelRC == nullptr) return FailCreation(kCreateContextError);
  if (!wglMakeCurrent(PanelDC, PanelRC)) return FailCreation(kActivateContextError);

  ShowWindow(PanelWindow, SW_SHOW);
  SetForegroundWindow(PanelWindow);
  SetFocus(PanelWindow);
  // A bordered window gets its viewport from the size notification of its showing.
  if (borderless) ResizeViewport(width, height);

  if (const std::int32_t status = InitRendering(); status != 0) {
    return FailCreation(status == kNoEngineSimAnnounced ? SearchFailureText() : kInitRenderingError);
  }
  return true;
}

bool CreatePanelWindowFromSettings(const std::string& title) {
  return CreatePanelWindow(title, PanelSettings.WindowWidth, PanelSettings.WindowHeight, PanelSettings.Borderless);
}

void DestroyPanelWindow() {
  // Each handle is set to null whether or not its release succeeded, so that
  // nothing is released twice.
  if (PanelRC != nullptr) {
    if (!wglMakeCurrent(PanelDC, nullptr)) ReportReleaseFailure(kReleaseContextsError);
    if (!wglDeleteContext(PanelRC)) ReportReleaseFailure(kDeleteContextError);
    PanelRC = nullptr;
  }
  if (PanelDC != nullptr) {
    if (ReleaseDC(PanelWindow, PanelDC) == 0) ReportReleaseFailure(kReleaseDeviceContextError);
    PanelDC = nullptr;
  }
  if (PanelWindow != nullptr) {
    if (!DestroyWindow(PanelWindow)) ReportReleaseFailure(kDestroyWindowError);
    PanelWindow = nullptr;
  }
  if (ClassRegistered) {
    if (UnregisterClassA(kUnregisterName, GetModuleHandleA(nullptr))) {
      ClassRegistered = false;
      ClassIcon.reset();
    } else {
      MessageBoxA(nullptr, kUnregisterClassError, kUnregisterErrorCaption, MB_OK | MB_ICONINFORMATION);
    }
  }
  ReleaseServer();
}

void RecreateWindowAt(const std::string& title, void (*change)()) {
  DestroyPanelWindow();
  if (change != nullptr) change();
  CreateAgain(title, PanelSettings.WindowWidth, PanelSettings.WindowHeight);
}

void RecreateWindowSized(std::int32_t width, std::int32_t height, const std::string& title) {
  DestroyPanelWindow();
  CreateAgain(title, width, height);
}

std::int32_t InitRendering() {
  if (UseLan) {
    if (const std::int32_t status = ConnectServer(); status != 0) return status;
  }
  if (const int status = LoadTextures(); status != 0) return status;
  SetDrawingState();
  SetPerspectiveHint();
  return 0;
}

}  // namespace panel
