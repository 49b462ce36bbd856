// The font file, its codecs (inverted strings, integer tables, PNG datastreams) and the embedded font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "font/font.h"
#include "image/png.h"

namespace orbivane {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

// A font of 3 x 2 cells whose pixels are all different, so that any misplaced pixel shows.
Ref<Font> PatternFont() {
  Ref<Pixmap> sheet = CreatePixmap(48, 32, PixelFormat::RGBA8888);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) sheet->WritePixel(x, y, 0x01000000u * uint32_t(x + 3 * y) | uint32_t(x * 5 + y * 977));
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(sheet, 3, 2, 0, 256, 0);
  for (int c = 0; c < 256; ++c) f->charw[std::size_t(c)] = c % 7 - 2;
  f->charh = 2, f->maxw = 3, f->base = 70000, f->top = -1, f->hspacing = 1, f->vspacing = -1;
  f->name = u"Pattern", f->author = u"Tests";
  return f;
}

std::vector<uint8_t> Written(const Font& f) {
  MemoryStream s;
  f.Write(s);
  return s.Bytes();
}

std::vector<uint8_t> PngOf(const Ref<Pixmap>& p) {
  MemoryStream s;
  EXPECT_TRUE(WritePngStream(s, *p, 6));
  return s.Bytes();
}

// ---- factor pairs ----------------------------------------------------------------------------

TEST(FontFile, FactorPairsMatchEveryDivisor) {
  // An independent count: every d from 1 to n tried.
  for (int64_t n = 1; n <= 1500; ++n) {
    std::vector<Vector> want;
    for (int64_t d = 1; d <= n; ++d)
      if (n % d == 0) want.push_back(Vector::Create(int32_t(d), int32_t(n / d), 0));
    ASSERT_EQ(factorpairs(n), want) << "n = " << n;
    ASSERT_EQ(factorpairs(-n), want) << "n = -" << n;
  }
  EXPECT_TRUE(factorpairs(0).empty());
  std::vector<Vector> p256 = factorpairs(256);
  ASSERT_EQ(p256.size(), 9u);
  EXPECT_EQ(p256.front(), Vector::Create(1, 256, 0));
  EXPECT_EQ(p256[4], Vector::Create(16, 16, 0));
}

TEST(FontFile, FactorPairsOfHugeNumbers) {
  // 2^63: the most negative n has no positive counterpart in int64.
  std::vector<Vector> p = factorpairs(INT64_MIN);
  ASSERT_EQ(p.size(), 64u);
  for (int k = 0; k < 31; ++k) EXPECT_EQ(p[std::size_t(k)].x, 1 << k) << "divisor 2^" << k;
  // Two primes near a million: found after about a million steps, not 10^12.
  std::vector<Vector> q = factorpairs(int64_t(1000003) * 1000033);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[1], Vector::Create(1000003, 1000033, 0));
  // 2^63 - 1 = 7^2 * 73 * 127 * 337 * 92737 * 649657: 3 * 2^5 divisors.
  EXPECT_EQ(factorpairs(INT64_MAX).size(), 96u);
}

// ---- inverted strings ------------------------------------------------------------------------

TEST(FontFile, InvertedStrings) {
  struct Row {
    const char* note;
    String text;
    std::vector<uint8_t> bytes;
    String back;  // what one read gives
  } rows[] = {
      {"abc", u"abc", Bytes({0x9E, 0x9D, 0x9C, 0x00}), u"abc"},
      {"empty", u"", Bytes({0x00}), u""},
      {"codes above 255 keep their low byte", u"\u0141\u00E9", Bytes({0xBE, 0x16, 0x00}), u"A\u00E9"},
      {"low byte 255 ends the string early", u"a\u00FFb", Bytes({0x9E, 0x00, 0x9D, 0x00}), u"a"},
  };
  for (const Row& r : rows) {
    MemoryStream s;
    EXPECT_EQ(writeinvertedstring(s, r.text), 0);
    EXPECT_EQ(s.Bytes(), r.bytes) << r.note;
    EXPECT_EQ(readinvertedstring(s), r.back) << r.note;
  }
  // The rest of a string cut by code 255 is read as the next field.
  MemoryStream s;
  writeinvertedstring(s, u"a\u00FFb");
  readinvertedstring(s);
  EXPECT_EQ(readinvertedstring(s), u"b");
  MemoryStream unterminated(Bytes({0x9E}));
  EXPECT_THROW(readinvertedstring(unterminated), StreamError);
}

