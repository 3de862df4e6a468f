// Where the eight dials go: one table of layouts, each dial's square in the
// layout's own units (origin at the layout's centre, y upwards), and the
// strips of chosen dials the page can show. The native panel's composition
// is the table's panel row, in the dial plane's eye-space units: the dial
// drawers take their centres from it.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "render/panel_math.h"

namespace panel {

// The eight dials, in the order of the names the page takes.
enum class Dial { Torque1, Torque2, Propeller1, Propeller2, Itt1, Itt2, NhNl1, NhNl2 };
inline constexpr std::size_t kDialCount = 8;

DialRow RowOf(Dial dial);
Column ColumnOf(Dial dial);
Dial DialAt(DialRow row, Column column);

// A dial's square: its centre and half its side, in a layout's units.
struct DialSquare {
  double x = 0;
  double y = 0;
  double half = 0;
};

struct DialPlace {
  Dial dial = Dial::Torque1;
  DialSquare square;
};

enum class LayoutName { Panel, Wide };

// A layout: its extent (width x height, centred on the origin) and the
// squares of the dials it shows, in drawing order.
struct Layout {
  double width = 0;
  double height = 0;
  std::vector<DialPlace> dials;
};

// Panel: the native panel's picture, 400 x 800 in proportion, each dial's
// square the one around its rim. Wide: 4 x 2 squares, torque and propeller
// pairs on top, ITT and NH/NL pairs below, engine 1 left in each pair.
const Layout& LayoutOf(LayoutName name);

// The chosen dials in the order given, side by side in one row, or one
// above the other (the first on top) when column is true.
Layout DialStrip(std::span<const Dial> dials, bool column);

// The dial's square in the native panel's eye space (the dial plane).
DialSquare PanelSquare(Dial dial);

// Half the height of the dial plane that the panel's projection shows.
double PanelHalfHeight();

}  // namespace panel
