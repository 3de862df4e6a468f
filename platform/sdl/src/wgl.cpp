// Pixel formats and GL contexts (WGL) over SDL's GL contexts.
#include <memory>

#include "layer_state.h"

namespace {

constexpr int kOnlyFormat = 1;

bool Satisfiable(const PIXELFORMATDESCRIPTOR& request) {
  constexpr DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  return request.iPixelType == PFD_TYPE_RGBA && (request.dwFlags & needed) == needed &&
         request.iLayerType == PFD_MAIN_PLANE;
}

LayerWindow* WindowWithFormat(HDC dc) {
  LayerWindow* w = FindWindowByDc(dc);
  return w != nullptr && w->pixelFormat != 0 ? w : nullptr;
}

void MakeNoneCurrent() {
  SDL_GL_MakeCurrent(nullptr, nullptr);
  Layer().currentContext = nullptr;
}

}  // namespace

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
  const LayerWindow* w = FindWindowByDc(dc);
  return w != nullptr && w->glCapable && request != nullptr && Satisfiable(*request) ? kOnlyFormat : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
  LayerWindow* w = FindWindowByDc(dc);
  if (w == nullptr || !w->glCapable || format != kOnlyFormat) return FALSE;
  if (w->pixelFormat != 0 && w->pixelFormat != format) return FALSE;
  w->pixelFormat = format;
  return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
  const LayerWindow* w = WindowWithFormat(dc);
  if (w == nullptr) return nullptr;
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  SdlContextPtr gl(SDL_GL_CreateContext(w->sdl.get()));
  // SDL makes a new context current; WGL does not.
  SDL_GL_MakeCurrent(previousWindow, previousContext);
  if (!gl) return nullptr;
  return Layer().contexts.Add(std::make_unique<LayerContext>(LayerContext{std::move(gl)}));
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
  if (context == nullptr) {
    MakeNoneCurrent();
    return TRUE;
  }
  const LayerWindow* w = WindowWithFormat(dc);
  const LayerContext* c = Layer().contexts.Find(context);
  if (w == nullptr || c == nullptr || SDL_GL_MakeCurrent(w->sdl.get(), c->gl.get()) != 0) return FALSE;
  Layer().currentContext = context;
  // Vsync where the display offers it, as a typical Windows driver does.
  SDL_GL_SetSwapInterval(1);
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  if (Layer().contexts.Find(context) == nullptr) return FALSE;
  if (Layer().currentContext == context) MakeNoneCurrent();
  Layer().contexts.Remove(context);
  return TRUE;
}

BOOL SwapBuffers(HDC dc) {
  const LayerWindow* w = FindWindowByDc(dc);
  if (w == nullptr) return FALSE;
  SDL_GL_SwapWindow(w->sdl.get());
  return TRUE;
}
