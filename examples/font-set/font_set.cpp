// font-set: a font beyond 256 characters. Loads a font set (DejaVu Sans at 16 px with Latin
// Extended, Greek, Cyrillic, punctuation and currency signs, made by orbivane-font build --ranges),
// prints its pages and kerning, measures a line with kerning on and off, says which characters of
// the line the set lacks (they draw as its replacement glyph, never as another character), and
// draws the line kerned and not into a picture, then in the embedded Latin-1 font with the set as
// its fallback. Text comes as UTF-8 (DrawUtf8, SizeUtf8). No window.
//
//   font-set [OUT.png [FONT.ift]]        (defaults: font-set.png, the set beside this file)
#include <cstdio>
#include <string>

#include "font/font.h"
#include "image/pixmap.h"

using namespace orbivane;

namespace {

constexpr uint32_t kBackground = 0xFF1D2433, kInk = 0xFFE8ECF4, kLabel = 0xFF8C96AA;
constexpr int kWidth = 400, kText = 104, kRow = 24;
const char* const kLine = "AVATAR To. naïve € — Привет 日本";

void PrintSet(const Font& f) {
  std::printf("%s: %zu pages, %zu kerning pairs\n", ToUtf8(f.name).c_str(),
              f.set ? f.set->Pages().size() + 1 : 1, f.set ? f.set->KerningPairs().size() : 0);
}

// The line's width with kerning and without, and the characters the set itself lacks.
void PrintLine(Font& f) {
  std::printf("line: %s\n", kLine);
  f.usekerning = 1;
  const int kerned = f.SizeUtf8(kLine).x;
  f.usekerning = 0;
  std::printf("width: %d px kerned, %d px not\n", kerned, f.SizeUtf8(kLine).x);
  f.usekerning = 1;
  const String text = FromUtf8(kLine);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int32_t cp = CodePointAt(text, i);
    if (!f.HasGlyph(cp)) std::printf("missing: U+%04X (drawn as the replacement glyph)\n", unsigned(cp));
  }
}

void Row(Font& f, const char* label, const char* text, int row, const Ref<Pixmap>& p) {
  f.setpixcolor(static_cast<int32_t>(kLabel));
  f.DrawUtf8(label, 8, 6 + row * kRow, Font::LALIGN, std::nullopt, 1, 1, p);
  f.setpixcolor(static_cast<int32_t>(kInk));
  f.DrawUtf8(text, kText, 6 + row * kRow, Font::LALIGN, std::nullopt, 1, 1, p);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "font-set.png";
  const std::string path = argc > 2 ? argv[2] : FONT_SET_DEFAULT_FONT;
  RegisterEmbeddedFont();
  Ref<Font> fixed = loadfont(u"incbin::vemofont.ift");  // one page: codes 0 to 255
  Ref<Font> set = loadfont(FromUtf8(path));
  if (!fixed || !set) {
    std::fprintf(stderr, "font-set: %s is not a font file\n", path.c_str());
    return 1;
  }
  PrintSet(*set);
  PrintLine(*set);

  Ref<Pixmap> picture = CreatePixmap(kWidth, 6 + 3 * kRow, PixelFormat::RGBA8888);
  for (int y = 0; y < PixmapHeight(picture); ++y)
    for (int x = 0; x < PixmapWidth(picture); ++x) WritePixel(picture, x, y, kBackground);
  Row(*set, "kerned", kLine, 0, picture);
  set->usekerning = 0;
  Row(*set, "not kerned", kLine, 1, picture);
  set->usekerning = 1;
  // The embedded font draws what it has; the set stands in for the rest.
  fixed->base = 14;  // its baseline row, which the embedded file leaves at 0
  fixed->fallbacks = {set};
  fixed->setpixcolor(static_cast<int32_t>(kInk));
  set->setpixcolor(static_cast<int32_t>(kLabel));
  set->DrawUtf8("fallback", 8, 6 + 2 * kRow, Font::LALIGN, std::nullopt, 1, 1, picture);
  fixed->DrawUtf8("Fixed 9x18 with DejaVu: Ωμέγα, Привет €", kText, 6 + 2 * kRow + 3, Font::LALIGN, std::nullopt, 1, 1,
                  picture);
  if (!SavePixmapPNG(picture, FromUtf8(out), 9)) {
    std::fprintf(stderr, "font-set: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: the line kerned, not kerned, and through a fallback\n", out.c_str());
  return 0;
}
