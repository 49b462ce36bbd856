// Small in-memory fonts and a reader of the glyphs the headless backend recorded, for the text
// measuring, wrapping and layout tests.
#pragma once

#include <string>
#include <vector>

#include "font/font.h"
#include "platform/backend.h"
#include "backends/headless/headless.h"

namespace orbivane::testing {

// A font of blank 4 x 18 cells with every width w (codes 0..255), the spacing given.
inline Ref<Font> MakeFont(int32_t w, int32_t charh = 18, int32_t hspacing = 0, int32_t vspacing = 0) {
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(CreatePixmap(16 * 4, 16 * charh, PixelFormat::RGBA8888), 4, charh, 0, 256, 0);
  f->charw.assign(256, w);
  f->charh = charh;
  f->maxw = 4;
  f->hspacing = hspacing;
  f->vspacing = vspacing;
  return f;
}

// One glyph the text drawing recorded.
struct Glyph {
  double x, y;
  int frame;
  bool operator==(const Glyph&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Glyph& g) {
  return o << "(" << g.x << "," << g.y << ",#" << g.frame << ")";
}

// The image draws of the frame so far.
inline std::vector<Glyph> DrawnGlyphs() {
  std::vector<Glyph> out;
  for (const DrawCommand& c : PendingDrawList())
    if (c.kind == DrawKind::Image) out.push_back({c.x, c.y, c.frame});
  return out;
}

// The x of the first glyph drawn on each distinct y, in drawing order: where each line started.
inline std::vector<std::pair<double, double>> LineStarts() {
  std::vector<std::pair<double, double>> out;
  for (const Glyph& g : DrawnGlyphs())
    if (out.empty() || out.back().second != g.y) out.push_back({g.x, g.y});
  return out;
}

}  // namespace orbivane::testing
