#include "render/dial_layouts.h"

#include <cmath>
#include <numbers>

#include "render/perspective.h"

namespace panel {

namespace {

constexpr std::array<Dial, kDialCount> kAllDials{Dial::Torque1,    Dial::Torque2, Dial::Propeller1,
                                                 Dial::Propeller2, Dial::Itt1,    Dial::Itt2,
                                                 Dial::NhNl1,      Dial::NhNl2};

Layout MakePanel() {
  // What the native panel's projection shows of the dial plane at 400 x 800.
  Layout layout{PanelHalfHeight(), 2 * PanelHalfHeight(), {}};
  for (Dial dial : kAllDials) layout.dials.push_back({dial, PanelSquare(dial)});
  return layout;
}

// Two rows of four unit squares, in the dials' own order.
Layout MakeWide() {
  Layout layout{4, 2, {}};
  for (std::size_t i = 0; i < kAllDials.size(); ++i) {
    const double x = static_cast<double>(i % 4) - 1.5;
    const double y = i < 4 ? 0.5 : -0.5;
    layout.dials.push_back({kAllDials[i], {x, y, 0.5}});
  }
  return layout;
}

}  // namespace

DialRow RowOf(Dial dial) { return static_cast<DialRow>(static_cast<int>(dial) / 2); }

Column ColumnOf(Dial dial) { return static_cast<int>(dial) % 2 == 0 ? Column::Left : Column::Right; }

Dial DialAt(DialRow row, Column column) {
  return static_cast<Dial>(static_cast<int>(row) * 2 + (column == Column::Left ? 0 : 1));
}

DialSquare PanelSquare(Dial dial) {
  return {DialCentreX(ColumnOf(dial)), DialRowY(RowOf(dial)), kDialRimRadius};
}

double PanelHalfHeight() { return -kDialPlaneZ * std::tan(kFieldOfViewY / 2 * std::numbers::pi / 180); }

const Layout& LayoutOf(LayoutName name) {
  static const Layout kLayouts[] = {MakePanel(), MakeWide()};
  return kLayouts[static_cast<int>(name)];
}

Layout DialStrip(std::span<const Dial> dials, bool column) {
  const auto count = static_cast<double>(dials.size());
  Layout layout{column ? 1 : count, column ? count : 1, {}};
  for (std::size_t i = 0; i < dials.size(); ++i) {
    const double along = static_cast<double>(i) + 0.5 - count / 2;
    layout.dials.push_back({dials[i], column ? DialSquare{0, -along, 0.5} : DialSquare{along, 0, 0.5}});
  }
  return layout;
}

}  // namespace panel
