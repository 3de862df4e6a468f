// The panel as a web page: the panel's own drawing code, compiled to
// WebAssembly, draws into the page's canvas through emscripten's GL 1.1
// emulation over WebGL. The page's script owns the loop and the live values:
// it writes each message's readings into PageReadings() and calls
// DrawPageFrame() once per display frame.
#include <GL/glut.h>
#include <emscripten.h>

#include <type_traits>

#include "render/panel_frame.h"
#include "render/panel_textures.h"
#include "render/viewport.h"
#include "runtime/engine_readings.h"

namespace {

// The page writes the ten readings as doubles in message order.
static_assert(std::is_standard_layout_v<panel::EngineReadings> &&
              sizeof(panel::EngineReadings) == 10 * sizeof(double));

panel::EngineReadings Readings;
// Whether the browser gave the page a WebGL context to draw with.
bool CanDraw = false;

// The one thing of GL 1.1 the drawing code uses that the emulation passes to
// WebGL unchanged and WebGL refuses: a texture's internal format given as its
// component count (1 to 4) instead of the format's name.
EM_JS(void, AcceptComponentCounts, (), {
  const gl = Module.ctx;
  const texImage2D = gl.texImage2D.bind(gl);
  const named = [gl.LUMINANCE, gl.LUMINANCE_ALPHA, gl.RGB, gl.RGBA];
  gl.texImage2D = function(target, level, internalFormat, ...rest) {
    const format = internalFormat >= 1 && internalFormat <= 4 ? named[internalFormat - 1] : internalFormat;
    return texImage2D(target, level, format, ...rest);
  };
});

// The native panel's size, which the page scales.
constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 800;

}  // namespace

extern "C" {

// False when the browser has no WebGL (missing, or turned off): then nothing
// else here may be called.
EMSCRIPTEN_KEEPALIVE bool PageCanDraw() { return CanDraw; }

// The readings the next frame draws: ten doubles in EngineReadings' order.
EMSCRIPTEN_KEEPALIVE panel::EngineReadings* PageReadings() { return &Readings; }

// The canvas's drawing buffer was resized to width x height pixels.
EMSCRIPTEN_KEEPALIVE void ResizePage(int width, int height) { panel::ResizeViewport(width, height); }

EMSCRIPTEN_KEEPALIVE void DrawPageFrame() { panel::DrawPanel(Readings); }

}  // extern "C"

int main(int argc, char** argv) {
  glutInit(&argc, argv);
  // No alpha channel: the page shows the panel opaque, as a window does.
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(kPanelWidth, kPanelHeight);
  // The emulation is set up only for a context made by GLUT; 0 when the
  // browser makes none.
  if (glutCreateWindow("Engine panel") == 0) return 0;
  CanDraw = true;
  AcceptComponentCounts();
  panel::UploadTextures();
  panel::SetDrawingState();
  panel::ResizeViewport(kPanelWidth, kPanelHeight);
  return 0;
}
