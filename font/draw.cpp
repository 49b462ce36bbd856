// Measuring and drawing text with a font: height, linelength, line, Size and Draw, and their UTF-8
// forms. Each code point (a surrogate pair is one) is measured and drawn by the glyph FindGlyph
// gives, kerned against the code point before it on its line.
// Scaled positions are computed in 32-bit floats and truncated toward zero (saturating).
#include <algorithm>

#include "font/font.h"
#include "font/layout_internal.h"
#include "font/wrap.h"
#include "platform/graphics.h"
#include "runtime/arith.h"

namespace orbivane {
namespace {

// Look-back of the wrapping that Draw and Size use.
constexpr int32_t kDrawLookback = 15;
constexpr int32_t kSizeLookback = -1;  // the default, 9

bool IsSeparator(char16_t c) { return c == 10 || c == 255; }

// Unwrapped width: the sum of the advances and kerning, the spacing after the last character
// included.
int32_t RunWidth(const Font& f, std::u16string_view text) {
  const FontSet* kerning = Kerns(f) ? f.set.get() : nullptr;
  const int8_t* latin = kerning ? kerning->LatinKerning() : nullptr;
  const int32_t* table = f.charw.size() >= 256 ? f.charw.data() : nullptr;
  const uint32_t hs = uint32_t(f.hspacing);
  uint32_t w = 0;  // wrapping, as AddWrap does
  int32_t prev = -1;
  std::size_t i = 0;
  // NOTE: written out rather than through ForEachGlyph: measuring is the hot path of wrapping
  // and of the game's labels. Codes 0..255 (kerned by the Latin table, when it has them all)
  // first, in a tight loop; the rest from the first code point beyond them.
  if (table && (!kerning || latin)) {
    for (; i < text.size() && text[i] < 256; ++i) {
      const char16_t c = text[i];
      w += uint32_t(table[c]) + hs;
      if (latin && prev >= 0) {
        const int8_t a = latin[std::size_t(prev) << 8 | c];
        w += uint32_t(a != FontSet::kFarKern ? int32_t(a) : kerning->Kerning(prev, c));
      }
      prev = c;
    }
  }
  while (i < text.size()) {
    const char16_t c = text[i];
    int32_t cp = c;
    int units = 1;
    if (c < 256 && table) {
      w += uint32_t(table[c]) + hs;
    } else {
      if (c >= 0xD800) cp = CodePointAt(text, i, &units);
      w += uint32_t(FindGlyph(f, cp).width) + hs;
    }
    if (kerning && prev >= 0) {
      const int8_t a = latin && (prev | cp) < 256 ? latin[std::size_t(prev) << 8 | std::size_t(cp)] : FontSet::kFarKern;
      w += uint32_t(a != FontSet::kFarKern ? a : kerning->Kerning(prev, cp));
    }
    prev = cp;
    i += std::size_t(units);
  }
  return int32_t(w);
}

// x snapped toward zero to a multiple of step (0 = no snapping); wraps instead of overflowing.
int32_t Snap(int32_t v, int32_t step) {
  if (step == 0) return v;
  return static_cast<int32_t>(static_cast<uint32_t>((int64_t(v) / step) * step));
}

// One line of Draw: its characters and its width.
struct LaidLine {
  std::u16string_view text;
  int32_t width;
};

}  // namespace

std::array<int32_t, 256> AdvanceTable(const Font& f) {
  std::array<int32_t, 256> t;
  for (int32_t c = 0; c < 256; ++c) t[c] = AddWrap(f.CharWidth(c), f.hspacing);
  return t;
}

int32_t DrawGlyphRun(Font& f, std::u16string_view text, int32_t x, int32_t y, int32_t unscaled,
                     const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  x = Snap(x, f.stagger);
  y = Snap(y, f.stagger);
  float sx = 1, sy = 1;
  if (unscaled == 0) GetScale(sx, sy);
  int32_t pen = 0;
  ForEachGlyph(f, text, [&](const GlyphCell& g, int32_t kern, std::size_t, int) {
    if (kern != 0) pen = Widen(pen, kern, sx);
    const int32_t gx = AddWrap(x, pen);
    if (!g.image) {
      // a box of a font without cells: nothing to draw
    } else if (pixmap) {
      RenderCellToPixmap(f, g, gx, AddWrap(y, g.dy), pixmap, blend);
    } else {
      DrawImage(*g.image, float(gx), float(AddWrap(y, g.dy)), g.frame);
    }
    pen = Widen(pen, AddWrap(f.hspacing, g.width), sx);
  });
  return TruncSat(float(pen) - float(f.hspacing) * sx);
}

int32_t Font::height() const { return AddWrap(charh, vspacing); }

int32_t Font::linelength(const String& text) const {
  const int32_t sum = RunWidth(*this, text);
  return sum != 0 ? SubWrap(sum, hspacing) : 0;
}

int32_t Font::line(const String& text, int32_t x, int32_t y, int32_t unscaled,
                   const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  return DrawGlyphRun(*this, text, x, y, unscaled, pixmap, blend);
}

Vector Font::Size(const String& text, std::optional<Vector> box) const {
  int32_t width = 0, lines = 0;
  auto measure = [&](std::u16string_view l) {
    const int32_t sum = RunWidth(*this, l);
    width = std::max(width, sum != 0 ? SubWrap(sum, hspacing) : 0);
    ++lines;
  };
  if (box && box->x != 0) {
    for (const linedata& l : WrapLines(text, box->x, *this, kSizeLookback))
      measure(l.text);
  } else {
    std::size_t from = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (!IsSeparator(text[k])) continue;
      measure(std::u16string_view(text).substr(from, k - from));
      from = k + 1;
    }
    if (from < text.size()) measure(std::u16string_view(text).substr(from));
  }
  int32_t h = 0;
  for (int32_t k = 0; k < lines; ++k) h = AddWrap(h, height());
  if (h != 0) h = SubWrap(h, vspacing);
  return Vector::Create(width, h, static_cast<int32_t>(text.size()));
}

