// Text into pixmaps (a glyph cell at a time, its rows through the compositing of colour/blend.h), the
// colour override, font export (PNG glyph sheet plus the "SFNT" metrics file) and the comparisons
// for sorting font lists.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "colour/blend.h"
#include "font/font.h"
#include "font/layout_internal.h"
#include "runtime/arith.h"

namespace orbivane {
namespace {

// trunc((charh + vspacing) * (S / 255 + hspacing)), every intermediate a 32-bit float.
int32_t FontSize(const Font& f) {
  int64_t sum = 0;
  for (int c = 0; c < 256; ++c) sum += f.CharWidth(c);
  float s = float(sum);
  float q = s / 255.0f;
  float t = q + float(f.hspacing);
  float h = float(int64_t(f.charh) + f.vspacing);
  float size = h * t;
  return TruncSat(size);
}

int Sign(int64_t d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

int CompareText(const String& a, const String& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The cell's top-left corner at (x, y), pixel by pixel. A column left of the pixmap is skipped and
// one at or past its right edge ends the glyph; within a column a row above is skipped and one at
// or past the bottom ends the column. Positions are formed in 64 bits, so no pen position wraps.
void RenderCellPixelByPixel(const Pixmap& glyph, int cols, int rows, const std::optional<uint32_t>& tint, int x,
                            int y, const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  const int64_t pw = pixmap->Width(), ph = pixmap->Height();
  for (int gx = 0; gx < cols; ++gx) {
    const int64_t tx = int64_t(x) + gx;
    if (tx < 0) continue;
    if (tx >= pw) break;
    for (int gy = 0; gy < rows; ++gy) {
      const int64_t ty = int64_t(y) + gy;
      if (ty < 0) continue;
      if (ty >= ph) break;
      uint32_t src = glyph.ReadPixel(gx, gy);
      if ((src >> 24) == 0) continue;
      if (tint) src = Font::getpixel(src, *tint);
      BlendPixelWith(blend, pixmap, int(tx), int(ty), src, 255);
    }
  }
}

}  // namespace

// ---- rendering into a pixmap ---------------------------------------------------------------

// The cell's top-left corner at (x, y); what lies outside the pixmap is left out.
void RenderGlyphToPixmap(const Font& f, int code, int x, int y, const Ref<Pixmap>& pixmap,
                         const PixelBlend& blend) {
  RenderCellToPixmap(f, GlyphCell{&f.image, int32_t(uint32_t(code) & 255u), f.maxw, f.charh, 0}, x, y,
                     pixmap, blend);
}

// The cell of a glyph from any page (or the replacement or box), recoloured by f's override.
// NOTE: only the part of the cell with ink can change the target (compositing leaves it as it was
// for a source of alpha 0, whatever the mode and flags), so that part alone is composited, a row at
// a time; the frame remembers where its ink is. A cell drawn into its own frame goes pixel by
// pixel, reading each pixel as the glyph had it then.
void RenderCellToPixmap(const Font& f, const GlyphCell& g, int x, int y, const Ref<Pixmap>& pixmap,
                        const PixelBlend& blend) {
  if (!pixmap || !g.image || !*g.image) return;
  const Image& image = **g.image;
  if (g.frame < 0 || std::size_t(g.frame) >= image.frames.size() || !image.frames[std::size_t(g.frame)]) return;
  const Pixmap& glyph = *image.frames[std::size_t(g.frame)];
  // NOTE: maxw and charh may exceed the frame (a font assembled by hand); past the frame the
  // cell is transparent, which would leave the target unchanged anyway.
  const int cols = std::clamp(g.cellw, 0, glyph.Width());
  const int rows = std::clamp(g.cellh, 0, glyph.Height());
  const std::optional<uint32_t> tint =
      f.usepixrgb == 1 ? std::optional<uint32_t>(uint32_t(f.pixrgb)) : std::nullopt;
  if (pixmap.get() == &glyph) {
    RenderCellPixelByPixel(glyph, cols, rows, tint, x, y, pixmap, blend);
    return;
  }
  const Pixmap::Rect ink = glyph.InkBounds();
  const int w = std::min(ink.x + ink.w, cols) - ink.x, h = std::min(ink.y + ink.h, rows) - ink.y;
  if (w <= 0 || h <= 0) return;
  // Positions in 64 bits, so no pen position wraps.
  const int64_t tx = int64_t{x} + ink.x, ty = int64_t{y} + ink.y;
  if (tx >= pixmap->Width() || ty >= pixmap->Height() || tx + w <= 0 || ty + h <= 0) return;
  BlendRectWith(blend, glyph, ink.x, ink.y, w, h, *pixmap, static_cast<int>(tx), static_cast<int>(ty), 255, tint);
}

int32_t Font::setpixcolor(int32_t argb) {
  pixrgb = argb;
  usepixrgb = 1;
  return 0;
}

int32_t Font::clearpixcolor() {
  usepixrgb = 0;
  return 0;
}

uint32_t Font::getpixel(uint32_t p, uint32_t q) {
  uint32_t alpha = std::min(p >> 24, q >> 24);
  return alpha << 24 | (q & 0xFFFFFFu);
}

// ---- export --------------------------------------------------------------------------------

namespace {
// The metrics file of export ("SFNT"); false when it cannot be written whole.
bool WriteMetrics(const Font& f, const String& path) {
  Ref<Stream> s = WriteStream(path);
  if (!s) return false;
  try {
    s->WriteString(u"SFNT");
    s->WriteInt(1);
    writeinvertedstring(*s, f.name);
    writeinvertedstring(*s, f.author);
    s->WriteInt(f.maxw);
    s->WriteInt(f.charh);
    s->WriteInt(f.hspacing);
    s->WriteInt(f.vspacing);
    s->WriteInt(f.top);
    s->WriteInt(f.base);
    s->WriteInt(0);
    for (int c = 0; c < 256; ++c) s->WriteInt(f.CharWidth(c));
    CloseStream(s);
    return true;
  } catch (const StreamError&) {
    return false;  // dropped unclosed: the old file stays
  }
}
}  // namespace

int32_t Font::Export(const String& path, String* failed) const {
  const String stem = StripExtension(path);
  const String sheet = stem + u".png", metrics = stem + u".dat";
  // NOTE: a sheet that cannot be saved does not stop the export.
  const bool sheetok = SavePixmapPNG(constructpixmap(), sheet, 5);
  const bool metricsok = WriteMetrics(*this, metrics);
  if (sheetok && metricsok) return 0;
  if (failed) *failed = sheetok ? metrics : sheet;
  return -1;
}

// ---- comparisons ---------------------------------------------------------------------------

int Font::comparesize(const Font& a, const Font& b) {
  return Sign(int64_t(FontSize(a)) - FontSize(b));
}

int Font::comparename(const Font& a, const Font& b) { return CompareText(a.name, b.name); }

int Font::compareauthor(const Font& a, const Font& b) { return CompareText(a.author, b.author); }

}  // namespace orbivane