// ---- integer tables --------------------------------------------------------------------------

TEST(FontFile, IntegerTablesRoundTrip) {
  struct Row {
    const char* note;
    std::vector<int32_t> table;
    int w, h;  // h = 0: either orientation of the tie
  } rows[] = {
      {"256 widths", std::vector<int32_t>(256, 7), 16, 16},
      {"12 entries tie", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 3, 0},
      {"a prime count", {INT32_MIN, -1, 0, 1, INT32_MAX, 255, 256}, 1, 7},
      {"one entry", {-5}, 1, 1},
  };
  for (const Row& r : rows) {
    MemoryStream s;
    EXPECT_EQ(writeinttable(s, r.table), 0);
    MemoryStream copy(s.Bytes());
    Ref<Pixmap> p = ReadPngStream(copy);
    ASSERT_TRUE(p) << r.note;
    EXPECT_EQ(p->Format(), PixelFormat::RGBA8888) << r.note;
    if (r.h == 0) {
      EXPECT_TRUE((p->Width() == 3 && p->Height() == 4) || (p->Width() == 4 && p->Height() == 3)) << r.note;
    } else {
      EXPECT_EQ(p->Width(), r.w) << r.note;
      EXPECT_EQ(p->Height(), r.h) << r.note;
    }
    std::optional<std::vector<int32_t>> back = readinttable(s);
    ASSERT_TRUE(back) << r.note;
    EXPECT_EQ(*back, r.table) << r.note;
    EXPECT_TRUE(s.Eof()) << r.note;
  }
  // Small widths are nearly white: 7 is stored as FF FF FF F8.
  MemoryStream s;
  writeinttable(s, std::vector<int32_t>(256, 7));
  EXPECT_EQ(ReadPngStream(s)->ReadPixel(5, 5), 0xFFFFFFF8u);
}

// Fault: a table whose every factor pair has a side above the image limit (a prime count above
// 32768) lost the entries past the limit, and the write still reported success.
TEST(FontFile, IntegerTablesNoImageCanHoldAreRefused) {
  auto Counting = [](std::size_t n) {
    std::vector<int32_t> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = int32_t(i * 2654435761u);
    return t;
  };
  // The largest prime count below the limit still fits one column.
  std::vector<int32_t> fits = Counting(32749);
  MemoryStream s;
  EXPECT_EQ(writeinttable(s, fits), 0);
  std::optional<std::vector<int32_t>> back = readinttable(s);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, fits);
  struct Row {
    const char* note;
    std::size_t n;
  } rows[] = {
      {"the smallest prime count above the limit", 32771},
      {"twice that prime: 2 x 32771 at best", 2 * 32771},
      {"an empty table has no shape", 0},
  };
  for (const Row& r : rows) {
    MemoryStream out;
    EXPECT_EQ(writeinttable(out, Counting(r.n)), -1) << r.note;
    EXPECT_TRUE(out.Bytes().empty()) << r.note << ": nothing written";
  }
}

// ---- PNG datastreams -------------------------------------------------------------------------

