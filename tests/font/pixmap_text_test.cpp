// Text into pixmaps (clipping, the colour override, a whole string against the glyph sheet),
// export, and the font comparisons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "colour/blend.h"
#include "font/font.h"

namespace orbivane {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBackground = 0xFF102030;

// A font whose glyph 'A' is a 3 x 2 cell of opaque colours with one transparent pixel at (1, 0).
Ref<Font> TinyFont() {
  Ref<Pixmap> sheet = CreatePixmap(48, 32, PixelFormat::RGBA8888);
  int ox = ('A' % 16) * 3, oy = ('A' / 16) * 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      if (!(x == 1 && y == 0)) sheet->WritePixel(ox + x, oy + y, 0xFF000000u | uint32_t(0x10 * (x + 1) + 0x1000 * (y + 1)));
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(sheet, 3, 2, 0, 256, 0);
  f->charw.assign(256, 3);
  f->charh = 2, f->maxw = 3;
  return f;
}

Ref<Pixmap> Filled(int w, int h, uint32_t argb) {
  Ref<Pixmap> p = CreatePixmap(w, h, PixelFormat::RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->WritePixel(x, y, argb);
  return p;
}

TEST(PixmapText, GetPixel) {
  struct Row {
    const char* note;
    uint32_t glyph, colour, want;
  } rows[] = {
      {"opaque glyph takes the colour", 0xFFFFFFFF, 0x80FF0000, 0x80FF0000},
      {"glyph alpha 40 wins", 0x40123456, 0x80FF0000, 0x40FF0000},
      {"transparent glyph stays transparent", 0x00FFFFFF, 0xFF00FF00, 0x0000FF00},
      {"alphas compare unsigned", 0xC0000000, 0xF0ABCDEF, 0xC0ABCDEF},
  };
  for (const Row& r : rows) EXPECT_EQ(Font::getpixel(r.glyph, r.colour), r.want) << r.note;

  Font f;
  EXPECT_EQ(f.setpixcolor(int32_t(0x80FF0000)), 0);
  EXPECT_EQ(f.usepixrgb, 1);
  EXPECT_EQ(f.clearpixcolor(), 0);
  EXPECT_EQ(f.usepixrgb, 0);
  EXPECT_EQ(uint32_t(f.pixrgb), 0x80FF0000u);  // kept for the next setpixcolor
}

TEST(PixmapText, ClipsAtEveryEdge) {
  ResetBlendModule();
  Ref<Font> f = TinyFont();
  Ref<Pixmap> glyph = ImagePixmap(f->image, 'A');
  const int W = 5, H = 4;
  for (int y = -3; y <= H + 1; ++y)
    for (int x = -4; x <= W + 1; ++x) {
      Ref<Pixmap> p = Filled(W, H, kBackground);
      RenderGlyphToPixmap(*f, 'A', x, y, p);
      for (int ty = 0; ty < H; ++ty)
        for (int tx = 0; tx < W; ++tx) {
          int gx = tx - x, gy = ty - y;
          uint32_t want = kBackground;
          if (gx >= 0 && gx < 3 && gy >= 0 && gy < 2 && glyph->ReadPixel(gx, gy) >> 24)
            want = glyph->ReadPixel(gx, gy);
          ASSERT_EQ(p->ReadPixel(tx, ty), want) << "glyph at " << x << "," << y << ", pixel " << tx << "," << ty;
        }
    }
}

TEST(PixmapText, OddCellsAndCodes) {
  ResetBlendModule();
  Ref<Font> f = TinyFont();
  Ref<Pixmap> plain = Filled(4, 3, kBackground);
  RenderGlyphToPixmap(*f, 'A', 0, 0, plain);
  // A code above 255 draws its low byte; a cell larger than the frames changes nothing more.
  Ref<Pixmap> high = Filled(4, 3, kBackground);
  RenderGlyphToPixmap(*f, 256 + 'A', 0, 0, high);
  f->maxw = 40, f->charh = 40;
  Ref<Pixmap> big = Filled(4, 3, kBackground);
  RenderGlyphToPixmap(*f, 'A', 0, 0, big);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(high->ReadPixel(x, y), plain->ReadPixel(x, y)) << x << "," << y;
      EXPECT_EQ(big->ReadPixel(x, y), plain->ReadPixel(x, y)) << x << "," << y;
    }
  EXPECT_NE(plain->ReadPixel(0, 0), kBackground);
  RenderGlyphToPixmap(*f, 'A', 0, 0, nullptr);  // no target: nothing happens
}

TEST(PixmapText, ColourOverrideComposites) {
  ResetBlendModule();
  Ref<Font> f = TinyFont();
  f->setpixcolor(int32_t(0x80FF0000));
  Ref<Pixmap> p = Filled(3, 2, 0xFF0000FF);
  RenderGlyphToPixmap(*f, 'A', 0, 0, p);
  // Opaque glyph pixels become the colour at alpha 80 mixed over opaque blue: (FF, 80, 00, 7F).
  EXPECT_EQ(p->ReadPixel(0, 0), 0xFF80007Fu);
  EXPECT_EQ(p->ReadPixel(1, 0), 0xFF0000FFu);  // the transparent pixel leaves the target
  f->clearpixcolor();
  RenderGlyphToPixmap(*f, 'A', 0, 0, p);
  EXPECT_EQ(p->ReadPixel(2, 1), ImagePixmap(f->image, 'A')->ReadPixel(2, 1));
}

TEST(PixmapText, DrawnStringMatchesTheGlyphSheet) {
  ResetBlendModule();
  RegisterEmbeddedFont();
  Ref<Stream> s = ReadStream(u"incbin::vemofont.ift");
  ASSERT_TRUE(s);
  Ref<Font> f = Font::Read(*s);
  ASSERT_TRUE(f);
  const String text = u"Hi, \u00E9 Qg#_";
  Ref<Pixmap> p = CreatePixmap(120, 24, PixelFormat::RGBA8888);
  f->Draw(text, 2, 3, Font::LALIGN, std::nullopt, 1, 1, p);
  // White glyph pixels over a transparent pixmap: each pixel is white where any glyph covering it
  // is set (cells overlap by cell width less advance), transparent elsewhere.
  std::vector<uint32_t> want(120 * 24, 0);
  int pen = 2;
  for (char16_t c : text) {
    Ref<Pixmap> g = ImagePixmap(f->image, c);
    for (int y = 0; y < 18; ++y)
      for (int x = 0; x < 12; ++x)
        if (g->ReadPixel(x, y) >> 24) want[std::size_t((3 + y) * 120 + pen + x)] = 0xFFFFFFFF;
    pen += f->CharWidth(c) + f->hspacing;
  }
  int set = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(p->ReadPixel(x, y), want[std::size_t(y * 120 + x)]) << "pixel " << x << "," << y;
      set += p->ReadPixel(x, y) != 0;
    }
  EXPECT_GT(set, 100);
}

