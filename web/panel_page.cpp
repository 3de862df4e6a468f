// The panel as a web page: the panel's own drawing code, compiled to
// WebAssembly, draws into the page's canvas through emscripten's GL 1.1
// emulation over WebGL. The page's script owns the loop and the live values:
// it writes each message's readings into PageReadings(), says what it was
// asked to show, and calls DrawPageFrame() when something may have changed;
// a frame is drawn only when it would differ from the one on the screen.
#include <GL/glut.h>
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/aircraft_profile.h"
#include "data/sim_offsets.h"
#include "render/dial_layouts.h"
#include "render/dial_views.h"
#include "render/limits_shown.h"
#include "render/panel_frame.h"
#include "render/panel_textures.h"
#include "render/redraw_decision.h"
#include "render/viewport.h"
#include "runtime/decimal_separator.h"
#include "runtime/engine_readings.h"

namespace {

// The page writes the ten readings as doubles in message order.
static_assert(std::is_standard_layout_v<panel::EngineReadings> &&
              sizeof(panel::EngineReadings) == 10 * sizeof(double));

panel::EngineReadings Readings;
// Whether the browser gave the page a WebGL context to draw with.
bool CanDraw = false;

// What the page asked for: the layout request and, for Dials, the dials.
panel::LayoutRequest Request = panel::LayoutRequest::Auto;
std::array<int, panel::kDialCount> DialIndexes{};
std::vector<panel::Dial> Dials;
int Width = 1;
int Height = 1;
double Brightness = 1;
bool Connected = false;

// The picture on the screen, when there is one.
panel::ShownPicture Shown;
bool HaveShown = false;

// For the tests: the dial views last drawn, flat (see PagePlan).
std::vector<int> Plan;

// The aircraft's limits as engine-sim sends them (LimitsText), and the
// readouts' warnings over time.
std::array<char, panel::kAircraftLimitsSize> LimitsBytes{};
panel::PanelLimitWatch Watch;

double NowSeconds() { return emscripten_get_now() / 1000; }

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

panel::Layout CurrentLayout(panel::PageLayout layout) {
  switch (layout) {
    case panel::PageLayout::Panel: return panel::LayoutOf(panel::LayoutName::Panel);
    case panel::PageLayout::Wide: return panel::LayoutOf(panel::LayoutName::Wide);
    case panel::PageLayout::DialRow: return panel::DialStrip(Dials, false);
    case panel::PageLayout::DialColumn: return panel::DialStrip(Dials, true);
  }
  return {};
}

void KeepPlan(const std::vector<panel::DialView>& views) {
  Plan.assign({static_cast<int>(views.size())});
  for (const panel::DialView& v : views) {
    Plan.insert(Plan.end(), {static_cast<int>(v.dial), v.target.x, v.target.y, v.target.width, v.source.x,
                             v.source.y, v.panelWidth, v.panelHeight});
  }
}

}  // namespace

