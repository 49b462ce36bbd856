// Font sets: code points drawn from their pages, surrogate pairs, the replacement glyph and the box,
// fallbacks in order, kerning in drawing, measuring and wrapping (and switched off), UTF-8 entry
// points, the single-pass layout with sets, and the "gset" file: round trip, the one-page font
// unchanged, and broken files refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "font/font.h"
#include "backends/headless/headless.h"
#include "text_fixture.h"

namespace orbivane {
namespace {

using testing::DrawnGlyphs;
using testing::MakeFont;

// One drawn glyph with the image it came from.
struct Drawn {
  double x;
  const Image* image;
  int frame;
  bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Drawn& d) {
  return o << "(" << d.x << "," << d.image << ",#" << d.frame << ")";
}
std::vector<Drawn> DrawnFrom() {
  std::vector<Drawn> out;
  for (const DrawCommand& c : PendingDrawList())
    if (c.kind == DrawKind::Image) out.push_back({c.x, c.image, c.frame});
  return out;
}

// A page for block, every code of it w wide, covering the codes given (low 8 bits).
FontPage Page(int32_t block, int32_t w, std::initializer_list<int32_t> codes) {
  FontPage p;
  p.block = block;
  p.glyphs = MakeFont(w);
  for (int32_t c : codes) p.Cover(c & 255);
  return p;
}

Ref<FontSet> SetOf(const Ref<Font>& f) {
  if (!f->set) f->set = std::make_shared<FontSet>();
  return f->set;
}

// A one-frame image of w x h, its pixel (0, 0) the given colour.
Ref<Image> OneGlyph(int w, int h, uint32_t argb) {
  Ref<Pixmap> p = CreatePixmap(w, h, PixelFormat::RGBA8888);
  p->WritePixel(0, 0, argb);
  return LoadAnimImage(p, w, h, 0, 1, 0);
}

class FontSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHeadless();
    ResetFontModule();
  }
  void TearDown() override { ResetFontModule(); }
};

TEST_F(FontSetTest, CodePointsDrawFromTheirPagesAndPairsAreOne) {
  Ref<Font> f = MakeFont(5);
  SetOf(f)->AddPage(Page(0x04, 6, {0x41F}));     // П
  SetOf(f)->AddPage(Page(0x1F6, 8, {0x1F600}));  // 😀, the pair D83D DE00
  const Image* cyr = f->set->Page(0x04)->glyphs->image.get();
  const Image* emoji = f->set->Page(0x1F6)->glyphs->image.get();
  const String text = u"a\u041F\U0001F600b";
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(f->Draw(text, 0, 0), (Vector{24, 18, 0}));
  EXPECT_EQ(DrawnFrom(), (std::vector<Drawn>{{0, f->image.get(), 'a'}, {5, cyr, 0x1F}, {11, emoji, 0x00},
                                             {19, f->image.get(), 'b'}}));
  EXPECT_EQ(f->Size(text), (Vector{24, 18, 5}));  // five code units, one of them half a pair
  EXPECT_EQ(f->GlyphWidth(0x1F600), 8);
  EXPECT_EQ(f->HasGlyph(0x1F600), 1);
  EXPECT_EQ(f->HasGlyph(0x1F601), 0);  // its page, but not covered
  EXPECT_EQ(f->HasGlyph(0x110000), 0);
}

TEST_F(FontSetTest, MissingCodePointsDrawTheReplacementElseABox) {
  Ref<Font> f = MakeFont(5);
  SetOf(f)->AddPage(Page(0x04, 6, {0x41F}));
  struct Case {
    const char* note;
    String text;
  } cases[] = {
      {"a block the set has no page for", u"\u65E5"},
      {"a code its page does not cover", u"\u0420"},
      {"a lone high surrogate", String(1, char16_t(0xD83D))},
      {"a lone low surrogate", String(1, char16_t(0xDE00))},
      {"a pair the wrong way round (two glyphs)", String{char16_t(0xDE00), char16_t(0xD83D)}},
  };
  // Without a replacement glyph: the box (half the cell height wide: 9).
  for (const Case& c : cases) {
    Cls();
    const Vector r = f->Draw(c.text, 0, 0);
    const std::vector<Drawn> d = DrawnFrom();
    ASSERT_FALSE(d.empty()) << c.note;
    EXPECT_EQ(r.x, 9 * int32_t(d.size())) << c.note;
    ASSERT_EQ(ImageWidth(fontmodule().boxes.at(18)), 9);
    for (const Drawn& g : d) EXPECT_EQ(g.image, fontmodule().boxes.at(18).get()) << c.note;
  }
  // With one: the set's replacement, at its own width.
  f->set->replacement = OneGlyph(4, 18, 0xFFFFFFFF);
  f->set->replacementw = 7;
  for (const Case& c : cases) {
    Cls();
    const Vector r = f->Draw(c.text, 0, 0);
    const std::vector<Drawn> d = DrawnFrom();
    ASSERT_FALSE(d.empty()) << c.note;
    EXPECT_EQ(r.x, 7 * int32_t(d.size())) << c.note;
    for (const Drawn& g : d) EXPECT_EQ(g.image, f->set->replacement.get()) << c.note;
  }
  // Codes 0..255 are always the font's own, whatever its set.
  Cls();
  f->Draw(u"\u00FE\u0001", 0, 0);
  EXPECT_EQ(DrawnFrom(), (std::vector<Drawn>{{0, f->image.get(), 254}, {5, f->image.get(), 1}}));
}

