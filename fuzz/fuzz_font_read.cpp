// Font::Read on arbitrary bytes: it returns a font, returns nullptr, or raises the stream's read
// error, and nothing else. A font that reads measures and draws any text (codes above 255, line
// ends and all) without leaving its tables, and survives a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "font/font.h"
#include "fuzz/fuzz_check.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"

using namespace orbivane;

namespace {

// Every code a font has a cell for, the line ends, and codes past the tables.
String AllCodes() {
  String s;
  for (int c = 0; c < 256; ++c) s.push_back(char16_t(c));
  s += u" wrap-me\u0100\u01ff\uffff";
  return s;
}

void Exercise(const Ref<Font>& f) {
  static const String text = AllCodes();
  Cls();
  const Vector size = f->Size(text);
  FUZZ_CHECK(size.z == int32_t(text.size()), "Size counts every character");
  (void)f->Size(text, Vector::Create(40, 0, 0));
  (void)f->linelength(text);
  (void)f->Draw(text, 3, 4, Font::CENTER, Vector::Create(64, 0, 0));
  const Vector old = f->DrawOld(text, 3, 4, Font::RALIGN, Vector::Create(64, 0, 0));
  FUZZ_CHECK(old.z == int32_t(text.size()), "DrawOld without a height limit lays out everything");
  auto target = CreatePixmap(9, 7, PixelFormat::RGBA8888);
  f->setpixcolor(int32_t(0x80FF2010));
  (void)f->line(text, -5, -3, 1, target);
  f->clearpixcolor();
  (void)f->line(text, 2, 1, 1, target);
}

// Same glyph cells, pixel for pixel.
bool SameImage(const Ref<Image>& a, const Ref<Image>& b) {
  if (ImageFrameCount(a) != ImageFrameCount(b)) return false;
  for (int i = 0; i < ImageFrameCount(a); ++i) {
    Ref<Pixmap> pa = ImagePixmap(a, i), pb = ImagePixmap(b, i);
    if (!pa || !pb || pa->Width() != pb->Width() || pa->Height() != pb->Height()) return false;
    for (int y = 0; y < pa->Height(); ++y)
      for (int x = 0; x < pa->Width(); ++x)
        if (pa->ReadPixel(x, y) != pb->ReadPixel(x, y)) return false;
  }
  return true;
}

void RoundTrip(const Ref<Font>& f) {
  MemoryStream out;
  const int32_t written = f->Write(out);
  // A sheet narrower or lower than 16 pixels has empty cells and no sheet to write back: the one
  // thing Write refuses in a font that was read from a file.
  if (ImageWidth(f->image) <= 0 || ImageHeight(f->image) <= 0) {
    FUZZ_CHECK(written == -1 && out.Bytes().empty(), "a font with empty cells is refused unwritten");
    return;
  }
  FUZZ_CHECK(written == 0, "a font that was read can be written");
  out.Rewind();
  Ref<Font> g = Font::Read(out);
  FUZZ_CHECK(g != nullptr, "a written font reads back");
  FUZZ_CHECK(out.Eof(), "nothing follows the width table");
  FUZZ_CHECK(g->base == (f->base & 0xFFFF) && g->top == (f->top & 0xFFFF), "base and top");
  FUZZ_CHECK(g->name == f->name && g->author == f->author, "name and author");
  FUZZ_CHECK(g->charh == f->charh && g->maxw == f->maxw, "charh and maxw");
  FUZZ_CHECK(g->hspacing == f->hspacing && g->vspacing == f->vspacing, "spacing");
  FUZZ_CHECK(g->charw == f->charw, "the width table");
  FUZZ_CHECK(SameImage(f->image, g->image), "the glyph cells");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessBackend& backend = InstallHeadless();
  (void)backend;
  MemoryStream in(data, size);
  Ref<Font> f;
  try {
    f = Font::Read(in);
  } catch (const StreamError& e) {
    FUZZ_CHECK(std::string(e.what()) == kReadError, "the one read error");
    return 0;
  }
  if (!f) return 0;
  Exercise(f);
  RoundTrip(f);
  return 0;
}
