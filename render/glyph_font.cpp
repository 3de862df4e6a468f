#include "render/glyph_font.h"

#include "render/panel_math.h"
#include "render/panel_textures.h"
#include "win32_api.h"

namespace panel {

void PrintText(std::string_view text, float x, float y) {
  constexpr float kCell = 1.0f / kGlyphGridCells;
  constexpr auto kSize = static_cast<float>(kGlyphSize);
  glBindTexture(GL_TEXTURE_2D, PanelTextures[TextureAsset::GlyphTexture]);
  glLoadIdentity();
  glTranslatef(x, y, static_cast<float>(kTextPlaneZ));
  for (char ch : text) {
    const auto cell = GlyphCellOf(static_cast<unsigned char>(ch));
    if (!cell) continue;
    const float s0 = static_cast<float>(cell->column) * kCell;
    const float s1 = s0 + kCell;
    const float t1 = 1.0f - static_cast<float>(cell->row) * kCell;
    const float t0 = t1 - kCell;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex2f(kSize, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex2f(kSize, kSize);
    glTexCoord2f(s0, t1);
    glVertex2f(0.0f, kSize);
    glEnd();
    glTranslatef(static_cast<float>(kGlyphAdvance), 0.0f, 0.0f);
  }
}

}  // namespace panel