TEST_F(FontSetTest, FallbacksAreTriedInOrder) {
  Ref<Font> f = MakeFont(5), none = MakeFont(3), first = MakeFont(3), second = MakeFont(3);
  SetOf(none)->AddPage(Page(0x65, 4, {0x65E6}));
  SetOf(first)->AddPage(Page(0x65, 6, {0x65E5}));
  SetOf(second)->AddPage(Page(0x65, 8, {0x65E5, 0x65E6}));
  f->fallbacks = {nullptr, none, first, second};
  EXPECT_EQ(f->Draw(u"A\u65E5\u65E6", 0, 0).x, 5 + 6 + 4);
  EXPECT_EQ(DrawnFrom(), (std::vector<Drawn>{{0, f->image.get(), 'A'},
                                             {5, first->set->Page(0x65)->glyphs->image.get(), 0xE5},
                                             {11, none->set->Page(0x65)->glyphs->image.get(), 0xE6}}));
  EXPECT_EQ(f->HasGlyph(0x65E5), 0);  // the font itself still lacks it
  // A fallback is never asked for codes 0..255, and no fallback having it gives the font's box.
  Cls();
  f->Draw(u"A\u4E2D", 0, 0);
  const std::vector<Drawn> d = DrawnFrom();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].image, f->image.get());
  EXPECT_EQ(d[1].image, fontmodule().boxes.at(18).get());
  // A fallback's glyph meets the font's baseline when both fonts give their base row; the
  // embedded font's file gives 0, and then tops meet.
  f->base = 14, first->base = 10;
  Cls();
  f->Draw(u"\u65E5", 0, 20);
  ASSERT_EQ(DrawnGlyphs().size(), 1u);
  EXPECT_EQ(DrawnGlyphs()[0].y, 24);
  f->base = 0;
  Cls();
  f->Draw(u"\u65E5", 0, 20);
  ASSERT_EQ(DrawnGlyphs().size(), 1u);
  EXPECT_EQ(DrawnGlyphs()[0].y, 20);
  // Fonts that name each other do not loop.
  first->fallbacks = {f};
  EXPECT_EQ(f->GlyphWidth(0x4E2D), 9);
  first->fallbacks.clear();  // they would keep each other alive
}

TEST_F(FontSetTest, KerningInDrawingMeasuringAndWrappingAndSwitchedOff) {
  Ref<Font> f = MakeFont(5, 18, 1);
  SetOf(f)->SetKerning({{'A', 'V', -2}, {'V', 'A', -2}, {'T', 'o', -3}, {'A', 0x41F, 1}, {'A', 'V', -3}});
  SetOf(f)->AddPage(Page(0x04, 6, {0x41F}));
  EXPECT_EQ(f->Kerning('A', 'V'), -3);  // of a pair given twice, the last
  EXPECT_EQ(f->Kerning('V', 'T'), 0);
  EXPECT_EQ(f->Kerning('A', 0x41F), 1);
  EXPECT_EQ(f->set->KerningPairs().size(), 4u);
  // "AVA" then "To" then "AП": each advance 6 (width 5, spacing 1), adjusted within each pair.
  EXPECT_EQ(f->linelength(u"AVA"), 6 + 6 + 5 - 3 - 2);
  EXPECT_EQ(f->Draw(u"AVATo", 0, 0).x, 30 - 3 - 2 - 3);
  EXPECT_EQ(DrawnGlyphs(), (std::vector<testing::Glyph>{{0, 0, 'A'}, {3, 0, 'V'}, {7, 0, 'A'}, {13, 0, 'T'},
                                                        {16, 0, 'o'}}));
  EXPECT_EQ(f->Size(u"A\u041F").x, 6 + 1 + 6);
  // Wrapping: "AVAVAV" advances 36 unkerned and 23 kerned; at 25 it fits on one line only kerned.
  EXPECT_EQ(f->Size(u"AVAVAV", Vector::Create(25, 0, 0)), (Vector{22, 18, 6}));
  EXPECT_EQ(WrapLines(u"AVAVAV", 25, *f).size(), 1u);
  f->usekerning = 0;
  EXPECT_EQ(f->linelength(u"AVA"), 17);
  EXPECT_EQ(f->Kerning('A', 'V'), 0);
  EXPECT_EQ(f->Size(u"AVAVAV", Vector::Create(25, 0, 0)).y, 36);
  Cls();
  f->Draw(u"AV", 0, 0);
  EXPECT_EQ(DrawnGlyphs(), (std::vector<testing::Glyph>{{0, 0, 'A'}, {6, 0, 'V'}}));
}

