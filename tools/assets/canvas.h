// Drawing surfaces for the generator: owned cairo handles and the
// conversions from a drawn surface to the panel's picture layout.
#pragma once

#include <cairo.h>

#include <memory>

#include "render/bmp_image.h"
#include "tools/assets/image_files.h"

namespace panel::assets {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
struct PatternRelease {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;

struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
};

// A transparent ARGB surface of that size in pixels.
Surface NewSurface(int width, int height);

// A context on surface whose user space has its origin at the centre of the
// surface, x to the right and y downwards, and the surface's half-width as
// halfSize units.
Context NewCentredContext(cairo_surface_t* surface, double halfSize);

void SetColour(cairo_t* context, Colour colour);

// The surface's colours (premultiplied, so black where it is transparent),
// rows bottom-up.
RgbImage ToRgbImage(cairo_surface_t* surface);

// White where the surface is transparent, black where it is opaque, grey in
// between: the multiplier that leaves what lies under the drawing and
// removes what the drawing covers.
RgbImage ToMaskImage(cairo_surface_t* surface);

// The surface with straight alpha, rows bottom-up.
RgbaImage ToRgbaImage(cairo_surface_t* surface);

// A cairo surface holding an RgbImage, for composing pictures.
Surface FromRgbImage(const RgbImage& image);

}  // namespace panel::assets
