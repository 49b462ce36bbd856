// Measuring and drawing: height, linelength, line (stagger, scale), Size and Draw with their
// differences, the alignment offset from the widest line so far, the drawing scale and the limits.
#include <gtest/gtest.h>

#include <cmath>

#include "font/font.h"
#include "backends/headless/headless.h"
#include "text_fixture.h"

namespace orbivane {
namespace {

using testing::DrawnGlyphs;
using testing::Glyph;
using testing::LineStarts;
using testing::MakeFont;
using Glyphs = std::vector<Glyph>;
using Starts = std::vector<std::pair<double, double>>;

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallHeadless();
    ResetFontModule();
  }
  void TearDown() override { ResetFontModule(); }
};

TEST_F(DrawTest, HeightAndLineLength) {
  Ref<Font> f = MakeFont(5, 18, 1, -1);
  f->charw['i'] = 2;
  EXPECT_EQ(f->height(), 17);
  EXPECT_EQ(f->linelength(u""), 0);
  EXPECT_EQ(f->linelength(u"ab"), 11);
  EXPECT_EQ(f->linelength(u"ii"), 5);
  // A code the font lacks measures as the box that draws it (half the cell height), never as
  // its low byte.
  EXPECT_EQ(f->linelength(String(1, char16_t('i' + 256))), 9);
  // A sum of 0 keeps its spacing: nothing is taken off.
  f->charw['z'] = -1;
  EXPECT_EQ(f->linelength(u"z"), 0);
}

TEST_F(DrawTest, LineAdvancesAndSnapsToStagger) {
  Ref<Font> f = MakeFont(5, 18, 1);
  EXPECT_EQ(f->line(u"ab", 10, 20), 11);
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{10, 20, 'a'}, {16, 20, 'b'}}));
  Cls();
  f->stagger = 4;
  f->line(u"a", -5, 7);
  f->line(u"a", 9, -9);
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{-4, 4, 'a'}, {8, -8, 'a'}}));
  Cls();
  f->stagger = 0;
  SetScale(1.5f, 1);
  EXPECT_EQ(f->line(u"abc", 0, 0), 25);  // pen 9, 18, 27; less 1.5 of spacing
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{0, 0, 'a'}, {9, 0, 'b'}, {18, 0, 'c'}}));
  EXPECT_EQ(f->line(u"ab", 0, 0, 1), 11);  // unscaled
}