TEST_F(FontSetTest, WrappingNeverSplitsASurrogatePair) {
  Ref<Font> f = MakeFont(1);
  SetOf(f)->AddPage(Page(0x1F6, 4, {0x1F600}));
  const String e = u"\U0001F600";
  // Widths: 'a' 1, the pair 4 (its low half 0). Every line ends after a whole pair.
  for (int32_t width : {1, 2, 3, 4, 5, 6}) {
    const String text = u"aaa" + e + e + u"a" + e;
    std::size_t total = 0;
    for (const linedata& l : WrapLines(text, width, *f, 15)) {
      String body = l.text;
      if (!body.empty() && body.back() == u'-') body.pop_back();
      if (body.empty()) continue;  // too narrow a width ends on an empty line
      EXPECT_NE(body.back() & 0xFC00, 0xD800) << "a line ends inside a pair at width " << width;
      EXPECT_NE(body.front() & 0xFC00, 0xDC00) << "a line starts inside a pair at width " << width;
      total += body.size();
    }
    EXPECT_EQ(total, text.size()) << "width " << width;
  }
  // The single-pass layout counts code units and never lays out half a pair on a line.
  const String t = u"a" + e + u"b";
  EXPECT_EQ(f->DrawOld(t, 0, 0, Font::LALIGN, Vector::Create(2, 0, 0)), (Vector{4, 54, 4}));
  EXPECT_EQ(f->DrawOld(t, 0, 0, Font::LALIGN, Vector::Create(3, 18, 0), 0).z, 1);  // 'a' fits
  EXPECT_EQ(f->DrawOld(t, 0, 0, Font::LALIGN, Vector::Create(5, 18, 0), 0).z, 3);  // and the pair
}

TEST_F(FontSetTest, SinglePassLayoutKernsAndTakesTheKerningBackOnAWordMove) {
  Ref<Font> f = MakeFont(5);
  SetOf(f)->SetKerning({{'A', 'V', -2}, {' ', 'A', -1}});
  // "AV AV" is 5+3+5-1+5+3 = 20; at 19 the second "AV" moves down, its kerning with it.
  EXPECT_EQ(f->DrawOld(u"AV AV", 0, 0, Font::LALIGN, std::nullopt, 0), (Vector{20, 18, 5}));
  EXPECT_EQ(f->DrawOld(u"AV AV", 0, 0, Font::LALIGN, Vector::Create(19, 0, 0), 0), (Vector{13, 36, 5}));
  Cls();
  f->DrawOld(u"AV AV", 0, 0, Font::LALIGN, Vector::Create(19, 0, 0));
  EXPECT_EQ(testing::LineStarts(), (std::vector<std::pair<double, double>>{{0, 0}, {0, 18}}));
  EXPECT_EQ(DrawnGlyphs()[1], (testing::Glyph{3, 0, 'V'}));
}

TEST_F(FontSetTest, Utf8EntryPointsDecodeFirst) {
  Ref<Font> f = MakeFont(5);
  SetOf(f)->AddPage(Page(0x04, 6, {0x41F}));
  setfont(f);
  EXPECT_EQ(f->SizeUtf8("a\xD0\x9F"), f->Size(u"a\u041F"));
  EXPECT_EQ(f->linelengthUtf8("\xD0\x9F\xD0\x9F"), 12);
  EXPECT_EQ(TextWidthUtf8("a\xD0\x9F"), 11);
  EXPECT_EQ(f->DrawUtf8("a\xD0\x9F", 0, 0).x, 11);
  const std::vector<Drawn> d = DrawnFrom();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].frame, 0x1F);
  EXPECT_EQ(TextWidthUtf8("\xFF"), 9);  // an invalid byte is U+FFFD, which this font lacks: a box
  Cls();
  DrawTextUtf8("\xD0\x9F", 3, 4);
  EXPECT_EQ(DrawnFrom(), (std::vector<Drawn>{{3, f->set->Page(0x04)->glyphs->image.get(), 0x1F}}));
}

