// The pixel arithmetic of showing a layout on a screen: which layout a page
// of a given size shows, where each dial lands in the drawing buffer, and
// what part of the native panel's picture it shows there. A dial is drawn as
// a crop, on whole pixels, of the native panel's picture at some size (the
// one whose dial is about as large as the dial's place), so every layout
// shows exactly the native panel's dials, readouts included. Pure functions.
#pragma once

#include <vector>

#include "render/dial_layouts.h"

namespace panel {

// What the page was asked for; Auto follows the screen's shape.
enum class LayoutRequest { Auto, Panel, Wide, Dials };
enum class PageLayout { Panel, Wide, DialRow, DialColumn };

// Auto: wide when wider than tall, else the panel. Dials: a row, or a
// column when taller than wide. Panel and Wide as asked.
PageLayout ChoosePageLayout(LayoutRequest request, int width, int height);

// Pixels, x from the left and y from the top of the drawing buffer.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The largest copy of a layout that fits width x height pixels, centred:
// pixels per layout unit and the top-left corner of the layout's extent.
struct LayoutFit {
  double scale = 0;
  double left = 0;
  double top = 0;
};
LayoutFit FitLayout(const Layout& layout, int width, int height);

// The native panel's pixels per dial-plane unit at a height of height pixels.
double PanelPixelsPerUnit(int height);

// A perspective frustum's window on the near plane (eye-space units).
struct Frustum {
  double left = 0;
  double right = 0;
  double bottom = 0;
  double top = 0;
};

// One dial on the screen: the native panel of panelWidth x panelHeight
// pixels, its pixels source (the square around the dial's rim) drawn 1:1
// at target; frustum is the panel's projection narrowed to source.
struct DialView {
  Dial dial = Dial::Torque1;
  PixelRect target;
  PixelRect source;
  int panelWidth = 0;
  int panelHeight = 0;
  Frustum frustum;
};

// The views of a layout's dials on a drawing buffer of width x height
// pixels (each at least 1), in the layout's order. Each target lies inside
// its square's place, centred there; the rim touches the place's sides
// within 2 pixels.
std::vector<DialView> PlanDialViews(const Layout& layout, int width, int height);

}  // namespace panel