TEST_F(DrawTest, SizeMeasuresLines) {
  Ref<Font> f = MakeFont(5, 18, 1, -1);
  struct Case {
    const char* text;
    std::optional<Vector> box;
    Vector size;
  } cases[] = {
      {"", std::nullopt, {0, 0, 0}},
      {"abc", std::nullopt, {17, 18, 3}},
      {"abc\n", std::nullopt, {17, 18, 4}},  // no line after the last line end
      {"ab\ncd\xff" "e", std::nullopt, {11, 52, 7}},
      {"\n\n", std::nullopt, {0, 35, 2}},
      {"abc", Vector{0, 5, 1}, {17, 18, 3}},  // height and character limits are ignored
      // Wrapped at 20 with look-back 9: "abc" and "def"; the line keeps its space.
      {"abc def", Vector{20, 0, 0}, {17, 35, 7}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f->Size(Str(c.text), c.box), c.size) << c.text << ": got " << ToUtf8(f->Size(Str(c.text), c.box).ToString());
  SetScale(2, 2);  // no drawing scale either
  EXPECT_EQ(f->Size(u"abc"), (Vector{17, 18, 3}));
}

TEST_F(DrawTest, DrawAndSizeDiffer) {
  Ref<Font> f = MakeFont(1);
  // Size wraps with look-back 9, Draw with 15: the space 10 back is found only by Draw.
  EXPECT_EQ(f->Size(u"abc defghijklm", Vector{13, 0, 0}), (Vector{13, 36, 14}));
  EXPECT_EQ(f->Draw(u"abc defghijklm", 0, 0, Font::LALIGN, Vector{13, 0, 0}, 0), (Vector{10, 36, 0}));
  // Size drops an empty last line that Draw counts.
  EXPECT_EQ(f->Size(u"abc\n").y, 18);
  EXPECT_EQ(f->Draw(u"abc\n", 0, 0, Font::LALIGN, std::nullopt, 0).y, 36);
  // Draw's unwrapped widths keep the spacing after the last character.
  Ref<Font> g = MakeFont(5, 18, 1);
  EXPECT_EQ(g->Size(u"abc").x, 17);
  EXPECT_EQ(g->Draw(u"abc", 0, 0, Font::LALIGN, std::nullopt, 0).x, 18);
}

// SizeAsDrawn is Draw's own extent, through the cases where Size's differs, a drawing scale and the
// box's limits, and leaves the measuring font alone.
TEST_F(DrawTest, SizeAsDrawnIsTheExtentDrawDraws) {
  struct Case {
    const char* text;
    std::optional<Vector> box;
    float scale;
    int32_t unscaled;
  } cases[] = {
      {"abc defghijklm", Vector{13, 0, 0}, 1, 0},       // Draw's look-back finds the space
      {"abc\n", std::nullopt, 1, 0},                     // an empty last line
      {"ab\n\ncd", std::nullopt, 1, 0},
      {"abc", std::nullopt, 1, 0},                       // the spacing after the last character
      {"one two three four", Vector{30, 0, 0}, 2, 0},    // wrapped at the width over the scale
      {"one two three four", Vector{30, 0, 0}, 2, 1},    // unscaled
      {"one two three four", Vector{40, 40, 0}, 1, 0},   // the height limit
      {"one two three four", Vector{0, 0, 6}, 1, 0},     // the character limit
      {"one two three four", Vector{0, 0, -1}, 1, 0},
      {"", std::nullopt, 1, 0},
      {"ab", std::nullopt, 0, 0},                        // a scale of 0
  };
  for (const Case& c : cases) {
    Ref<Font> f = MakeFont(5, 18, 1, -1);
    SetScale(c.scale, c.scale);
    const String text = Str(c.text);
    const Vector want = f->Draw(text, 3, 4, Font::CENTER, c.box, 0, c.unscaled);
    ResetFontModule();
    EXPECT_EQ(f->SizeAsDrawn(text, c.box, c.unscaled), want) << c.text << ", scale " << c.scale;
    EXPECT_EQ(f->Draw(text, 3, 4, Font::RALIGN, c.box, 1, c.unscaled), want) << c.text << " drawn";
    EXPECT_EQ(fontmodule().measurefont, c.box && c.box->x != 0 && c.scale != 0 ? f : nullptr) << c.text;
    ResetFontModule();
    f->SizeAsDrawn(text, c.box, c.unscaled);
    EXPECT_EQ(fontmodule().measurefont, nullptr) << c.text << ": SizeAsDrawn left the measuring font";
  }
  SetScale(1, 1);
}

// Regression: a pixmap sized by Size lost the last line Draw drew there (Draw wraps with a longer
// look-back); sized by SizeAsDrawn it holds every line.
TEST_F(DrawTest, APixmapSizedBySizeAsDrawnHoldsEveryLine) {
  Ref<Pixmap> sheet = CreatePixmap(16 * 4, 16 * 18, PixelFormat::RGBA8888);
  for (int y = 0; y < sheet->Height(); ++y)
    for (int x = 0; x < sheet->Width(); ++x) WritePixel(sheet, x, y, 0xFFFFFFFF);
  Ref<Font> f = MakeFont(1);
  f->image = LoadAnimImage(sheet, 4, 18, 0, 256, 0);
  const String text = u"a bcdefghijklmnop qr";
  const Vector box{12, 0, 0};
  const int32_t sized = f->Size(text, box).y, asdrawn = f->SizeAsDrawn(text, box).y;
  EXPECT_EQ(sized, 36);
  EXPECT_EQ(asdrawn, 54);
  Ref<Pixmap> p = CreatePixmap(20, 80, PixelFormat::RGBA8888);
  f->Draw(text, 0, 0, Font::LALIGN, box, 1, 0, p);
  auto rowlit = [&](int y) {
    for (int x = 0; x < p->Width(); ++x)
      if (ReadPixel(p, x, y)) return true;
    return false;
  };
  EXPECT_TRUE(rowlit(sized)) << "Draw draws below Size's height";
  EXPECT_TRUE(rowlit(asdrawn - 1));
  for (int y = asdrawn; y < p->Height(); ++y) EXPECT_FALSE(rowlit(y)) << "row " << y << " below SizeAsDrawn's";
}

TEST_F(DrawTest, DrawSplitsAtLineEnds) {
  Ref<Font> f = MakeFont(5, 18, 0, -1);
  EXPECT_EQ(f->Draw(u"ab\n\ncd", 3, 4), (Vector{10, 52, 0}));
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{3, 4, 'a'}, {8, 4, 'b'}, {3, 38, 'c'}, {8, 38, 'd'}}));
}

