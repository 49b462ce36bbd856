// Fonts built from the faces people have (TrueType, BDF, PCF, gzip-compressed PCF) through
// FreeType, on the small faces of tests/data/fonts (see make_fonts.py there for their shapes: at
// 10 px one pixel of probe.ttf is 100 font units).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "colour/blend.h"
#include "font/font.h"
#include "tools/face.h"

namespace orbivane {
namespace {

std::string FaceFile(const std::string& name) {
  std::ifstream in(std::string(ORBIVANE_FACES_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

FaceOptions AtSize(int px) {
  FaceOptions o;
  o.size = px;
  return o;
}

uint32_t Pixel(const Font& f, int code, int x, int y) { return ImagePixmap(f.image, code)->ReadPixel(x, y); }

// A glyph cell as text: '#' opaque white, '.' clear, '+' partly covered white, '?' anything else.
std::vector<std::string> Art(const Font& f, int code) {
  std::vector<std::string> rows;
  for (int y = 0; y < f.charh; ++y) {
    std::string row;
    for (int x = 0; x < f.maxw; ++x) {
      uint32_t p = Pixel(f, code, x, y);
      row += p == 0xFFFFFFFFu ? '#' : p == 0 ? '.' : (p & 0xFFFFFFu) == 0xFFFFFFu ? '+' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Blank(int w, int h) { return std::vector<std::string>(std::size_t(h), std::string(std::size_t(w), '.')); }

TEST(FontFromFace, TrueTypeAtTenPixels) {
  Ref<Font> f = FontFromFace(FaceFile("probe.ttf"), AtSize(10));
  // Cells from the tallest glyph ('É', 10 px up) to the deepest ('g', 3 px down), 7 wide ('H'),
  // every glyph one pixel right because 'j' reaches one pixel left of its origin.
  EXPECT_EQ(f->maxw, 7);
  EXPECT_EQ(f->charh, 13);
  EXPECT_EQ(f->base, 10);      // the baseline's row
  EXPECT_EQ(f->top, 2);        // the ascender (8 px) lies 2 rows below the cell's top
  EXPECT_EQ(f->vspacing, -1);  // line height 12 = ascender 8 + descender 3 + gap 1
  EXPECT_EQ(f->hspacing, 0);
  EXPECT_EQ(f->name, u"Orbivane Probe 10");
  EXPECT_EQ(f->author, u"The Orbivane developers");

  struct Row {
    int code;
    int width;
    std::vector<std::string> art;
  } rows[] = {
      {'H', 7, {".......", ".......", ".......", "..#...#", "..#...#", "..#...#", "..#####", "..#...#", "..#...#",
                "..#...#", ".......", ".......", "......."}},
      {'g', 5, {".......", ".......", ".......", ".......", ".......", ".......", "..###..", "..###..", "..###..",
                "..###..", "..###..", "..###..", "..###.."}},
      {'j', 3, {".......", ".......", ".......", ".......", ".......", "##.....", "##.....", "##.....", "##.....",
                "##.....", "##.....", "##.....", "##....."}},
      {0xC9, 6, {"...##..", "...##..", ".......", "..####.", "..####.", "..####.", "..####.", "..####.", "..####.",
                 "..####.", ".......", ".......", "......."}},
      {' ', 4, Blank(7, 13)},
      // Blank with the space's width: a code the face lacks, a control code, and 128, whose
      // Euro sign the face has only at U+20AC.
      {'B', 4, Blank(7, 13)},
      {1, 4, Blank(7, 13)},
      {0x80, 4, Blank(7, 13)},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(f->charw[std::size_t(r.code)], r.width) << "code " << r.code;
    EXPECT_EQ(Art(*f, r.code), r.art) << "code " << r.code;
  }
}

TEST(FontFromFace, CoverageIsAlphaUnlessMono) {
  FaceOptions mono = AtSize(10);
  mono.mono = true;
  Ref<Font> smooth = FontFromFace(FaceFile("probe.ttf"), AtSize(10)), sharp = FontFromFace(FaceFile("probe.ttf"), mono);
  auto count = [](const std::vector<std::string>& art, char c) {
    int n = 0;
    for (const std::string& row : art) n += int(std::count(row.begin(), row.end(), c));
    return n;
  };
  // The slopes of 'A' cover pixels partly: white, with the coverage as alpha; 1-bit keeps ink but
  // nothing partial. Shapes on the pixel grid come out the same either way.
  const std::vector<std::string> a = Art(*smooth, 'A'), b = Art(*sharp, 'A');
  EXPECT_GE(count(a, '+'), 4);
  EXPECT_EQ(count(a, '?'), 0);
  EXPECT_EQ(count(b, '+') + count(b, '?'), 0);
  EXPECT_GE(count(b, '#'), count(a, '#'));
  EXPECT_EQ(Art(*smooth, 'H'), Art(*sharp, 'H'));
  EXPECT_EQ(smooth->charw, sharp->charw);
}

TEST(FontFromFace, BitmapFacesUseTheirOwnStrike) {
  const std::vector<std::string> a = {"..##..", ".#..#.", "#....#", "######", "#....#", "#....#", "......", "......"};
  const std::vector<std::string> g = {"......", "......", ".####.", "#...#.", "#...#.", ".####.", "....#.", ".###.."};
  const std::vector<std::string> e = {"...#..", "..#...", "..##..", ".####.", ".#....", "..###.", "......", "......"};
  Ref<Font> bdf = FontFromFace(FaceFile("probe.bdf"), FaceOptions{});
  for (const char* name : {"probe.bdf", "probe.pcf", "probe.pcf.gz"}) {
    for (std::optional<int> size : {std::optional<int>(), std::optional<int>(8)}) {
      FaceOptions o;
      o.size = size;
      Ref<Font> f = FontFromFace(FaceFile(name), o);
      EXPECT_EQ(std::make_tuple(f->maxw, f->charh, f->base, f->top, f->vspacing), std::make_tuple(6, 8, 6, 0, 0)) << name;
      EXPECT_EQ(f->name, u"Probe Bitmap 8") << name;
      EXPECT_EQ(f->author, u"Orbivane") << name;  // the foundry
      EXPECT_EQ(Art(*f, 'A'), a) << name;
      EXPECT_EQ(Art(*f, 'g'), g) << name;
      EXPECT_EQ(Art(*f, 0xE9), e) << name;
      EXPECT_EQ(Art(*f, 1), Blank(6, 8)) << name << ": a control code stays blank though the face draws it";
      EXPECT_EQ(f->charw, bdf->charw) << name;
    }
  }
  EXPECT_EQ(bdf->charw['A'], 6);
  EXPECT_EQ(bdf->charw[0xE9], 5);
  EXPECT_EQ(bdf->charw[1], 4);
  EXPECT_EQ(bdf->charw['Z'], 4);
}

TEST(FontFromFace, DefaultNamesAreWhatAFontFileCanHold) {
  // No designer: the copyright string, its line break a space and its Greek capital a '?'.
  Ref<Font> f = FontFromFace(FaceFile("probe-bold.ttf"), AtSize(12));
  EXPECT_EQ(f->name, u"Orbivane Probe Bold 12");
  EXPECT_EQ(f->author, u"\u00a9 none: public domain ? the Orbivane developers");
  MemoryStream out;
  EXPECT_EQ(f->Write(out), 0);
}

TEST(FontFromFace, OptionsOverrideTheFace) {
  FaceOptions o = AtSize(10);
  o.cellw = 9, o.cellh = 8;  // lower than the glyphs: the baseline stays on row 10, below the cell
  o.hspacing = 2;
  o.vspacing = 3, o.base = 70000, o.top = -1;
  o.name = u"N", o.author = u"A";
  Ref<Font> f = FontFromFace(FaceFile("probe.ttf"), o);
  EXPECT_EQ(std::make_tuple(f->maxw, f->charh, f->hspacing, f->vspacing, f->base, f->top),
            std::make_tuple(9, 8, 2, 3, 70000, -1));
  EXPECT_EQ(std::make_pair(f->name, f->author), std::make_pair(String(u"N"), String(u"A")));
  EXPECT_EQ(Art(*f, 'H'), (std::vector<std::string>{".........", ".........", ".........", "..#...#..", "..#...#..",
                                                     "..#...#..", "..#####..", "..#...#.."}));
  EXPECT_EQ(f->charw['H'], 5);
  EXPECT_EQ(f->charw['j'], 1);
  EXPECT_EQ(f->charw['B'], 2);  // the space's 4 less the spacing
  o.hspacing = 5;
  EXPECT_EQ(FontFromFace(FaceFile("probe.ttf"), o)->charw['j'], 0) << "a width never goes below 0";
}

TEST(FontFromFace, Errors) {
  const std::string ttf = FaceFile("probe.ttf"), bdf = FaceFile("probe.bdf");
  FaceOptions wide = AtSize(10), low = AtSize(10);
  wide.cellw = kMaxCell + 1;
  low.maxcell = 8;
  struct Row {
    const char* note;
    std::string file;
    FaceOptions options;
    bool size_error;
    const char* message;
  } rows[] = {
      {"empty", "", AtSize(10), false, "is not a font file"},
      {"text", "STARTFONT? no, just words\n", AtSize(10), false, "is not a font file"},
      {"a scalable face without a size", ttf, FaceOptions{}, true, "give the size in pixels with --size"},
      {"size 0", ttf, AtSize(0), true, "1 to 256"},
      {"size past the limit", ttf, AtSize(kMaxFaceSize + 1), true, "1 to 256"},
      {"a bitmap face at another size", bdf, AtSize(10), true, "is a bitmap font of 8 pixels, not 10"},
      {"cells past the limit", ttf, wide, false, "would need cells of 513 x 13 pixels"},
      {"a glyph past a lower limit", ttf, low, false, "has a glyph larger than 8 pixels"},
  };
  for (const Row& r : rows) {
    try {
      FontFromFace(r.file, r.options);
      ADD_FAILURE() << r.note << ": no error";
    } catch (const FaceSizeError& e) {
      EXPECT_TRUE(r.size_error) << r.note << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.note << ": " << e.what();
    } catch (const FaceError& e) {
      EXPECT_FALSE(r.size_error) << r.note << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.note << ": " << e.what();
    }
  }
}

// Every beginning of a good file (a download cut short) gives a font or the one error, never
// anything else.
TEST(FontFromFace, EveryCutOfAFileIsAFontOrAnError) {
  for (const char* name : {"probe.ttf", "probe.pcf.gz", "probe.bdf"}) {
    const std::string whole = FaceFile(name);
    int fonts = 0;
    for (std::size_t n = 0; n < whole.size(); ++n) {
      try {
        Ref<Font> f = FontFromFace(whole.substr(0, n), AtSize(10));
        ASSERT_TRUE(f && f->image) << name << " cut at " << n;
        ++fonts;
      } catch (const FaceError&) {
      } catch (const FaceSizeError&) {
      }
    }
    EXPECT_LT(fonts, int(whole.size())) << name << ": some cuts must be refused";
  }
}

// Text drawn into a pixmap through a blend mode: each pixel of an anti-aliased glyph mixes the
// mode's colour into the pixel beneath by the glyph's coverage, as the font's alpha says.
TEST(FontFromFace, AntialiasedGlyphsBlendByTheirCoverage) {
  ResetBlendModule();
  Ref<Font> f = FontFromFace(FaceFile("probe.ttf"), AtSize(10));
  constexpr uint32_t kBeneath = 0x80336699u;
  struct Row {
    const char* mode;
    uint32_t colour;  // 0: the glyphs' own white
  } rows[] = {{"blendnormal", 0}, {"blendmultiply", 0}, {"blendscreen", 0xC0FF8000u}, {"blenddifference", 0},
              {"blendhslhue", 0xFF20C040u}, {"blendxor", 0}};
  for (const Row& r : rows) {
    blendfunc mode = FindBlendMode(r.mode);
    ASSERT_TRUE(mode) << r.mode;
    setblendmode(mode, 15);
    r.colour ? (void)f->setpixcolor(int32_t(r.colour)) : (void)f->clearpixcolor();
    Ref<Pixmap> p = CreatePixmap(f->maxw, f->charh, PixelFormat::RGBA8888);
    for (int y = 0; y < f->charh; ++y)
      for (int x = 0; x < f->maxw; ++x) p->WritePixel(x, y, kBeneath);
    f->line(u"A", 0, 0, 1, p);
    const uint32_t ink = r.colour ? r.colour : 0xFFFFFFFFu;
    int partial = 0;
    for (int y = 0; y < f->charh; ++y)
      for (int x = 0; x < f->maxw; ++x) {
        const int a = int(std::min(Pixel(*f, 'A', x, y) >> 24, ink >> 24));
        partial += a > 0 && a < 255;
        const int d[3] = {0x33, 0x66, 0x99}, s[3] = {int(ink >> 16 & 255), int(ink >> 8 & 255), int(ink & 255)};
        int m[3];
        mode(s[0], s[1], s[2], d[0], d[1], d[2], m[0], m[1], m[2]);
        uint32_t want = a == 0 ? kBeneath : uint32_t(255 - (255 - a) * (255 - 0x80) / 255) << 24;
        for (int k = 0; k < 3 && a; ++k) want |= uint32_t((m[k] * a + d[k] * (255 - a)) / 255) << (16 - 8 * k);
        ASSERT_EQ(p->ReadPixel(x, y), want) << r.mode << " at " << x << ", " << y << ", coverage " << a;
      }
    EXPECT_GE(partial, 4) << r.mode;
  }
  ResetBlendModule();
}

}  // namespace
}  // namespace orbivane
