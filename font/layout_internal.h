// The font module's private pieces, shared by its drawing and its single-pass layout: glyph
// drawing over a view of a text, and the single-pass layout's line records. Not installed; the
// public interface is font.h (and wrap.h).
//
//   std::vector<lin> lines;
//   Vector r = LayoutOld(font, text, box, 0, &lines);
//   for (const lin& l : lines) DrawGlyphRun(font, l.t, x, y + l.y, 0, nullptr, {});
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "../runtime/arith.h"
#include "font.h"

namespace orbivane {

// ---- glyphs -------------------------------------------------------------------------------------
// Where the glyph of a code point is: the image and frame to draw, the cell it is clipped to in a
// pixmap, and its advance (without hspacing).
struct GlyphCell {
  const Ref<Image>* image = nullptr;
  int32_t frame = 0;
  int32_t cellw = 0, cellh = 0;
  int32_t width = 0;
  int32_t dy = 0;  // rows down from the line's top: a fallback's glyph on the font's baseline
};

// The glyph that draws a code point in f: its own (codes 0..255, then its set's pages), else the
// first fallback that has one, else its set's replacement glyph, else a box of f's cell height.
GlyphCell FindGlyphSlow(const Font& f, int32_t codepoint);
inline GlyphCell FindGlyph(const Font& f, int32_t codepoint) {
  if (uint32_t(codepoint) < 256u) return GlyphCell{&f.image, codepoint, f.maxw, f.charh, f.CharWidth(codepoint)};
  return FindGlyphSlow(f, codepoint);
}
// True when f applies kerning pairs (it has some, and usekerning is not 0).
inline bool Kerns(const Font& f) {
  return f.usekerning != 0 && f.set && !f.set->KerningPairs().empty();
}
// True for the low half of a surrogate pair whose high half is text[i - 1].
inline bool JoinedAt(std::u16string_view text, std::size_t i) {
  return i > 0 && i < text.size() && (text[i] & 0xFC00) == 0xDC00 && (text[i - 1] & 0xFC00) == 0xD800;
}

// Calls fn(cell, kern, index, units) for each code point of text in order: its glyph, the kerning
// between it and the code point before it (0 for the first), where it starts and how many code
// units it takes.
template <class Fn>
void ForEachGlyph(const Font& f, std::u16string_view text, Fn&& fn) {
  const FontSet* kerning = Kerns(f) ? f.set.get() : nullptr;
  const int8_t* latin = kerning ? kerning->LatinKerning() : nullptr;
  // NOTE: codes 0..255 (nearly every character of a Latin text) come straight from the table.
  const int32_t* table = f.charw.size() >= 256 ? f.charw.data() : nullptr;
  int32_t prev = -1;
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    int units = 1;
    int32_t cp;
    GlyphCell g;
    if (c < 256 && table) {
      cp = c;
      g = GlyphCell{&f.image, cp, f.maxw, f.charh, table[c]};
    } else {
      cp = c < 0xD800 ? int32_t(c) : CodePointAt(text, i, &units);
      g = FindGlyph(f, cp);
    }
    int32_t kern = 0;
    if (kerning && prev >= 0) {
      const int8_t a = latin && (prev | cp) < 256 ? latin[std::size_t(prev) << 8 | std::size_t(cp)] : FontSet::kFarKern;
      kern = a != FontSet::kFarKern ? a : kerning->Kerning(prev, cp);
    }
    fn(g, kern, i, units);
    prev = cp;
    i += std::size_t(units);
  }
}

// The pixmap branch of drawing one glyph cell: the cell's top-left at (x, y), recoloured by f's
// override, clipped to the pixmap.
void RenderCellToPixmap(const Font& f, const GlyphCell& g, int x, int y, const Ref<Pixmap>& pixmap,
                        const PixelBlend& blend);

// ---- reading, and why not (fontfile.cpp) --------------------------------------------------------
// Why ReadFontWhy gave no font: not a font file; a font file whose glyph sheet or width table does
// not decode; a font set that breaks its format or its limits.
enum class FontFailure { None, NotAFont, Damaged, DamagedSet };
// Font::Read, saying why when it gives no font (a StreamError still passes out).
Ref<Font> ReadFontWhy(Stream& s, FontFailure& why);

// ---- the "gset" container (fontset.cpp) ---------------------------------------------------------
// The font record of a "gont" or "font" file whose magic was just read (see Font::Read).
Ref<Font> ReadFontRecord(Stream& s, int32_t magic);
// A font set after its magic; nullptr for one that breaks the format or its limits.
Ref<Font> ReadFontSet(Stream& s);
// True when f has more than its record to store (a page beyond block 0, a pair, a replacement).
bool NeedsFontSet(const Font& f);
// Writes f as a "gset" file; 0, or -1 having written nothing (see Font::Write).
int32_t WriteFontSet(const Font& f, Stream& s, Font::Sheet sheet);

// ---- drawing ------------------------------------------------------------------------------------
// trunc(float(pen) + float(w) * sx), the float sum every pen position and line width is made of.
// NOTE: unscaled, with both far below 2^24, every float in it is a whole number held exactly, so
// the sum is the integer one; that is what nearly every character of a text takes.
inline int32_t Widen(int32_t pen, int32_t w, float sx) {
  constexpr int32_t kExact = 1 << 22;
  if (sx == 1.0f && pen < kExact && pen > -kExact && w < kExact && w > -kExact) return pen + w;
  return TruncSat(float(pen) + float(w) * sx);
}

// Font::line over a view of a text: snaps (x, y) to stagger, draws each glyph (into the pixmap when
// given, through blend) and returns the advance less the spacing after the last glyph.
int32_t DrawGlyphRun(Font& f, std::u16string_view text, int32_t x, int32_t y, int32_t unscaled,
                     const Ref<Pixmap>& pixmap, const PixelBlend& blend = {});

// ---- the single-pass layout -------------------------------------------------------------------
// One laid-out line: its characters, its width in scaled pixels, its top below the text's top.
struct lin {
  String t;
  int32_t l = 0;
  int32_t y = 0;
};

// The layout of Font::DrawOld without drawing: returns (widest line, height, characters consumed)
// and, when lines is given, fills it with the line records (empty lines included).
Vector LayoutOld(const Font& f, std::u16string_view text, const std::optional<Vector>& box,
                 int32_t unscaled, std::vector<lin>* lines);

}  // namespace orbivane