TEST_F(DrawTest, WrappedLinesDrawTheirBreakCharacter) {
  Ref<Font> f = MakeFont(5);
  f->charw[10] = 0;
  EXPECT_EQ(f->Draw(u"ab cd\ne", 0, 0, Font::LALIGN, Vector{15, 0, 0}), (Vector{15, 54, 0}));
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{0, 0, 'a'}, {5, 0, 'b'}, {10, 0, ' '},
                                   {0, 18, 'c'}, {5, 18, 'd'}, {10, 18, 10}, {0, 36, 'e'}}));
}

TEST_F(DrawTest, AlignmentFollowsTheWidestLineSoFar) {
  Ref<Font> f = MakeFont(10);
  f->charw[10] = 0;
  struct Case {
    const char* text;
    int32_t align;
    std::optional<Vector> box;
    Starts starts;
  } cases[] = {
      {"aaaaaa\naaaa", Font::RALIGN, Vector{100, 0, 0}, {{40, 0}, {40, 18}}},
      {"aaaa\naaaaaa", Font::RALIGN, Vector{100, 0, 0}, {{60, 0}, {40, 18}}},
      {"aaaaa\naaaaaaa", Font::CENTER, Vector{100, 0, 0}, {{25, 0}, {15, 18}}},
      {"aaaaaaa\naaaaa", Font::CENTER, Vector{101, 0, 0}, {{15, 0}, {15, 18}}},
      // Without a box RALIGN ends the widest line at x and CENTER centres it there.
      {"aaaaaa\naaaa", Font::RALIGN, std::nullopt, {{-60, 0}, {-60, 18}}},
      {"aaaaa\naaaaaaa", Font::CENTER, std::nullopt, {{-25, 0}, {-35, 18}}},
      {"aaaa\naaaaaa", 9, Vector{100, 0, 0}, {{0, 0}, {0, 18}}},
  };
  for (const Case& c : cases) {
    Cls();
    f->Draw(Str(c.text), 0, 0, c.align, c.box);
    EXPECT_EQ(LineStarts(), c.starts) << c.text << " align " << c.align;
  }
}

// Regression: the centring offset was halved after the 32-bit difference had wrapped, so a line
// centred in a box of width near the lowest int32 landed a billion pixels to the right.
TEST_F(DrawTest, CentringInAFarNegativeBoxStaysOnItsSide) {
  Ref<Font> f = MakeFont(2);
  f->Draw(u"a", 0, 0, Font::CENTER, Vector{INT32_MIN, 0, 0});
  // (INT32_MIN - 2) / 2 fits in 32 bits; the drawing list holds it as a float.
  EXPECT_EQ(LineStarts(), (Starts{{double(float(-1073741825)), 0}}));
}

TEST_F(DrawTest, ScaleAppliesToLayout) {
  Ref<Font> f = MakeFont(5, 18, 1);
  SetScale(0, 1);
  EXPECT_EQ(f->Draw(u"abc", 0, 0), (Vector{0, 0, 0}));
  EXPECT_TRUE(DrawnGlyphs().empty());
  SetScale(2, 1.5f);
  EXPECT_EQ(f->Draw(u"ab\nc", 1, 2), (Vector{24, 54, 0}));
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{1, 2, 'a'}, {13, 2, 'b'}, {1, 29, 'c'}}));
  // The wrapping width is divided by the scale: 25 / 2 wraps at 12, two characters a line.
  Cls();
  EXPECT_EQ(f->Draw(u"ab cd", 0, 0, Font::LALIGN, Vector{25, 0, 0}), (Vector{24, 54, 0}));
  EXPECT_EQ(LineStarts(), (Starts{{0, 0}, {0, 27}}));
  // A box of 1 at scale 2 wraps at 0: one character a line, and the call ends.
  Cls();
  Vector r = f->Draw(u"abc", 0, 0, Font::LALIGN, Vector{1, 0, 0});
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{0, 0, 'a'}, {0, 27, 'b'}, {0, 54, 'c'}}));
  EXPECT_EQ(r.x, 12);
}