// ---- the file ------------------------------------------------------------------------------

// A font of 2 x 2 cells whose every pixel tells its cell, with the given name.
Ref<Font> PatternRecord(uint32_t seed) {
  Ref<Pixmap> sheet = CreatePixmap(32, 32, PixelFormat::RGBA8888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) sheet->WritePixel(x, y, 0xFF000000u | (seed * 7919u + uint32_t(x * 131 + y)));
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(sheet, 2, 2, 0, 256, 0);
  for (int c = 0; c < 256; ++c) f->charw[std::size_t(c)] = int32_t((c + seed) % 5);
  f->charh = 2, f->maxw = 2, f->hspacing = 1;
  return f;
}

Ref<Font> SampleSet() {
  Ref<Font> f = PatternRecord(1);
  f->name = u"Sample";
  FontPage cyr{0x04, PatternRecord(2), {}};
  cyr.Cover(0x1F), cyr.Cover(0x40);
  FontPage cjk{0x65, PatternRecord(3), {}};
  cjk.Cover(0xE5);
  SetOf(f)->AddPage(cjk);
  SetOf(f)->AddPage(cyr);
  f->set->SetKerning({{'T', 'o', -3}, {'A', 0x41F, 2}, {0x10FFFF, 0, -32768}});
  f->set->replacement = OneGlyph(2, 2, 0xFF123456);
  f->set->replacementw = 3;
  return f;
}

std::vector<uint8_t> Written(const Font& f) {
  MemoryStream s;
  EXPECT_EQ(f.Write(s), 0);
  return s.Bytes();
}

bool SameCells(const Ref<Image>& a, const Ref<Image>& b) {
  if (ImageFrameCount(a) != ImageFrameCount(b)) return false;
  for (int i = 0; i < ImageFrameCount(a); ++i) {
    Ref<Pixmap> pa = ImagePixmap(a, i), pb = ImagePixmap(b, i);
    if (pa->Width() != pb->Width() || pa->Height() != pb->Height()) return false;
    for (int y = 0; y < pa->Height(); ++y)
      for (int x = 0; x < pa->Width(); ++x)
        if (pa->ReadPixel(x, y) != pb->ReadPixel(x, y)) return false;
  }
  return true;
}

TEST(FontSetFile, WritesAndReadsBackEveryPart) {
  Ref<Font> f = SampleSet();
  const std::vector<uint8_t> bytes = Written(*f);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
            (std::vector<uint8_t>{'g', 's', 'e', 't', 1, 0, 3, 0, 0, 0, 0xFF, 0xFF}));
  MemoryStream in(bytes);
  Ref<Font> g = Font::Read(in);
  ASSERT_TRUE(g && g->set);
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(g->name, u"Sample");
  EXPECT_EQ(g->charw, f->charw);
  EXPECT_TRUE(SameCells(g->image, f->image));
  ASSERT_EQ(g->set->Pages().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const FontPage &a = f->set->Pages()[std::size_t(k)], &b = g->set->Pages()[std::size_t(k)];
    EXPECT_EQ(b.block, a.block);
    EXPECT_EQ(b.coverage, a.coverage);
    EXPECT_EQ(b.glyphs->charw, a.glyphs->charw);
    EXPECT_TRUE(SameCells(b.glyphs->image, a.glyphs->image));
  }
  EXPECT_EQ(g->set->Pages()[0].block, 0x04);  // in block order
  EXPECT_EQ(g->set->KerningPairs(), f->set->KerningPairs());
  EXPECT_EQ(g->Kerning(0x10FFFF, 0), -32768);
  EXPECT_EQ(g->set->replacementw, 3);
  EXPECT_TRUE(SameCells(g->set->replacement, f->set->replacement));
  EXPECT_EQ(Written(*g), bytes);
}