TEST(FontFile, PngFormatsRoundTrip) {
  struct Row {
    const char* note;
    PixelFormat in, out;
  } rows[] = {
      {"grey", PixelFormat::I8, PixelFormat::I8},
      {"RGB", PixelFormat::RGB888, PixelFormat::RGB888},
      {"BGR is stored as RGB", PixelFormat::BGR888, PixelFormat::RGB888},
      {"RGBA", PixelFormat::RGBA8888, PixelFormat::RGBA8888},
      {"BGRA is stored as RGBA", PixelFormat::BGRA8888, PixelFormat::RGBA8888},
      {"alpha-only becomes RGBA", PixelFormat::A8, PixelFormat::RGBA8888},
  };
  for (const Row& r : rows) {
    Ref<Pixmap> p = CreatePixmap(5, 3, r.in);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) p->WritePixel(x, y, 0x11000000u * uint32_t(x + y) + 0x00102030u * uint32_t(x + 1) + uint32_t(y));
    for (int level : {-3, 0, 9, 12}) {
      MemoryStream s;
      EXPECT_TRUE(WritePngStream(s, *p, level)) << r.note << " level " << level;
      Ref<Pixmap> q = ReadPngStream(s);
      ASSERT_TRUE(q) << r.note;
      EXPECT_EQ(q->Format(), r.out) << r.note;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(q->ReadPixel(x, y), p->ReadPixel(x, y)) << r.note << " at " << x << "," << y;
    }
  }
}

// A w x h pixmap whose pixel i is colours[i % colours.size()].
Ref<Pixmap> Cycling(PixelFormat f, int w, int h, const std::vector<uint32_t>& colours) {
  Ref<Pixmap> p = CreatePixmap(w, h, f);
  for (int i = 0; i < w * h; ++i) p->WritePixel(i % w, i / w, colours[std::size_t(i) % colours.size()]);
  return p;
}

std::vector<uint32_t> Greys(int n, uint32_t alpha) {
  std::vector<uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(alpha << 24 | 0x010101u * uint32_t(i % 256) | uint32_t(i / 256) << 16);
  return v;
}

TEST(FontFile, PngIndexedRoundTrip) {
  struct Row {
    const char* note;
    PixelFormat format;
    int width;
    std::vector<uint32_t> colours;
    int depth;  // the IHDR's bit depth; 0: refused
    bool trns;
  } rows[] = {
      {"two colours, one clear: 1 bit", PixelFormat::RGBA8888, 13, {0, 0xFFFFFFFF}, 1, true},
      {"opaque RGBA keeps its alpha channel", PixelFormat::RGBA8888, 7, {0xFF102030, 0xFF405060, 0xFF708090}, 2, true},
      {"RGB: no tRNS", PixelFormat::RGB888, 9, Greys(5, 255), 4, false},
      {"256 colours with alphas", PixelFormat::RGBA8888, 17, Greys(256, 0x80), 8, true},
      {"257 colours", PixelFormat::RGBA8888, 17, Greys(257, 255), 0, false},
      {"grey is not indexed", PixelFormat::I8, 4, {0xFF000000, 0xFFFFFFFF}, 0, false},
      {"BGRA is not indexed", PixelFormat::BGRA8888, 4, {0xFF000000, 0xFFFFFFFF}, 0, false},
  };
  for (const Row& r : rows) {
    Ref<Pixmap> p = Cycling(r.format, r.width, 23, r.colours);
    MemoryStream s;
#ifdef __EMSCRIPTEN__
    EXPECT_FALSE(CanWritePngIndexed(*p)) << r.note;  // the browser's codec has no indexed writer
    EXPECT_FALSE(WritePngStreamIndexed(s, *p, 9)) << r.note;
    EXPECT_TRUE(s.Bytes().empty()) << r.note;
    continue;
#endif
    EXPECT_EQ(CanWritePngIndexed(*p), r.depth != 0) << r.note;
    EXPECT_EQ(WritePngStreamIndexed(s, *p, 9), r.depth != 0) << r.note;
    if (r.depth == 0) {
      EXPECT_TRUE(s.Bytes().empty()) << r.note;
      continue;
    }
    const std::vector<uint8_t> png = s.Bytes();
    ASSERT_GT(png.size(), 40u);
    EXPECT_EQ(png[24], r.depth) << r.note;
    EXPECT_EQ(png[25], 3) << r.note;  // indexed colour
    const std::string chunks(png.begin(), png.end());
    EXPECT_EQ(chunks.find("tRNS") != std::string::npos, r.trns) << r.note;
    Ref<Pixmap> q = ReadPngStream(s);
    ASSERT_TRUE(q) << r.note;
    EXPECT_TRUE(s.Eof()) << r.note;
    EXPECT_EQ(q->Format(), r.format) << r.note;
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < r.width; ++x)
        ASSERT_EQ(q->ReadPixel(x, y), p->ReadPixel(x, y)) << r.note << " at " << x << "," << y;
  }
}

