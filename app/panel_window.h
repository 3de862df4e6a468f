// The panel window with its GL context: made, re-made and taken down. One
// window at a time; every creation registers the class "OpenGl" anew (with
// the icon "plane2.ico"), makes the window, the pixel format and the context,
// shows the window and runs InitRendering.
#pragma once

#include <cstdint>
#include <string>

namespace panel {

// Creates the window at (WindowX, WindowY) with the outer size width x height
// (pixels, taken as they are), 32 colour bits and a border unless
// borderless. True when the window is shown, its context current and
// InitRendering succeeded. A failing step shows its message box ("Error")
// and returns false with everything released. A missing or unreadable
// "plane2.ico" raises EFOpenError (EInvalidGraphic when it is no icon)
// before anything is made.
bool CreatePanelWindow(const std::string& title, std::int32_t width, std::int32_t height, bool borderless);
// CreatePanelWindow with the size and border choice of the settings record.
bool CreatePanelWindowFromSettings(const std::string& title);

// Releases the context, the device context, the window and the class, each if
// it exists, and sets the handles to null; then the server connection
// (ReleaseServer). Failures are reported in message
// boxes and do not stop the later steps. Safe to call at any time.
void DestroyPanelWindow();

// Destroy and create again, with Recreating true during the creation, at
// (WindowX, WindowY) with the border choice of the settings record:
// RecreateWindowAt with the record's size, RecreateWindowSized with the
// given one. RecreateWindowAt runs change, when given, between the two (it
// may alter the record the new window is made from). The result of the
// creation is not looked at (PanelWindow tells).
void RecreateWindowAt(const std::string& title, void (*change)() = nullptr);
void RecreateWindowSized(std::int32_t width, std::int32_t height, const std::string& title);

// Prepares drawing with the new context current: in network mode first the
// server connection (3, and nothing else done, when none came about;
// kNoEngineSimAnnounced when the search for engine-sim found none, and the
// failed creation's box then shows SearchFailureText()), then the textures,
// then the fixed GL state. 0 on success.
std::int32_t InitRendering();

// The message boxes: a failing creation step's (caption kCreationErrorCaption),
// a failing release's (kReleaseErrorCaption) and the class's that stays
// registered (kUnregisterErrorCaption), worded as they have always been.
inline constexpr const char* kCreationErrorCaption = "Error";
inline constexpr const char* kRegisterClassError = "Failed To Register The Window Class.";
inline constexpr const char* kCreateWindowError = "Window creation error.";
inline constexpr const char* kDeviceContextError = "Cant't create a GL device context.";
inline constexpr const char* kChoosePixelFormatError = "Cant't Find A Suitable PixelFormat.";
inline constexpr const char* kSetPixelFormatError = "Cant't set PixelFormat.";
inline constexpr const char* kCreateContextError = "Cant't create a GL rendering context.";
inline constexpr const char* kActivateContextError = "Cant't activate the GL rendering context.";
inline constexpr const char* kInitRenderingError = "initialization failed.";
inline constexpr const char* kReleaseErrorCaption = " Shutdown Error";
inline constexpr const char* kReleaseContextsError = "Release of DC and RC failed.";
inline constexpr const char* kDeleteContextError = "Release of Rendering Context failed.";
inline constexpr const char* kReleaseDeviceContextError = "Release of Device Context failed.";
inline constexpr const char* kDestroyWindowError = "Could not release hWnd.";
inline constexpr const char* kUnregisterErrorCaption = "SHUTDOWN ERROR";
inline constexpr const char* kUnregisterClassError = "Could Not Unregister Class.";

}  // namespace panel