// Glyphs of every alpha, whose cells overlap, into every format, plain and recoloured, in the
// default mode and in another: each glyph cell pixel with ink is composited in turn, glyph after
// glyph, as the documented steps say (the rows of a cell go together; the values are the same).
TEST(PixmapText, TextIntoEveryFormatIsThePixelByPixelCompositing) {
  Ref<Pixmap> sheet = CreatePixmap(16 * 5, 16 * 4, PixelFormat::RGBA8888);
  uint32_t seed = 99;
  for (int y = 0; y < sheet->Height(); ++y)
    for (int x = 0; x < sheet->Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t a = (seed >> 28) < 5 ? 0 : (seed >> 28) < 9 ? 255 : (seed >> 20) & 255;
      sheet->WritePixel(x, y, a << 24 | (seed & 0xFFFFFFu));
    }
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(sheet, 5, 4, 0, 256, 0);
  f->charw.assign(256, 3);  // cells 5 wide, 3 apart: neighbours overlap
  f->charh = 4, f->maxw = 5;
  const String text = u"Abc, xyz!";
  const PixelFormat formats[] = {PixelFormat::I8,     PixelFormat::A8,       PixelFormat::BGR888,
                                 PixelFormat::RGB888, PixelFormat::BGRA8888, PixelFormat::RGBA8888};
  for (PixelFormat format : formats)
    for (bool tinted : {false, true})
      for (const PixelBlend blend : {PixelBlend{}, PixelBlend{blendoverlay, 15}}) {
        ResetBlendModule();
        if (tinted) f->setpixcolor(int32_t(0xA0C08040u));
        else f->clearpixcolor();
        Ref<Pixmap> got = CreatePixmap(31, 6, format), want = CreatePixmap(31, 6, format);
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 31; ++x) got->WritePixel(x, y, 0x80000000u | uint32_t(x * 0x030507 + y * 0x112233));
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 31; ++x) want->WritePixel(x, y, got->ReadPixel(x, y));
        f->Draw(text, -2, 1, Font::LALIGN, std::nullopt, 1, 1, got, blend);
        int pen = -2;
        for (char16_t c : text) {
          const Ref<Pixmap> g = ImagePixmap(f->image, c);
          for (int gx = 0; gx < 5; ++gx)
            for (int gy = 0; gy < 4; ++gy) {
              uint32_t src = g->ReadPixel(gx, gy);
              if (pen + gx < 0 || pen + gx >= 31 || 1 + gy >= 6 || !(src >> 24)) continue;
              if (tinted) src = Font::getpixel(src, 0xA0C08040u);
              BlendPixelWith(blend, want, pen + gx, 1 + gy, src, 255);
            }
          pen += 3;
        }
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 31; ++x)
            ASSERT_EQ(got->ReadPixel(x, y), want->ReadPixel(x, y))
                << "format " << int(format) << (tinted ? " tinted" : "") << (blend.mode ? " overlay" : "")
                << ", pixel " << x << "," << y;
      }
}