#ifndef __EMSCRIPTEN__
// Indexed images are expanded by the reader itself; what libpng's own expansion gives for palettes
// that do not cover every index must stay: black past the palette, opaque past the tRNS entries.
// A tRNS longer than the palette is an error that libpng calls benign and would pass over (the
// image read as RGB); every error libpng reports refuses the datastream.
TEST(FontFile, PngIndicesPastThePaletteReadAsLibpngExpandsThem) {
  struct Row {
    const char* note;
    std::vector<uint8_t> png;
    PixelFormat format;
    std::vector<uint32_t> pixels;  // ARGB, row by row
  } rows[] = {
      {"2-bit, 2 colours, 1 alpha", {
          0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
          0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x02, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC6, 0x95,
          0xF0, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4C, 0x54, 0x45, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0xD5,
          0x1B, 0xB4, 0xE9, 0x00, 0x00, 0x00, 0x01, 0x74, 0x52, 0x4E, 0x53, 0x07, 0xDE, 0x82, 0x4D, 0xC5,
          0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x90, 0x66, 0x78, 0x02, 0x00,
          0x01, 0x39, 0x01, 0x00, 0x45, 0x64, 0x91, 0x9B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44,
          0xAE, 0x42, 0x60, 0x82,
       }, PixelFormat::RGBA8888,
       {0x070A141E, 0xFF28323C, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF28323C, 0x070A141E}},
      {"2-bit, 2 colours, no tRNS", {
          0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
          0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x84, 0x52, 0xE7,
          0x5E, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4C, 0x54, 0x45, 0x0A, 0x14, 0x1E, 0x28, 0x32, 0x3C, 0xD5,
          0x1B, 0xB4, 0xE9, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x90, 0x06,
          0x00, 0x00, 0x1D, 0x00, 0x1C, 0x8E, 0xF4, 0xF5, 0x21, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
          0x44, 0xAE, 0x42, 0x60, 0x82,
       }, PixelFormat::RGB888, {0xFF0A141E, 0xFF28323C, 0xFF000000, 0xFF000000}},
  };
  for (const Row& r : rows) {
    MemoryStream s(r.png);
    Ref<Pixmap> p = ReadPngStream(s);
    ASSERT_TRUE(p) << r.note;
    EXPECT_EQ(p->Format(), r.format) << r.note;
    ASSERT_EQ(std::size_t(p->Width() * p->Height()), r.pixels.size()) << r.note;
    for (std::size_t i = 0; i < r.pixels.size(); ++i)
      EXPECT_EQ(p->ReadPixel(int(i) % p->Width(), int(i) / p->Width()), r.pixels[i]) << r.note << " pixel " << i;
  }
  const std::vector<uint8_t> longtrns = {  // 8-bit, 1 colour, a tRNS of 2
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
      0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xCE, 0xE2, 0xFF,
      0xFF, 0x00, 0x00, 0x00, 0x03, 0x50, 0x4C, 0x54, 0x45, 0x0A, 0x14, 0x1E, 0x7E, 0x4C, 0x52, 0x3A,
      0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4E, 0x53, 0x00, 0x80, 0x9B, 0x2B, 0x4E, 0x18, 0x00, 0x00,
      0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x64, 0xFA, 0x0F, 0x00, 0x01,
      0x0B, 0x01, 0x03, 0xDE, 0x65, 0xCA, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE,
      0x42, 0x60, 0x82,
  };
  MemoryStream s(longtrns);
  EXPECT_FALSE(ReadPngStream(s));
}
#endif

