#include "render/dial_views.h"

#include <algorithm>
#include <cmath>

#include "render/perspective.h"

namespace panel {

namespace {

// The panel's frustum at panelWidth x panelHeight narrowed to the pixels of
// source (y from the top).
Frustum NarrowedFrustum(int panelWidth, int panelHeight, const PixelRect& source) {
  const double top = PanelHalfHeight() * kNearPlane / -kDialPlaneZ;
  const double right = top * panelWidth / panelHeight;
  const int bottomUp = panelHeight - source.y - source.height;
  return {right * (2.0 * source.x / panelWidth - 1), right * (2.0 * (source.x + source.width) / panelWidth - 1),
          top * (2.0 * bottomUp / panelHeight - 1), top * (2.0 * (bottomUp + source.height) / panelHeight - 1)};
}

}  // namespace

PageLayout ChoosePageLayout(LayoutRequest request, int width, int height) {
  switch (request) {
    case LayoutRequest::Panel: return PageLayout::Panel;
    case LayoutRequest::Wide: return PageLayout::Wide;
    case LayoutRequest::Dials: return height > width ? PageLayout::DialColumn : PageLayout::DialRow;
    case LayoutRequest::Auto: break;
  }
  return width > height ? PageLayout::Wide : PageLayout::Panel;
}

LayoutFit FitLayout(const Layout& layout, int width, int height) {
  const double scale = std::min(width / layout.width, height / layout.height);
  return {scale, (width - scale * layout.width) / 2, (height - scale * layout.height) / 2};
}

double PanelPixelsPerUnit(int height) { return height / (2 * PanelHalfHeight()); }

std::vector<DialView> PlanDialViews(const Layout& layout, int width, int height) {
  const LayoutFit fit = FitLayout(layout, width, height);
  std::vector<DialView> views;
  for (const DialPlace& place : layout.dials) {
    const double side = 2 * place.square.half * fit.scale;
    const double left = fit.left + (layout.width / 2 + place.square.x - place.square.half) * fit.scale;
    const double top = fit.top + (layout.height / 2 - place.square.y - place.square.half) * fit.scale;
    DialView view{place.dial, {}, {}, 0, 0, {}};
    // The largest even panel height whose rim square is no larger than the place.
    const double wantedPerUnit = side / (2 * kDialRimRadius);
    view.panelHeight = std::max(2, 2 * static_cast<int>(std::floor(wantedPerUnit * PanelHalfHeight())));
    view.panelWidth = view.panelHeight / 2;
    const double perUnit = PanelPixelsPerUnit(view.panelHeight);
    const int size = std::max(1, static_cast<int>(std::floor(2 * kDialRimRadius * perUnit)));
    const DialSquare at = PanelSquare(place.dial);
    const double centreX = view.panelWidth / 2.0 + at.x * perUnit;
    const double centreY = view.panelHeight / 2.0 - at.y * perUnit;
    view.source = {static_cast<int>(std::lround(centreX - size / 2.0)),
                   static_cast<int>(std::lround(centreY - size / 2.0)), size, size};
    view.target = {static_cast<int>(std::lround(left + (side - size) / 2)),
                   static_cast<int>(std::lround(top + (side - size) / 2)), size, size};
    view.frustum = NarrowedFrustum(view.panelWidth, view.panelHeight, view.source);
    views.push_back(view);
  }
  return views;
}

}  // namespace panel
