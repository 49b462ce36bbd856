// The "gset" font set reader on arbitrary bytes after its magic: it returns a font, returns
// nullptr, or raises the stream's read error, and nothing else, with memory that follows the
// input. A set that reads draws and measures its own code points, surrogate pairs, lone halves
// and code points it lacks (with and without kerning), and writes back to the same set.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"
#include "fuzz/fuzz_check.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"

using namespace orbivane;

namespace {

// A text of the first code points each page covers, a pair, lone halves and missing code points.
String Sample(const Font& f) {
  String s = u"A V\u00E9-\U0001F600\xD800x\xDC00\u65E5";
  for (const FontPage& p : f.set->Pages()) {
    int taken = 0;
    for (int c = 0; c < 256 && taken < 4; ++c)
      if (p.Has(c)) {
        const int32_t cp = p.block << 8 | c;
        if (cp >= 0x10000) {
          s.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
          s.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 1023)));
        } else if (cp < 0xD800 || cp >= 0xE000) {
          s.push_back(char16_t(cp));
        }
        ++taken;
      }
    s.push_back(u' ');
  }
  return s;
}

void Exercise(const Ref<Font>& f) {
  const String text = Sample(*f);
  for (int32_t kerning : {1, 0}) {
    f->usekerning = kerning;
    Cls();
    FUZZ_CHECK(f->Size(text).z == int32_t(text.size()), "Size counts every code unit");
    (void)f->Size(text, Vector::Create(30, 0, 0));
    (void)f->linelength(text);
    (void)f->Draw(text, 2, 3, Font::CENTER, Vector::Create(40, 0, 0));
    const Vector old = f->DrawOld(text, 1, 1, Font::LALIGN, Vector::Create(40, 0, 0));
    FUZZ_CHECK(old.z == int32_t(text.size()), "DrawOld without a height limit lays out everything");
    auto target = CreatePixmap(11, 9, PixelFormat::RGBA8888);
    (void)f->line(text, -4, -2, 1, target);
  }
  f->usekerning = 1;
}

// Every page can be written when its sheet has cells of at least one pixel (as Write demands).
bool Storable(const Font& f) {
  if (ImageWidth(f.image) <= 0 || ImageHeight(f.image) <= 0) return false;
  for (const FontPage& p : f.set->Pages())
    if (ImageWidth(p.glyphs->image) <= 0 || ImageHeight(p.glyphs->image) <= 0) return false;
  return true;
}

void RoundTrip(const Ref<Font>& f) {
  MemoryStream out;
  const int32_t written = f->Write(out);
  if (!Storable(*f)) {
    FUZZ_CHECK(written == -1 && out.Bytes().empty(), "a set with empty cells is refused unwritten");
    return;
  }
  FUZZ_CHECK(written == 0, "a set that was read can be written");
  out.Rewind();
  Ref<Font> g = Font::Read(out);
  FUZZ_CHECK(g != nullptr, "a written set reads back");
  FUZZ_CHECK(out.Eof(), "nothing follows the pairs");
  const bool plain = !g->set;
  FUZZ_CHECK(plain == (f->set->Pages().empty() && f->set->KerningPairs().empty() && !f->set->replacement),
             "only a set with nothing beyond its record is written as a plain font file");
  if (plain) return;
  FUZZ_CHECK(g->charw == f->charw && g->charh == f->charh && g->name == f->name, "the first page's record");
  FUZZ_CHECK(g->set->Pages().size() == f->set->Pages().size(), "every page");
  for (std::size_t k = 0; k < f->set->Pages().size(); ++k) {
    const FontPage &a = f->set->Pages()[k], &b = g->set->Pages()[k];
    FUZZ_CHECK(a.block == b.block && a.coverage == b.coverage, "a page's block and coverage");
    FUZZ_CHECK(a.glyphs->charw == b.glyphs->charw, "a page's widths");
  }
  FUZZ_CHECK(g->set->KerningPairs() == f->set->KerningPairs(), "the kerning pairs");
  FUZZ_CHECK(bool(g->set->replacement) == bool(f->set->replacement) &&
                 g->set->replacementw == f->set->replacementw,
             "the replacement glyph");
  MemoryStream again;
  FUZZ_CHECK(g->Write(again) == 0 && again.Bytes() == out.Bytes(), "a second write gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HeadlessBackend& backend = InstallHeadless();
  (void)backend;
  std::vector<uint8_t> bytes{'g', 's', 'e', 't'};
  bytes.insert(bytes.end(), data, data + size);
  MemoryStream in(std::move(bytes));
  Ref<Font> f;
  try {
    f = Font::Read(in);
  } catch (const StreamError& e) {
    FUZZ_CHECK(std::string(e.what()) == kReadError, "the one read error");
    return 0;
  }
  if (!f) return 0;
  FUZZ_CHECK(f->set != nullptr, "a set reads with its set");
  Exercise(f);
  RoundTrip(f);
  return 0;
}