TEST(FontFile, PngReadStopsAtTheEndOfIend) {
  std::vector<uint8_t> png = PngOf(CreatePixmap(4, 4, PixelFormat::RGB888));
  std::vector<uint8_t> data = png;
  for (uint8_t b : {'n', 'e', 'x', 't'}) data.push_back(b);
  MemoryStream s(data);
  ASSERT_TRUE(readpngstream(s));
  EXPECT_EQ(s.Pos(), png.size());
  EXPECT_EQ(s.ReadByte(), 'n');
}

TEST(FontFile, PngFailures) {
  // Eight bytes that are not a signature: none, having consumed exactly those eight.
  MemoryStream notpng(Bytes({'N', 'O', 'T', ' ', 'A', ' ', 'P', 'N', 'G', '!'}));
  EXPECT_FALSE(readpngstream(notpng));
  EXPECT_EQ(notpng.Pos(), 8u);

  std::vector<uint8_t> png = PngOf(CreatePixmap(4, 4, PixelFormat::RGBA8888));
  // A bad checksum in IHDR is libpng's to reject: none, no exception.
  std::vector<uint8_t> badcrc = png;
  badcrc[29] ^= 0xFF;
  MemoryStream s1(badcrc);
  EXPECT_FALSE(readpngstream(s1));
  // Data that ends early is the stream's failure, passed out unchanged.
  for (std::size_t cut : {std::size_t(5), std::size_t(20), png.size() - 1}) {
    MemoryStream s2(std::vector<uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(cut)));
    try {
      readpngstream(s2);
      ADD_FAILURE() << "no error for a PNG cut at " << cut;
    } catch (const StreamError& e) {
      EXPECT_STREQ(e.what(), kReadError) << "cut at " << cut;
    }
  }
  // A write that fails passes out too.
  BlockStream readonly(png.data(), png.size());
  EXPECT_THROW(WritePngStream(readonly, *CreatePixmap(2, 2, PixelFormat::I8), 9), StreamError);
  MemoryStream empty;
  EXPECT_FALSE(WritePngStream(empty, *CreatePixmap(0, 0, PixelFormat::I8), 9));
  EXPECT_EQ(writepngstream(empty, nullptr, 9), 0);
}

// ---- the font file ---------------------------------------------------------------------------

TEST(FontFile, WriteThenReadKeepsEveryField) {
  Ref<Font> f = PatternFont();
  std::vector<uint8_t> bytes = Written(*f);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            Bytes({'g', 'o', 'n', 't', 0x70, 0x11, 0xFF, 0xFF}));  // 70000 & 0xFFFF, -1 & 0xFFFF
  MemoryStream s(bytes);
  Ref<Font> g = Font::Read(s);
  ASSERT_TRUE(g);
  EXPECT_TRUE(s.Eof());
  EXPECT_EQ(g->name, f->name);
  EXPECT_EQ(g->author, f->author);
  EXPECT_EQ(g->charw, f->charw);
  EXPECT_EQ(g->charh, 2);
  EXPECT_EQ(g->maxw, 3);
  EXPECT_EQ(g->hspacing, 1);
  EXPECT_EQ(g->vspacing, -1);
  EXPECT_EQ(g->base, 70000 & 0xFFFF);
  EXPECT_EQ(g->top, 65535);
  ASSERT_EQ(ImageFrameCount(g->image), 256);
  ASSERT_EQ(ImageWidth(g->image), 3);
  ASSERT_EQ(ImageHeight(g->image), 2);
  for (int c : {0, 1, 17, 128, 255})
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(ImagePixmap(g->image, c)->ReadPixel(x, y), ImagePixmap(f->image, c)->ReadPixel(x, y))
            << "code " << c << " at " << x << "," << y;
  EXPECT_EQ(Written(*g), bytes);
}

