#include "render/dial_marks.h"

namespace panel {

Rgb MarkRgb(MarkColour colour) {
  switch (colour) {
    case MarkColour::Green: return kGreenRgb;
    case MarkColour::Amber: return kAmberRgb;
    case MarkColour::Red: return kRedRgb;
  }
  return kRedRgb;
}

Rgb ReadoutRgb(ReadoutColour colour) {
  switch (colour) {
    case ReadoutColour::White: return {1, 1, 1};
    case ReadoutColour::Amber: return kAmberRgb;
    case ReadoutColour::Red: return kRedRgb;
  }
  return {1, 1, 1};
}

}  // namespace panel
