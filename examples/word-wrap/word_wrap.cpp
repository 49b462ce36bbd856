// word-wrap: word wrapping with hyphenation. Wraps one paragraph to three widths with wraptext and
// prints each line with its width (lines keep the space they broke after; a word too long for a
// line is split with a hyphen), then draws the paragraph in three columns of those widths with
// Font::Draw, which wraps the same way, a guide line marking each column's edge. No window.
//
//   word-wrap [OUT.png]        (default: word-wrap.png)
#include <cstdio>
#include <string>

#include "font/font.h"
#include "font/wrap.h"
#include "image/pixmap.h"
#include "columns.h"

using namespace orbivane;

namespace {

constexpr uint32_t kBackground = 0xFF1D2433, kGuide = 0xFF55607A, kInk = 0xFFE8ECF4;

// wraptext measures each character with a function: here the default font's advances. Look-back
// 15 (how far back a break is looked for) and hyphenation on, as Font::Draw wraps.
void PrintLines(int width) {
  std::printf("width %d:\n", width);
  wraptext(columns::kText, width, fontcharwidth, 15, 1, u"");
  for (const linedata& line : wrappedlines())
    std::printf("  [%s] %d px\n", ToUtf8(line.text).c_str(), line.width);
}

void DrawColumns(Font& font, const Ref<Pixmap>& p) {
  for (int y = 0; y < columns::kHeight; ++y)
    for (int x = 0; x < columns::kWidth; ++x) WritePixel(p, x, y, kBackground);
  font.setpixcolor(static_cast<int32_t>(kInk));
  for (int i = 0; i < 3; ++i) {
    const int x = columns::ColumnX(i), w = columns::kWidths[i];
    for (int y = 4; y < columns::kHeight - 4; ++y) WritePixel(p, x + w, y, kGuide);
    font.Draw(IntToString(w) + u" px", x, 4, Font::LALIGN, std::nullopt, 1, 1, p);
    // The box's x is the wrapping width; 0 for its y and z: no height or character limit.
    font.Draw(columns::kText, x, columns::kTop, Font::LALIGN, Vector::Create(w, 0, 0), 1, 1, p);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "word-wrap.png";
  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");  // the first font loaded is the default
  if (!font) {
    std::fprintf(stderr, "word-wrap: the embedded font does not load\n");
    return 1;
  }
  for (int width : columns::kWidths) PrintLines(width);

  Ref<Pixmap> picture = CreatePixmap(columns::kWidth, columns::kHeight, PixelFormat::RGBA8888);
  DrawColumns(*font, picture);
  if (!SavePixmapPNG(picture, FromUtf8(out), 9)) {
    std::fprintf(stderr, "word-wrap: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: the paragraph in three columns\n", out.c_str());
  return 0;
}