// A two-colour font, as fonts built from bitmap sources are: its sheet can be indexed.
TEST(FontFile, IndexedSheetReadsBackTheSameFont) {
  Ref<Pixmap> sheet = CreatePixmap(80, 48, PixelFormat::RGBA8888);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 80; ++x) sheet->WritePixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 0xFFFFFFFFu : 0u);
  Ref<Font> f = PatternFont();
  f->image = LoadAnimImage(sheet, 5, 3, 0, 256, 0);
  MemoryStream s;
  ASSERT_EQ(f->Write(s, Font::Sheet::Indexed), 0);
  const std::vector<uint8_t> indexed = s.Bytes();
  Ref<Font> g = Font::Read(s);
  ASSERT_TRUE(g);
  EXPECT_TRUE(s.Eof());
  // Written again the default way, the font read back from either file is the same file.
  EXPECT_EQ(Written(*g), Written(*f));
#ifndef __EMSCRIPTEN__
  EXPECT_EQ(indexed[8 + 25], 3);  // the sheet's IHDR: indexed colour
  EXPECT_LT(indexed.size(), Written(*f).size());
#endif
  // A sheet of more than 256 colours stays truecolour.
  Ref<Font> many = PatternFont();
  MemoryStream m;
  ASSERT_EQ(many->Write(m, Font::Sheet::Indexed), 0);
  EXPECT_EQ(m.Bytes(), Written(*many));
}

// Fault: a font whose glyph sheet was under 16 px wide or high was written as a file that Font::Read
// could not read back, and Write reported success.
TEST(FontFile, WriteRefusesFontsThatWouldNotReadBackEqual) {
  Ref<Pixmap> sheet = CreatePixmap(48, 32, PixelFormat::RGBA8888);
  struct Row {
    const char* note;
    std::function<void(Font&)> spoil;
  } rows[] = {
      {"no glyph image", [](Font& f) { f.image = nullptr; }},
      {"cells 0 px wide: a sheet under 16 px",
       [&](Font& f) { f.image = LoadAnimImage(sheet, 0, 2, 0, 256, 0); }},
      {"cells 0 px high", [&](Font& f) { f.image = LoadAnimImage(sheet, 3, 0, 0, 256, 0); }},
      {"fewer than 256 glyphs", [&](Font& f) { f.image = LoadAnimImage(sheet, 3, 2, 0, 255, 0); }},
      {"a sheet wider than an image can be",
       [&](Font& f) { f.image = LoadAnimImage(sheet, 2049, 1, 0, 256, 0); }},
      {"a width table no image can hold", [](Font& f) { f.charw.assign(32771, 1); }},
      {"an empty width table", [](Font& f) { f.charw.clear(); }},
      {"a name with code 255, which ends an inverted string", [](Font& f) { f.name = u"a\u00FFb"; }},
      {"an author with a code above 255", [](Font& f) { f.author = u"\u0141"; }},
  };
  for (const Row& r : rows) {
    Ref<Font> f = PatternFont();
    r.spoil(*f);
    MemoryStream s;
    EXPECT_EQ(f->Write(s), -1) << r.note;
    EXPECT_TRUE(s.Bytes().empty()) << r.note << ": nothing written";
  }
  // The smallest sheet that reads back: 16 x 16, cells of 1 x 1.
  Ref<Font> f = PatternFont();
  f->image = LoadAnimImage(sheet, 1, 1, 0, 256, 0);
  MemoryStream s;
  EXPECT_EQ(f->Write(s), 0);
  s.Rewind();
  Ref<Font> g = Font::Read(s);
  ASSERT_TRUE(g);
  ASSERT_EQ(ImageFrameCount(g->image), 256);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(ImagePixmap(g->image, c)->ReadPixel(0, 0), ImagePixmap(f->image, c)->ReadPixel(0, 0))
        << "code " << c;
  EXPECT_EQ(g->charw, f->charw);
}

// Builds a file by hand: magic, [base, top], sheet, strings, metrics, reserved, table.
std::vector<uint8_t> HandMadeFile(const char* magic, bool shorts, std::vector<int32_t> widths) {
  MemoryStream s;
  s.WriteString(Str(magic));
  if (shorts) s.WriteShort(0), s.WriteShort(0xFFFF);
  WritePngStream(s, *CreatePixmap(32, 48, PixelFormat::RGBA8888), 9);
  writeinvertedstring(s, u"Hand");
  writeinvertedstring(s, u"Made");
  for (int v : {18, 2, 1, -1}) s.WriteInt(v);
  s.WriteByte(0);
  writeinttable(s, widths);
  return s.Bytes();
}

