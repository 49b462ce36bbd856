// make_web_icons DIR: the page's icons from the program's icon drawing (game/icon.h):
// icon-192.png and icon-512.png as drawn (a rounded square), and icon-maskable-512.png, the
// drawing at 80 % on a full square of its dark blue, so a phone may cut any shape from it and
// keep the whole drawing. The browser build runs it under node at build time.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/icon.h"

namespace {

using namespace orbivane;

// The drawing over a full square of the panels' dark blue (0, 10, 60), centred.
Ref<Pixmap> Maskable(int size) {
  const int inner = size * 4 / 5, at = (size - inner) / 2;
  Ref<Pixmap> icon = DrawIcon(inner);
  Ref<Pixmap> out = CreatePixmap(size, size, PixelFormat::RGBA8888);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      uint32_t r = 0, g = 10, b = 60;
      if (x >= at && x < at + inner && y >= at && y < at + inner) {
        const uint32_t p = icon->ReadPixel(x - at, y - at), a = p >> 24;
        r = (((p >> 16) & 255) * a + r * (255 - a) + 127) / 255;
        g = (((p >> 8) & 255) * a + g * (255 - a) + 127) / 255;
        b = ((p & 255) * a + b * (255 - a) + 127) / 255;
      }
      out->WritePixel(x, y, 0xFF000000u | r << 16 | g << 8 | b);
    }
  }
  return out;
}

bool Save(const Ref<Pixmap>& p, const std::string& dir, const char* name) {
  const std::string path = dir + "/" + name;
  if (p && SavePixmapPNG(p, FromUtf8(path), 9)) return true;
  std::fprintf(stderr, "make_web_icons: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_web_icons DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Save(DrawIcon(192), dir, "icon-192.png") && Save(DrawIcon(512), dir, "icon-512.png") &&
                  Save(Maskable(512), dir, "icon-maskable-512.png");
  return ok ? 0 : 1;
}
