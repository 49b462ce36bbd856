// pixmap-png: pixel buffers and PNG files, without a window. Paints a picture pixel by pixel into
// an RGBA pixmap, draws a caption into it with the embedded font, saves it as a PNG, reads the file
// back and compares it with the pixmap, then converts the picture to 8-bit grey and saves that.
//
//   pixmap-png [OUT.png]        (default: pixmap-png.png; the grey copy goes to OUT-grey.png)
#include <cstdio>
#include <string>

#include "font/font.h"
#include "image/pixmap.h"
#include "image/png.h"
#include "pattern.h"

using namespace orbivane;

namespace {

// A PNG file as a pixmap (RGBA8888, RGB888 or I8, as the file has it), or nullptr.
Ref<Pixmap> LoadPng(const std::string& path) {
  Ref<Stream> s = ReadStream(FromUtf8(path));
  if (!s) return nullptr;
  Ref<Pixmap> p;
  try {
    p = ReadPngStream(*s);
  } catch (const StreamError&) {  // the file ends early
  }
  CloseStream(s);
  return p;
}

// How many pixels of a and b differ, compared as packed ARGB; -1 when their sizes differ.
int Differences(const Ref<Pixmap>& a, const Ref<Pixmap>& b) {
  if (PixmapWidth(a) != PixmapWidth(b) || PixmapHeight(a) != PixmapHeight(b)) return -1;
  int n = 0;
  for (int y = 0; y < PixmapHeight(a); ++y)
    for (int x = 0; x < PixmapWidth(a); ++x) n += ReadPixel(a, x, y) != ReadPixel(b, x, y);
  return n;
}

const char* FormatName(PixelFormat f) {
  switch (f) {
    case PixelFormat::I8: return "grey";
    case PixelFormat::RGB888: return "RGB";
    case PixelFormat::RGBA8888: return "RGBA";
    default: return "other";
  }
}

bool Fail(const std::string& what) {
  std::fprintf(stderr, "pixmap-png: %s\n", what.c_str());
  return false;
}

bool Run(const std::string& out) {
  const std::string grey = ToUtf8(StripExtension(FromUtf8(out))) + "-grey.png";

  // Pixels cross the interface as packed ARGB, whatever the pixmap's own layout in memory.
  Ref<Pixmap> picture = CreatePixmap(pattern::kWidth, pattern::kHeight, PixelFormat::RGBA8888);
  for (int y = 0; y < pattern::kHeight; ++y)
    for (int x = 0; x < pattern::kWidth; ++x) WritePixel(picture, x, y, pattern::Pixel(x, y));

  // Text goes into a pixmap through Draw's last argument, here in the font's own white.
  RegisterEmbeddedFont();
  Ref<Font> font = loadfont(u"incbin::vemofont.ift");
  if (!font) return Fail("the embedded font does not load");
  font->Draw(u"Painted, saved", 8, 6, Font::LALIGN, std::nullopt, 1, 1, picture);

  if (!SavePixmapPNG(picture, FromUtf8(out), 9)) return Fail("cannot write " + out);
  Ref<Pixmap> back = LoadPng(out);
  if (!back) return Fail("cannot read " + out + " back");
  std::printf("%s: %d x %d %s, read back with %d pixels different\n", out.c_str(), PixmapWidth(back),
              PixmapHeight(back), FormatName(back->Format()), Differences(picture, back));

  // Another format is a conversion away; an 8-bit grey pixmap saves as a greyscale PNG.
  Ref<Pixmap> greypicture = ConvertPixmap(picture, PixelFormat::I8);
  if (!SavePixmapPNG(greypicture, FromUtf8(grey), 9)) return Fail("cannot write " + grey);
  Ref<Pixmap> greyback = LoadPng(grey);
  if (!greyback) return Fail("cannot read " + grey + " back");
  std::printf("%s: %d x %d %s, read back with %d pixels different\n", grey.c_str(), PixmapWidth(greyback),
              PixmapHeight(greyback), FormatName(greyback->Format()), Differences(greypicture, greyback));
  return true;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : "pixmap-png.png") ? 0 : 1; }