TEST(FontFile, ReadsBothMagics) {
  MemoryStream gont(HandMadeFile("gont", true, std::vector<int32_t>(256, 4)));
  Ref<Font> g = Font::Read(gont);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->base, 0);
  EXPECT_EQ(g->top, 65535);  // FF FF is unsigned
  EXPECT_EQ(ImageWidth(g->image), 2);
  EXPECT_EQ(ImageHeight(g->image), 3);

  MemoryStream font(HandMadeFile("font", false, std::vector<int32_t>(256, 4)));
  Ref<Font> f = Font::Read(font);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->base, 18);  // the older format takes base from charh
  EXPECT_EQ(f->top, 0);
  EXPECT_EQ(f->name, u"Hand");
  EXPECT_EQ(f->author, u"Made");
  EXPECT_EQ(f->vspacing, -1);
  EXPECT_TRUE(font.Eof());

  MemoryStream other(Bytes({'f', 'o', 'n', 'x', 0, 0, 0, 0}));
  EXPECT_FALSE(Font::Read(other));
  EXPECT_EQ(other.Pos(), 4u);
}

TEST(FontFile, BrokenFiles) {
  std::vector<uint8_t> good = HandMadeFile("gont", true, std::vector<int32_t>(256, 4));
  // A glyph sheet that does not decode: no font.
  std::vector<uint8_t> badsheet = good;
  badsheet[8 + 29] ^= 0xFF;  // IHDR checksum
  MemoryStream s1(badsheet);
  EXPECT_FALSE(Font::Read(s1));
  // A width table that does not decode: no font.
  std::vector<uint8_t> badtable = good;
  badtable[badtable.size() - 20] ^= 0xFF;  // inside the table's last chunks
  MemoryStream s2(badtable);
  EXPECT_FALSE(Font::Read(s2));
  // A file that ends early lets the stream's error out.
  for (std::size_t cut : {std::size_t(2), std::size_t(6), std::size_t(100), good.size() - 1}) {
    MemoryStream s3(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
    EXPECT_THROW(Font::Read(s3), StreamError) << "cut at " << cut;
  }
}

TEST(FontFile, ShortWidthTableIsNeverReadPastItsEnd) {
  MemoryStream s(HandMadeFile("gont", true, {5, 6, 7, 8, 9, 10}));
  Ref<Font> f = Font::Read(s);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->charw.size(), 6u);
  EXPECT_EQ(f->CharWidth(2), 7);
  EXPECT_EQ(f->CharWidth(256 + 2), 7);  // codes above 255 by their low byte
  EXPECT_EQ(f->CharWidth(6), 0);
  EXPECT_EQ(f->CharWidth(255), 0);
  EXPECT_EQ(f->CharWidth(-1), 0);
}

// ---- the embedded font -----------------------------------------------------------------------

Ref<Font> EmbeddedFont(std::vector<uint8_t>* bytes = nullptr) {
  RegisterEmbeddedFont();
  Ref<Stream> s = ReadStream(u"incbin::vemofont.ift");
  if (!s) return nullptr;
  if (bytes) {
    uint8_t b[4096];
    std::size_t n;
    while ((n = s->ReadSome(b, sizeof b)) > 0) bytes->insert(bytes->end(), b, b + n);
    s = ReadStream(u"incbin::vemofont.ift");
  }
  return Font::Read(*s);
}