// Draw into a pixmap composites through the blend it is given, whatever the module's mode; without
// one it takes the module's mode and flags, as before. The module's state stays as it was.
TEST(PixmapText, DrawTakesTheBlendToUse) {
  ResetBlendModule();
  setblendmode(blendscreen, BLENDR | BLENDG | BLENDB | BLENDA);
  Ref<Font> f = TinyFont();
  auto drawn = [&](const PixelBlend& blend) {
    Ref<Pixmap> p = Filled(7, 2, 0xFF808080);
    f->Draw(u"AA", 1, 0, Font::LALIGN, std::nullopt, 1, 1, p, blend);
    return p;
  };
  struct Case {
    const char* note;
    PixelBlend blend, want;  // want: the mode and flags each glyph pixel must be composited with
  } cases[] = {
      {"the module's mode and flags", {}, {blendscreen, 15}},
      {"a mode of its own", {blendmultiply, -1}, {blendmultiply, 15}},
      {"a mode and flags of its own", {blenddifference, BLENDG}, {blenddifference, BLENDG}},
      {"the module's mode with flags of its own", {nullptr, BLENDB}, {blendscreen, BLENDB}},
  };
  const Ref<Pixmap> glyph = ImagePixmap(f->image, 'A');
  for (const Case& c : cases) {
    const Ref<Pixmap> p = drawn(c.blend);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 7; ++x) {
        const int gx = (x - 1) % 3;  // both glyphs, side by side from x = 1
        const uint32_t want = x == 0 ? 0xFF808080u : BlendArgbWith(c.want, glyph->ReadPixel(gx, y), 0xFF808080u, 255);
        EXPECT_EQ(p->ReadPixel(x, y), want) << c.note << ", pixel " << x << "," << y;
      }
  }
  EXPECT_NE(drawn({blendmultiply, -1})->ReadPixel(1, 1), drawn({})->ReadPixel(1, 1)) << "the blends differ here";
  EXPECT_EQ(blendmodule().blendmode, blendscreen);
  EXPECT_EQ(blendmodule().blendflags, 15);
}

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(PixmapText, ExportWritesSheetAndMetrics) {
  fs::path dir = fs::path(::testing::TempDir()) / "font-export";
  fs::remove_all(dir);
  fs::create_directories(dir);
  Ref<Font> f = TinyFont();
  f->charw[255] = -7;
  f->top = 3, f->base = 2, f->hspacing = 1, f->vspacing = -1;
  EXPECT_EQ(f->Export(FromUtf8((dir / "small.ift").string())), 0);
  ASSERT_TRUE(fs::exists(dir / "small.png"));
  std::vector<uint8_t> dat = FileBytes(dir / "small.dat");
  std::vector<uint8_t> head = {'S', 'F', 'N', 'T', 1, 0, 0, 0};
  for (char c : std::string("unnamed")) head.push_back(uint8_t(~c));
  head.push_back(0);
  for (char c : std::string("unknown")) head.push_back(uint8_t(~c));
  head.push_back(0);
  // maxw, charh, hspacing, vspacing, top, base, reserved
  for (int v : {3, 2, 1, -1, 3, 2, 0})
    for (int k = 0; k < 4; ++k) head.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  ASSERT_EQ(dat.size(), head.size() + 1024);
  EXPECT_EQ(std::vector<uint8_t>(dat.begin(), dat.begin() + std::ptrdiff_t(head.size())), head);
  EXPECT_EQ(std::vector<uint8_t>(dat.begin() + std::ptrdiff_t(head.size()), dat.begin() + std::ptrdiff_t(head.size()) + 4),
            std::vector<uint8_t>({3, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(dat.end() - 4, dat.end()), std::vector<uint8_t>({0xF9, 0xFF, 0xFF, 0xFF}));

  // The PNG is the glyph sheet.
  Ref<Stream> png = ReadStream(FromUtf8((dir / "small.png").string()));
  ASSERT_TRUE(png);
  Ref<Pixmap> sheet = readpngstream(*png), want = f->constructpixmap();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->Width(), 48);
  ASSERT_EQ(sheet->Height(), 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(sheet->ReadPixel(x, y), want->ReadPixel(x, y)) << x << "," << y;

  // A path without an extension gets both extensions appended; a short width table reads as 0.
  f->charw.resize(10);
  EXPECT_EQ(f->Export(FromUtf8((dir / "plain").string())), 0);
  std::vector<uint8_t> plain = FileBytes(dir / "plain.dat");
  ASSERT_EQ(plain.size(), head.size() + 1024);
  EXPECT_EQ(std::vector<uint8_t>(plain.end() - 4, plain.end()), std::vector<uint8_t>({0, 0, 0, 0}));
  EXPECT_TRUE(fs::exists(dir / "plain.png"));

  // A ".dat" that cannot be created: -1, and no file appears.
  EXPECT_EQ(f->Export(FromUtf8((dir / "missing" / "x.ift").string())), -1);
  EXPECT_FALSE(fs::exists(dir / "missing"));

  // Regression: a sheet that could not be saved was not reported. Now it is, by name, and the
  // metrics are written all the same.
  fs::create_directories(dir / "sheetless.png");
  String failed;
  EXPECT_EQ(f->Export(FromUtf8((dir / "sheetless.ift").string()), &failed), -1);
  EXPECT_EQ(ToUtf8(failed), (dir / "sheetless.png").string());
  EXPECT_EQ(FileBytes(dir / "sheetless.dat"), plain);
}

TEST(PixmapText, Comparisons) {
  auto font = [](int charh, int vspacing, int hspacing, int sum) {
    Font f;
    f.charh = charh, f.vspacing = vspacing, f.hspacing = hspacing;
    f.charw[0] = sum;
    return f;
  };
  struct Row {
    const char* note;
    Font a, b;
    int want;
  } rows[] = {
      // (18 - 1) * (105 / 255 + 1) is 23.99999... in double precision but 24 in single.
      {"single-precision intermediates", font(18, -1, 1, 105), font(24, 0, 1, 0), 0},
      {"larger", font(18, 0, 0, 2550), font(18, 0, 0, 2549), 1},
      {"smaller", font(10, 0, 2, 0), font(10, 0, 3, 0), -1},
      {"divisor 255, not 256", font(1, 0, 0, 255), font(1, 0, 1, 0), 0},
  };
  for (const Row& r : rows) EXPECT_EQ(Font::comparesize(r.a, r.b), r.want) << r.note;

  Font a, b;
  EXPECT_EQ(Font::comparename(a, b), 0);
  EXPECT_EQ(Font::compareauthor(a, b), 0);
  b.name = u"unnamed2", b.author = u"Unknown";
  EXPECT_EQ(Font::comparename(a, b), -1);  // a prefix is smaller
  EXPECT_EQ(Font::comparename(b, a), 1);
  EXPECT_EQ(Font::compareauthor(a, b), 1);  // by code units: 'u' > 'U'
  // A short width table counts as zeros.
  Font s = font(18, 0, 0, 255);
  s.charw.resize(1);
  EXPECT_EQ(Font::comparesize(s, font(18, 0, 0, 255)), 0);
}

}  // namespace
}  // namespace orbivane