namespace {

// Draw's layout: calls line(text, lineY, widest) for each line it counts, in order (lineY the line's
// top below y, widest the widest line so far including this one, scaled), and returns Draw's
// result.
template <class LineFn>
Vector LayOutAsDrawn(const Font& f, const String& text, const std::optional<Vector>& box, int32_t unscaled,
                     LineFn&& line) {
  float sx = 1, sy = 1;
  if (unscaled == 0) GetScale(sx, sy);
  if (sx == 0 || sy == 0 || !f.image) return Vector{};
  const int32_t boxw = box ? box->x : 0, boxh = box ? box->y : 0, boxz = box ? box->z : 0;

  std::u16string_view t = text;
  if (boxz < 0) t = {};
  else if (boxz > 0) t = t.substr(0, std::min<std::size_t>(t.size(), std::size_t(boxz)));

  // The lines, with their unscaled widths.
  std::vector<linedata> wrapped;
  std::vector<LaidLine> lines;
  if (boxw != 0) {
    wrapped = WrapLines(t, TruncSat(float(boxw) / sx), f, kDrawLookback);
    lines.reserve(wrapped.size());
    for (const linedata& l : wrapped) lines.push_back({l.text, l.width});
  } else {
    std::size_t from = 0;
    for (std::size_t k = 0; k <= t.size(); ++k) {
      if (k < t.size() && !IsSeparator(t[k])) continue;
      lines.push_back({t.substr(from, k - from), RunWidth(f, t.substr(from, k - from))});
      from = k + 1;
    }
  }

  Vector result;
  int32_t lineY = 0;
  for (LaidLine& l : lines) {
    l.width = TruncSat(float(l.width) * sx);
    const float bottom = float(lineY) + float(f.charh) * sy;
    if (boxh != 0 && bottom > float(boxh)) break;
    result.y = TruncSat(bottom);
    result.x = std::max(result.x, l.width);
    line(l.text, lineY, result.x);
    lineY = TruncSat(float(lineY) + float(f.height()) * sy);
  }
  return result;
}

}  // namespace

Vector Font::Draw(const String& text, int32_t x, int32_t y, int32_t align,
                  std::optional<Vector> box, int32_t draw, int32_t unscaled,
                  const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  const int32_t boxw = box ? box->x : 0;
  if (boxw != 0 && image) {
    float sx = 1, sy = 1;
    if (unscaled == 0) GetScale(sx, sy);
    if (sx != 0 && sy != 0)
      if (Ref<Font> self = weak_from_this().lock()) fontmodule().measurefont = self;
  }
  return LayOutAsDrawn(*this, text, box, unscaled, [&](std::u16string_view line, int32_t lineY, int32_t widest) {
    if (draw == 0) return;
    // The offset follows the widest line so far, not the line's own width.
    int32_t offset = 0;
    if (align == RALIGN) offset = SubWrap(boxw, widest);
    // NOTE: halved in 64 bits, where the half always fits back into 32; wrapping the difference
    // first would send a line centred in a far negative box to the far positive side.
    else if (align == CENTER) offset = static_cast<int32_t>((int64_t{boxw} - widest) / 2);
    DrawGlyphRun(*this, line, AddWrap(x, offset), AddWrap(y, lineY), unscaled, pixmap, blend);
  });
}

Vector Font::SizeAsDrawn(const String& text, std::optional<Vector> box, int32_t unscaled) const {
  return LayOutAsDrawn(*this, text, box, unscaled, [](std::u16string_view, int32_t, int32_t) {});
}

// ---- UTF-8 ---------------------------------------------------------------------------------------

int32_t Font::linelengthUtf8(std::string_view utf8) const { return linelength(FromUtf8(utf8)); }

Vector Font::SizeUtf8(std::string_view utf8, std::optional<Vector> box) const {
  return Size(FromUtf8(utf8), box);
}

Vector Font::DrawUtf8(std::string_view utf8, int32_t x, int32_t y, int32_t align,
                      std::optional<Vector> box, int32_t draw, int32_t unscaled,
                      const Ref<Pixmap>& pixmap, const PixelBlend& blend) {
  return Draw(FromUtf8(utf8), x, y, align, box, draw, unscaled, pixmap, blend);
}

}  // namespace orbivane
