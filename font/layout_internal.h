// The font module's private pieces, shared by its drawing and its single-pass layout: glyph
// drawing over a view of a text, and the single-pass layout's line records. Not installed; the
// public interface is font.h (and wrap.h).
//
//   std::vector<lin> lines;
//   Vector r = LayoutOld(font, text, box, 0, &lines);
//   for (const lin& l : lines) DrawGlyphRun(font, l.t, x, y + l.y, 0, nullptr);
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "font.h"

namespace orbivane {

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