TEST(FontFile, EmbeddedFontHasTheStatedLayout) {
  std::vector<uint8_t> bytes;
  Ref<Font> f = EmbeddedFont(&bytes);
  ASSERT_TRUE(f);
  ASSERT_GT(bytes.size(), 40u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
            Bytes({0x67, 0x6F, 0x6E, 0x74, 0x00, 0x00, 0xFF, 0xFF, 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
  // The sheet's IHDR: 192 x 288, indexed colour at 1 bit (clear and white), read as 8-bit RGBA.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 34),
            Bytes({0, 0, 0, 192, 0, 0, 1, 32, 1, 3}));
  MemoryStream sheetpng(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
  Ref<Pixmap> sheet = readpngstream(sheetpng);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Format(), PixelFormat::RGBA8888);
  EXPECT_EQ(f->charh, 18);
  EXPECT_EQ(f->maxw, 12);
  EXPECT_EQ(f->hspacing, 1);
  EXPECT_EQ(f->vspacing, -1);
  EXPECT_EQ(f->base, 0);
  EXPECT_EQ(f->top, 65535);
  EXPECT_EQ(f->charw.size(), 256u);
  EXPECT_EQ(ImageFrameCount(f->image), 256);
  EXPECT_EQ(ImageWidth(f->image), 12);
  EXPECT_EQ(ImageHeight(f->image), 18);
  // Writing it again gives the same file. The browser build's codec compresses otherwise than the
  // libpng that made the asset: there what it writes must read back to a font that writes alike.
#ifdef __EMSCRIPTEN__
  MemoryStream again(Written(*f));
  Ref<Font> g = Font::Read(again);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->charw, f->charw);
  EXPECT_EQ(Written(*g), Written(*f));
#else
  MemoryStream again;
  ASSERT_EQ(f->Write(again, Font::Sheet::Indexed), 0);
  EXPECT_EQ(again.Bytes(), bytes);
#endif
}

// Rows of the cell of code c that hold a set pixel, as (top, bottom); (-1, -1) when blank.
std::pair<int, int> InkRows(const Font& f, int c) {
  Ref<Pixmap> g = ImagePixmap(f.image, c);
  int top = -1, bottom = -1;
  for (int y = 0; y < g->Height(); ++y)
    for (int x = 0; x < g->Width(); ++x)
      if (g->ReadPixel(x, y) != 0) {
        if (top < 0) top = y;
        bottom = y;
      }
  return {top, bottom};
}

TEST(FontFile, EmbeddedGlyphsShareOneBaseline) {
  Ref<Font> f = EmbeddedFont();
  ASSERT_TRUE(f);
  // Every pixel is white or fully transparent.
  for (int c = 0; c < 256; ++c) {
    Ref<Pixmap> g = ImagePixmap(f->image, c);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 12; ++x) {
        uint32_t p = g->ReadPixel(x, y);
        ASSERT_TRUE(p == 0xFFFFFFFFu || p == 0) << "code " << c << " at " << x << "," << y;
      }
  }
  // Letters without descenders end on the same row; descenders go below it; capitals share a top.
  int baseline = InkRows(*f, 'H').second;
  for (int c : {int('A'), int('Z'), int('a'), int('x'), int('m'), int('0'), int('9'), 0xC9 /* É */, 0xE9 /* é */})
    EXPECT_EQ(InkRows(*f, c).second, baseline) << "code " << c;
  for (int c : {'g', 'p', 'y', 'j'}) EXPECT_GT(InkRows(*f, c).second, baseline) << "code " << c;
  for (int c : {'B', 'E', 'T'}) EXPECT_EQ(InkRows(*f, c).first, InkRows(*f, 'H').first) << "code " << c;
  // Control codes are blank and advance like the space; printable codes have ink.
  for (int c : {0, 9, 10, 13, 31, 127, 128, 159}) {
    EXPECT_EQ(InkRows(*f, c).first, -1) << "code " << c;
    EXPECT_EQ(f->CharWidth(c), f->CharWidth(' ')) << "code " << c;
  }
  for (int c = 33; c < 256; ++c) {
    if (c < 127 || c > 160) {
      EXPECT_NE(InkRows(*f, c).first, -1) << "code " << c;
    }
  }
  EXPECT_EQ(f->CharWidth('M') + f->hspacing, 9);  // the source font's own pitch
}

}  // namespace
}  // namespace orbivane
