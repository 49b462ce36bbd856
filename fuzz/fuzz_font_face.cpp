// FontFromFace (orbivane-font build) on arbitrary bytes: FreeType reads them as it can, and the
// result is a font or one of the two documented errors, nothing else. A font that comes out has
// 256 cells within the limits holding only white of some coverage (blank for control codes),
// widths of at least 0, and a name and author that a font file can store. (Writing the file is
// left to the font file's own target: its PNG encoding would take most of each run here.)
//
// Input: the face's bytes, then one byte of options at the very end (bit 7: 1-bit glyphs; bits
// 0-4: 0 for no --size, else the size in pixels, 1 to 31). Cells are limited to 64 pixels: the
// code is the same for larger ones, but their sheets would take most of each run's time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "font/font.h"
#include "fuzz/fuzz_check.h"
#include "tools/face.h"

using namespace orbivane;

namespace {

void CheckCells(const Font& f) {
  FUZZ_CHECK(ImageFrameCount(f.image) == 256, "256 cells");
  FUZZ_CHECK(ImageWidth(f.image) == f.maxw && ImageHeight(f.image) == f.charh, "frames are cells");
  FUZZ_CHECK(f.charw.size() == 256, "256 widths");
  for (int32_t w : f.charw) FUZZ_CHECK(w >= 0, "no width below 0");
  for (int c : {1, 31, 127, 128, 159}) FUZZ_CHECK(f.charw[std::size_t(c)] == f.charw[' '], "control codes advance like the space");
  for (int c = 0; c < 256; ++c) {
    Ref<Pixmap> p = ImagePixmap(f.image, c);
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x) {
        const uint32_t v = p->ReadPixel(x, y);
        FUZZ_CHECK(v == 0 || ((v & 0xFFFFFFu) == 0xFFFFFFu && v >> 24), "white with its coverage, or clear");
        FUZZ_CHECK(!(c < 32 || (c >= 127 && c < 160)) || v == 0, "control codes are blank");
      }
  }
}

// What Font::Write refuses in a name: codes above 254.
void CheckNames(const Font& f) {
  FUZZ_CHECK(!f.name.empty() && !f.author.empty(), "a name and an author");
  for (const String* s : {&f.name, &f.author})
    for (char16_t c : *s) FUZZ_CHECK(c >= 32 && c <= 254 && !(c >= 127 && c < 160), "storable, printable names");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[size - 1];
  const std::string file(reinterpret_cast<const char*>(data), size - 1);
  FaceOptions o;
  o.mono = options & 0x80;
  if (options & 0x1F) o.size = options & 0x1F;
  o.maxcell = 64;
  Ref<Font> f;
  try {
    f = FontFromFace(file, o);
  } catch (const FaceSizeError&) {
    return 0;
  } catch (const FaceError&) {
    return 0;
  }
  FUZZ_CHECK(f != nullptr, "a font or an error");
  FUZZ_CHECK(f->maxw >= 1 && f->maxw <= 64 && f->charh >= 1 && f->charh <= 64, "cells within the limit");
  CheckNames(*f);
  CheckCells(*f);
  return 0;
}
