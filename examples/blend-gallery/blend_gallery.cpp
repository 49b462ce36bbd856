// blend-gallery: composites one image onto another with each of the 144 blend modes and writes a
// labelled contact sheet as a PNG, without a window (it links no SDL and no GL). Shows pixmaps,
// the blend-mode catalogue, blendpixmap, text drawn into a pixmap with the embedded font, and
// saving a PNG.
//
//   blend-gallery [OUT.png]        (default: blend-gallery.png)
#include <cstdio>
#include <string>

#include "colour/blend.h"
#include "font/font.h"
#include "image/pixmap.h"
#include "gallery.h"

using namespace orbivane;

namespace {

// A pixmap of the tile's size filled with f(x, y).
Ref<Pixmap> Fill(uint32_t (*f)(int, int)) {
  Ref<Pixmap> p = CreatePixmap(gallery::kTileW, gallery::kTileH, PixelFormat::RGBA8888);
  for (int y = 0; y < gallery::kTileH; ++y)
    for (int x = 0; x < gallery::kTileW; ++x) WritePixel(p, x, y, f(x, y));
  return p;
}

// Copies src onto dst at (x, y), pixel for pixel.
void Copy(const Ref<Pixmap>& dst, int x, int y, const Ref<Pixmap>& src) {
  for (int j = 0; j < PixmapHeight(src); ++j)
    for (int i = 0; i < PixmapWidth(src); ++i) WritePixel(dst, x + i, y + j, ReadPixel(src, i, j));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "blend-gallery.png";
  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");
  if (!font) {
    std::fprintf(stderr, "blend-gallery: the embedded font does not load\n");
    return 1;
  }
  initblend();

  Ref<Pixmap> sheet = CreatePixmap(gallery::kSheetW, gallery::kSheetH, PixelFormat::RGBA8888);
  for (int y = 0; y < gallery::kSheetH; ++y)
    for (int x = 0; x < gallery::kSheetW; ++x) WritePixel(sheet, x, y, gallery::kBackground);

  const Ref<Pixmap> source = Fill(gallery::SourcePixel);
  const Ref<Pixmap> backdrop = Fill(gallery::BackdropPixel);
  font->setpixcolor(static_cast<int32_t>(0xFFE8E8E8));
  for (int i = 0; i < static_cast<int>(kBlendModeCount); ++i) {
    const BlendModeEntry& m = blendmodes()[i];
    const int x = gallery::TileX(i), y = gallery::TileY(i);

    // The tile: the backdrop, then the source composited onto it through mode m.
    Ref<Pixmap> tile = ConvertPixmap(backdrop, PixelFormat::RGBA8888);
    setblendmode(m.mode, BLENDR | BLENDG | BLENDB | BLENDA);
    blendpixmap(tile, 0, 0, source, 255);
    Copy(sheet, x, y, tile);

    // The label: the mode's name without its "blend" prefix, centred and wrapped under the tile.
    // Text drawn into a pixmap goes through the current blend mode, so back to normal first.
    setblendmode(blendnormal, BLENDR | BLENDG | BLENDB | BLENDA);
    const std::string name(m.name.substr(m.name.rfind("blend", 0) == 0 ? 5 : 0));
    font->Draw(Str(name), x, y + gallery::kTileH + 1, Font::CENTER,
               Vector::Create(gallery::kTileW, gallery::kLabelH, 0), 1, 1, sheet);
  }

  if (!SavePixmapPNG(sheet, FromUtf8(out), 9)) {
    std::fprintf(stderr, "blend-gallery: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %zu blend modes\n", out.c_str(), kBlendModeCount);
  return 0;
}