extern "C" {

// False when the browser has no WebGL (missing, or turned off): then nothing
// else here may be called.
EMSCRIPTEN_KEEPALIVE bool PageCanDraw() { return CanDraw; }

// The readings the next frame draws: ten doubles in EngineReadings' order.
EMSCRIPTEN_KEEPALIVE panel::EngineReadings* PageReadings() { return &Readings; }

// Eight ints the page fills with dial numbers (0 torque1 ... 7 nh2) before
// SetPageLayout.
EMSCRIPTEN_KEEPALIVE int* PageDials() { return DialIndexes.data(); }

// request: 0 by the screen's shape, 1 the panel, 2 wide, 3 the first count
// dials of PageDials() (count 1 to 8; numbers outside 0..7 are left out).
EMSCRIPTEN_KEEPALIVE void SetPageLayout(int request, int count) {
  Request = static_cast<panel::LayoutRequest>(std::clamp(request, 0, 3));
  Dials.clear();
  for (int i = 0; i < std::clamp(count, 0, static_cast<int>(panel::kDialCount)); ++i) {
    if (DialIndexes[i] >= 0 && DialIndexes[i] < static_cast<int>(panel::kDialCount))
      Dials.push_back(static_cast<panel::Dial>(DialIndexes[i]));
  }
  if (Dials.empty() && Request == panel::LayoutRequest::Dials) Request = panel::LayoutRequest::Auto;
}

// The layout shown on a screen of width x height: 0 the panel (which the
// page gives a canvas of the panel's proportions), 1 wide, 2 a row of
// dials, 3 a column.
EMSCRIPTEN_KEEPALIVE int PageLayoutAt(int width, int height) {
  return static_cast<int>(panel::ChoosePageLayout(Request, width, height));
}

// The canvas's drawing buffer was resized to width x height pixels.
EMSCRIPTEN_KEEPALIVE void ResizePage(int width, int height) {
  Width = std::max(1, width);
  Height = std::max(1, height);
}

// 0.05 to 1: the picture's brightness.
EMSCRIPTEN_KEEPALIVE void SetPageBrightness(double brightness) { Brightness = std::clamp(brightness, 0.05, 1.0); }

EMSCRIPTEN_KEEPALIVE void SetPageConnected(bool connected) { Connected = connected; }

// Where the page writes the limits text engine-sim sent (at most its
// kAircraftLimitsSize bytes), before SetPageLimits with its length. True
// when it holds limits; any other text shows none.
EMSCRIPTEN_KEEPALIVE char* PageLimitsText() { return LimitsBytes.data(); }
EMSCRIPTEN_KEEPALIVE bool SetPageLimits(int length) {
  const auto size = static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(LimitsBytes.size())));
  Watch.SetLimits(panel::ReadLimitsText(std::string_view(LimitsBytes.data(), size)), NowSeconds());
  return Watch.Shown() != nullptr;
}

// Draws a frame when it would differ from the one on the screen; true when
// it drew.
EMSCRIPTEN_KEEPALIVE bool DrawPageFrame() {
  const auto layout = panel::ChoosePageLayout(Request, Width, Height);
  const panel::Layout shown = CurrentLayout(layout);
  std::vector<panel::DialView> views;
  std::vector<panel::DialExceedance> ended;
  const panel::LimitsShown* limits = Watch.Step(Readings, NowSeconds(), ended);
  panel::ShownPicture next{Readings, {}, panel::PanelPixelsPerUnit(Height), static_cast<int>(layout), Width, Height,
                           Brightness, Connected, {}};
  if (limits) next.limits = *limits;
  for (const panel::DialPlace& place : shown.dials) next.dials.push_back(place.dial);
  if (layout != panel::PageLayout::Panel) {
    views = panel::PlanDialViews(shown, Width, Height);
    for (const panel::DialView& view : views)
      next.pixelsPerUnit = std::min(next.pixelsPerUnit, panel::PanelPixelsPerUnit(view.panelHeight));
    if (views.empty()) next.pixelsPerUnit = 0;
  }
  if (HaveShown && !panel::PictureDiffers(Shown, next, panel::UserDecimalSeparator())) return false;
  if (layout == panel::PageLayout::Panel) {
    panel::ResizeViewport(Width, Height);
    panel::DrawPanel(Readings, {}, limits);
  } else {
    panel::DrawDialViews(Readings, views, Width, Height, limits);
  }
  if (Brightness < 1) panel::DimFrame(Brightness);
  KeepPlan(views);
  Shown = next;
  HaveShown = true;
  return true;
}

// The next DrawPageFrame draws whatever it finds: for a page shown again,
// whose browser may have let its picture go while hidden.
EMSCRIPTEN_KEEPALIVE void ForgetShownFrame() { HaveShown = false; }

// The dial views last drawn, for the tests: their count, then per view its
// dial, target x, y and size, source x and y, the panel's width and height.
EMSCRIPTEN_KEEPALIVE const int* PagePlan() { return Plan.data(); }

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