TEST_F(DrawTest, ExtremeScalesSaturate) {
  Ref<Font> f = MakeFont(5, 18, 1);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    float sx, sy;
    Vector result;
  } cases[] = {
      {1e30f, 1e30f, {INT32_MAX, INT32_MAX, 0}},
      {inf, 1, {INT32_MAX, 18, 0}},
      {-inf, 1, {0, 18, 0}},
      {nan, nan, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SetScale(c.sx, c.sy);
    EXPECT_EQ(f->Draw(u"ab", 0, 0), c.result) << c.sx << " x " << c.sy;
    f->Draw(u"ab cd", 0, 0, Font::RALIGN, Vector{100, 50, 0});  // must simply end
  }
}

TEST_F(DrawTest, BoxLimits) {
  Ref<Font> f = MakeFont(5);
  // A height smaller than one line: nothing drawn or counted.
  EXPECT_EQ(f->Draw(u"abc", 0, 0, Font::LALIGN, Vector{0, 17, 0}), (Vector{0, 0, 0}));
  EXPECT_TRUE(DrawnGlyphs().empty());
  // Room for two lines of three.
  EXPECT_EQ(f->Draw(u"a\nb\nc", 0, 0, Font::LALIGN, Vector{0, 40, 0}), (Vector{5, 36, 0}));
  EXPECT_EQ(LineStarts(), (Starts{{0, 0}, {0, 18}}));
  Cls();
  // A character limit keeps the first characters; a negative one keeps none.
  EXPECT_EQ(f->Draw(u"abcdef", 0, 0, Font::LALIGN, Vector{0, 0, 3}), (Vector{15, 18, 0}));
  EXPECT_EQ(DrawnGlyphs().size(), 3u);
  Cls();
  EXPECT_EQ(f->Draw(u"abcdef", 0, 0, Font::LALIGN, Vector{0, 0, -1}), (Vector{0, 18, 0}));
  EXPECT_TRUE(DrawnGlyphs().empty());
}

// Codes above 255 used to draw as their low byte: U+0141 as 'A', U+010A as a line feed.
TEST_F(DrawTest, CodesTheFontLacksDrawABoxNotTheirLowByte) {
  Ref<Font> f = MakeFont(5);
  f->charw['A'] = 7;
  const String text = {0x141, u'b', 0x10A, u'c'};  // 0x10A is no line end either
  EXPECT_EQ(f->Draw(text, 0, 0), (Vector{28, 18, 0}));
  EXPECT_EQ(DrawnGlyphs(), (Glyphs{{0, 0, 0}, {9, 0, 'b'}, {14, 0, 0}, {23, 0, 'c'}}));
  const DrawList& drawn = PendingDrawList();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_NE(drawn[0].image, f->image.get());  // the box, 9 x 18, not a glyph of the font
  EXPECT_EQ(drawn[0].image, drawn[2].image);
  EXPECT_EQ(drawn[1].image, f->image.get());
  EXPECT_EQ(drawn[0].image->Width(), 9);
  EXPECT_EQ(f->Size(text).x, 28);
}

TEST_F(DrawTest, PixmapTargetReceivesTheGlyphs) {
  Ref<Pixmap> sheet = CreatePixmap(16 * 4, 16 * 18, PixelFormat::RGBA8888);
  WritePixel(sheet, 4 * ('a' % 16), 18 * ('a' / 16), 0xFFFFFFFF);  // the top-left pixel of 'a'
  Ref<Font> f = MakeFont(3);
  f->image = LoadAnimImage(sheet, 4, 18, 0, 256, 0);
  Ref<Pixmap> target = CreatePixmap(8, 4, PixelFormat::RGBA8888);
  f->Draw(u"aa", 1, 2, Font::LALIGN, std::nullopt, 1, 0, target);
  f->DrawOld(u"a", 0, 0, Font::LALIGN, std::nullopt, 1, 0, target);
  EXPECT_TRUE(DrawnGlyphs().empty());
  std::vector<std::pair<int, int>> lit;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      if (ReadPixel(target, x, y) == 0xFFFFFFFF) lit.push_back({x, y});
  EXPECT_EQ(lit, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {4, 2}}));
}

TEST_F(DrawTest, NoGlyphsDrawNothingButStillMeasure) {
  Font bare;
  bare.charw.assign(256, 4);
  bare.charh = 10;
  EXPECT_EQ(bare.Draw(u"ab", 0, 0), (Vector{0, 0, 0}));
  EXPECT_EQ(bare.Size(u"ab"), (Vector{8, 10, 2}));
  // A short width table reads as 0 past its end.
  bare.charw.resize(3);
  EXPECT_EQ(bare.linelength(u"\x02\x7f"), 4);
}

}  // namespace
}  // namespace orbivane
