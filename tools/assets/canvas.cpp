#include "tools/assets/canvas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace panel::assets {

namespace {

// Calls visit(alpha, r, g, b, out) for every pixel, output rows bottom-up.
template <typename Visit>
RgbImage Convert(cairo_surface_t* surface, Visit visit) {
  cairo_surface_flush(surface);
  RgbImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = image.pixels.data() +
                        static_cast<std::size_t>(image.height - 1 - y) * image.width * 3;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t argb;
      std::memcpy(&argb, row + x * 4, 4);
      visit(static_cast<std::uint8_t>(argb >> 24), static_cast<std::uint8_t>(argb >> 16),
            static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb), out + x * 3);
    }
  }
  return image;
}

}  // namespace

Surface NewSurface(int width, int height) {
  return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

Context NewCentredContext(cairo_surface_t* surface, double halfSize) {
  Context context(cairo_create(surface));
  const double width = cairo_image_surface_get_width(surface);
  const double height = cairo_image_surface_get_height(surface);
  cairo_translate(context.get(), width / 2, height / 2);
  cairo_scale(context.get(), width / 2 / halfSize, width / 2 / halfSize);
  cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_GOOD);
  return context;
}

void SetColour(cairo_t* context, Colour colour) {
  cairo_set_source_rgb(context, colour.r, colour.g, colour.b);
}

RgbImage ToRgbImage(cairo_surface_t* surface) {
  return Convert(surface, [](std::uint8_t, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t* out) {
    out[0] = r;
    out[1] = g;
    out[2] = b;
  });
}

RgbImage ToMaskImage(cairo_surface_t* surface) {
  return Convert(surface, [](std::uint8_t a, std::uint8_t, std::uint8_t, std::uint8_t,
                             std::uint8_t* out) {
    out[0] = out[1] = out[2] = static_cast<std::uint8_t>(255 - a);
  });
}

RgbaImage ToRgbaImage(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  RgbaImage image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* out = image.pixels.data() +
                        static_cast<std::size_t>(image.height - 1 - y) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t argb;
      std::memcpy(&argb, row + x * 4, 4);
      const unsigned alpha = argb >> 24;
      for (int channel = 0; channel < 3; ++channel) {
        const unsigned premultiplied = (argb >> (16 - 8 * channel)) & 0xFF;
        out[x * 4 + channel] = static_cast<std::uint8_t>(
            alpha == 0 ? 0 : std::min(255u, (premultiplied * 255 + alpha / 2) / alpha));
      }
      out[x * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return image;
}

Surface FromRgbImage(const RgbImage& image) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = PixelAt(image, x, image.height - 1 - y);
      const std::uint32_t rgb = 0xFF000000u | (std::uint32_t{p[0]} << 16) |
                                (std::uint32_t{p[1]} << 8) | p[2];
      std::memcpy(row + x * 4, &rgb, 4);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

}  // namespace panel::assets