TEST(FontSetFile, AOnePageFontWritesAsAPlainFontFile) {
  RegisterEmbeddedFont();
  Ref<Stream> s = ReadStream(u"incbin::vemofont.ift");
  ASSERT_TRUE(s);
  Ref<Font> f = Font::Read(*s);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->set);
  const std::vector<uint8_t> plain = Written(*f);
  EXPECT_EQ(std::memcmp(plain.data(), "gont", 4), 0);
  // An empty set, kerning switched off and fallbacks change nothing in the file.
  f->set = std::make_shared<FontSet>();
  f->usekerning = 0;
  f->fallbacks = {SampleSet()};
  EXPECT_EQ(Written(*f), plain);
}

TEST(FontSetFile, WriteRefusesWhatWouldNotReadBackEqual) {
  struct Case {
    const char* note;
    std::function<void(Font&)> spoil;
  } cases[] = {
      {"a page that cannot be written", [](Font& f) { FontPage p{0x20, MakeFont(1), {}}; p.glyphs->image = nullptr; f.set->AddPage(p); }},
      {"an adjust beyond 16 bits", [](Font& f) { f.set->SetKerning({{'A', 'V', 40000}}); }},
      {"a code point beyond Unicode", [](Font& f) { f.set->SetKerning({{'A', 0x110000, 1}}); }},
  };
  for (const Case& c : cases) {
    Ref<Font> f = SampleSet();
    c.spoil(*f);
    MemoryStream s;
    EXPECT_EQ(f->Write(s), -1) << c.note;
    EXPECT_TRUE(s.Bytes().empty()) << c.note;
  }
}

// The sample set's file with one change.
struct Spoilt {
  const char* note;
  std::function<void(std::vector<uint8_t>&)> spoil;
};

TEST(FontSetFile, BrokenSetsAreRefused) {
  const std::vector<uint8_t> good = Written(*SampleSet());
  // Where the pairs begin: the count, 3, then three pairs of 10 bytes end the file.
  const std::size_t pairs = good.size() - 4 - 30;
  auto put16 = [](std::vector<uint8_t>& b, std::size_t at, int v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
  auto put32 = [](std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * k));
  };
  const Spoilt refused[] = {
      {"version 2", [&](auto& b) { put16(b, 4, 2); }},
      {"no page", [&](auto& b) { put16(b, 6, 0); }},
      {"more pages than blocks", [&](auto& b) { put16(b, 6, kMaxFontPages + 1); }},
      {"a first page that is not block 0", [&](auto& b) { put16(b, 8, 1); }},
      {"a page record that is a set again", [&](auto& b) { std::memcpy(&b[10 + 32], "gset", 4); }},
      {"a pair count past the limit", [&](auto& b) { put32(b, pairs, kMaxKernPairs + 1); }},
      {"a negative pair count", [&](auto& b) { put32(b, pairs, 0xFFFFFFFFu); }},
      {"pairs out of order", [&](auto& b) { std::swap_ranges(&b[pairs + 4], &b[pairs + 14], &b[pairs + 14]); }},
      {"a pair twice", [&](auto& b) { std::copy(&b[pairs + 4], &b[pairs + 14], &b[pairs + 14]); }},
      {"a code point beyond Unicode", [&](auto& b) { put32(b, pairs + 24, 0x110000); }},
  };
  for (const Spoilt& r : refused) {
    std::vector<uint8_t> b = good;
    r.spoil(b);
    MemoryStream in(b);
    Ref<Font> f;
    EXPECT_NO_THROW(f = Font::Read(in)) << r.note;
    EXPECT_FALSE(f) << r.note;
  }
  // Pages out of order: the second page (block 4) renamed, before the third (block 0x65).
  Ref<Font> first = PatternRecord(1);
  first->name = u"Sample";
  const std::size_t second = 10 + 32 + Written(*first).size();
  ASSERT_EQ(good[second], 0x04);
  for (int block : {0x65, 0x70, 0, 0x1100}) {
    std::vector<uint8_t> b = good;
    put16(b, second, block);
    MemoryStream in(b);
    EXPECT_FALSE(Font::Read(in)) << "second page named " << block;
  }
  // Cut anywhere, the data ends early: the stream's read error, never a font.
  for (std::size_t cut : {std::size_t(3), std::size_t(9), std::size_t(60), pairs + 2, pairs + 20, good.size() - 1}) {
    MemoryStream in(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
    EXPECT_THROW(Font::Read(in), StreamError) << "cut at " << cut;
  }
  // A claimed count of a million pairs with none behind it fails at the first missing byte.
  std::vector<uint8_t> b(good.begin(), good.begin() + std::ptrdiff_t(pairs));
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(kMaxKernPairs >> (8 * k)));
  MemoryStream in(b);
  EXPECT_THROW(Font::Read(in), StreamError);
}

}  // namespace
}  // namespace orbivane
