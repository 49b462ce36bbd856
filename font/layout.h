// layout: the font module's internal pieces shared by measuring, drawing and the single-pass layout:
// saturating float-to-int conversion, wrapping 32-bit arithmetic, glyph drawing over a view of a
// text, and the single-pass layout's line records. Not a public interface: font.h is.
//
//   int32_t pen = TruncSat(float(pen) + float(w) * sx);
//   std::vector<lin> lines;
//   Vector r = LayoutOld(font, text, box, 0, &lines);
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "font/font.h"

namespace orbivane {

// ---- arithmetic ---------------------------------------------------------------------------------
// Truncates toward zero; NaN gives 0, values beyond the int32 range give its nearest end.
inline int32_t TruncSat(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
// 32-bit sums and differences that wrap around instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// The advances (charw + hspacing) of codes 0..255; a code above 255 reads its low 8 bits.
std::array<int32_t, 256> AdvanceTable(const Font& f);

// wraptext with a 256-entry width table, filling only wrappedlines() (no list of strings).
void WrapLines(std::u16string_view text, int32_t width, const std::array<int32_t, 256>& widths,
               int32_t lookback, int32_t hyphenate);

// ---- drawing ------------------------------------------------------------------------------------
// Font::line over a view of a text: snaps (x, y) to stagger, draws each glyph (into the pixmap when
// given) and returns the advance less the spacing after the last glyph.
int32_t DrawGlyphRun(Font& f, std::u16string_view text, int32_t x, int32_t y, int32_t unscaled,
                     const Ref<Pixmap>& pixmap);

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
