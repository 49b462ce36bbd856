// The single-pass layout: its line records and result, the word move, the dropped break
// character, the height and character limits, codes above 255, and where lines are drawn.
#include <gtest/gtest.h>

#include "font/layout_internal.h"
#include "backends/headless/headless.h"
#include "text_fixture.h"

namespace orbivane {
namespace {

using testing::LineStarts;
using testing::MakeFont;

using Lines = std::vector<std::tuple<std::string, int32_t, int32_t>>;

// Latin-1 test text; "\n" is code 10.
Lines Layout(const Font& f, const String& text, std::optional<Vector> box, Vector* result) {
  std::vector<lin> lines;
  *result = LayoutOld(f, text, box, 0, &lines);
  Lines out;
  for (const lin& l : lines) out.emplace_back(std::string(l.t.begin(), l.t.end()), l.l, l.y);
  return out;
}

class DrawOldTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallHeadless(); }
};

TEST_F(DrawOldTest, WorkedExamples) {
  Ref<Font> f = MakeFont(1);
  struct Case {
    const char* text;
    std::optional<Vector> box;
    Lines lines;
    Vector result;
  } cases[] = {
      {"the quick brown fox", Vector{10, 0, 0}, {{"the quick ", 10, 0}, {"brown fox", 9, 18}}, {10, 36, 19}},
      {"ab cd\nefghijklmnop", Vector{6, 0, 0},
       {{"ab cd", 5, 0}, {"efghij", 6, 18}, {"klmnop", 6, 36}}, {6, 54, 18}},
      {"one two three", Vector{7, 36, 0}, {{"one two", 7, 0}, {"three", 5, 18}}, {7, 36, 13}},
      // Stopped by the height: the height is the bottom of the line that did not fit.
      {"one two three", Vector{7, 30, 0}, {{"one two", 7, 0}}, {7, 36, 7}},
      {"ab-cd", Vector{2, 0, 0}, {{"ab", 2, 0}, {"cd", 2, 18}}, {2, 36, 5}},
      {"abcdef", Vector{0, 0, 3}, {{"abc", 3, 0}}, {3, 18, 3}},
      // A word longer than the width, with no break place before it, is cut without a hyphen.
      {"abcdefgh", Vector{3, 0, 0}, {{"abc", 3, 0}, {"def", 3, 18}, {"gh", 2, 36}}, {3, 54, 8}},
      // The break place is forgotten at a line end: nothing goes back past it.
      {"a b\ncdef", Vector{3, 0, 0}, {{"a b", 3, 0}, {"cde", 3, 18}, {"f", 1, 36}}, {3, 54, 8}},
      // A word move after a hyphen that fits.
      {"ab-cdef", Vector{5, 0, 0}, {{"ab-", 3, 0}, {"cdef", 4, 18}}, {4, 36, 7}},
      // The dropped space was the last character: nothing to place, an empty last line.
      {"ab ", Vector{2, 0, 0}, {{"ab", 2, 0}, {"", 0, 18}}, {2, 36, 3}},
      // After a dropped space the next character is placed whatever it is, a line end included.
      {"ab \nc", Vector{2, 0, 0}, {{"ab", 2, 0}, {"\nc", 2, 18}}, {2, 36, 5}},
      {"a\rb", std::nullopt, {{"a", 1, 0}, {"b", 1, 18}}, {1, 36, 3}},  // 13 ends a line here
      {"abcdef", Vector{0, 0, -2}, {{"abcdef", 6, 0}}, {6, 18, 6}},     // z <= 0: no limit
      {"", std::nullopt, {{"", 0, 0}}, {0, 18, 0}},
  };
  for (const Case& c : cases) {
    Vector result;
    EXPECT_EQ(Layout(*f, Str(c.text), c.box, &result), c.lines) << c.text;
    EXPECT_EQ(result, c.result) << c.text << ": got " << ToUtf8(result.ToString());
  }
}

TEST_F(DrawOldTest, SpacingIsRemovedAfterTheLastCharacter) {
  Ref<Font> f = MakeFont(1, 18, 1, -1);
  Vector result;
  EXPECT_EQ(Layout(*f, u"abc", std::nullopt, &result), (Lines{{"abc", 5, 0}}));
  EXPECT_EQ(result, (Vector{5, 18, 3}));
  EXPECT_EQ(Layout(*f, u"ab\n", std::nullopt, &result), (Lines{{"ab", 3, 0}, {"", 0, 17}}));
  EXPECT_EQ(result, (Vector{3, 35, 3}));
  // The word move takes each moved character's advance off, spacing included.
  EXPECT_EQ(Layout(*f, u"a bc", Vector{5, 0, 0}, &result), (Lines{{"a ", 3, 0}, {"bc", 3, 17}}));
}

// Codes above 255 used to be laid out as their low byte: U+0141 as 'A', U+010A as a line feed.
TEST_F(DrawOldTest, CodesTheFontLacksAreBoxesNotTheirLowByte) {
  Ref<Font> f = MakeFont(1);
  f->charw['A'] = 5;
  const String text = {0x141, u'b', 0x10A, u'c'};
  Vector r = f->DrawOld(text, 0, 0);
  EXPECT_EQ(r, (Vector{20, 18, 4}));  // boxes 9 wide, and no line end
  EXPECT_EQ(testing::DrawnGlyphs(),
            (std::vector<testing::Glyph>{{0, 0, 0}, {9, 0, 'b'}, {10, 0, 0}, {19, 0, 'c'}}));
}

TEST_F(DrawOldTest, AlignsEachLineByItsOwnWidth) {
  Ref<Font> f = MakeFont(10);
  struct Case {
    int32_t align;
    std::optional<Vector> box;
    std::vector<std::pair<double, double>> starts;
  } cases[] = {
      // Lines "aaaaaa" (60) and "aaaa" (40).
      {Font::LALIGN, std::nullopt, {{5, 7}, {5, 25}}},
      {Font::RALIGN, Vector{100, 0, 0}, {{45, 7}, {65, 25}}},
      {Font::RALIGN, std::nullopt, {{5, 7}, {25, 25}}},
      {Font::CENTER, Vector{100, 0, 0}, {{25, 7}, {35, 25}}},
      {Font::CENTER, Vector{0, 0, 0}, {{-25, 7}, {-15, 25}}},  // a box centres on its own x
      {Font::CENTER, std::nullopt, {{5, 7}, {15, 25}}},
      {7, Vector{100, 0, 0}, {{5, 7}, {5, 25}}},  // unknown codes align left
  };
  for (const Case& c : cases) {
    Cls();
    f->DrawOld(u"aaaaaa\naaaa", 5, 7, c.align, c.box);
    EXPECT_EQ(LineStarts(), c.starts) << "align " << c.align << (c.box ? " with box" : "");
  }
}

TEST_F(DrawOldTest, WidthsAreInScaledPixels) {
  Ref<Font> f = MakeFont(1);
  SetScale(2, 1.5f);
  EXPECT_EQ(f->DrawOld(u"abc", 0, 0, Font::LALIGN, Vector{4, 0, 0}, 0), (Vector{4, 54, 3}));
  EXPECT_EQ(f->DrawOld(u"abc", 0, 0, Font::LALIGN, Vector{4, 0, 0}, 0, 1), (Vector{3, 18, 3}));
  SetScale(0, 0);  // widths become 0 and everything fits
  EXPECT_EQ(f->DrawOld(u"abc", 0, 0, Font::LALIGN, Vector{4, 0, 0}, 0), (Vector{0, 0, 3}));
  SetScale(1e30f, 1e30f);
  EXPECT_EQ(f->DrawOld(u"abc", 0, 0, Font::LALIGN, std::nullopt, 0), (Vector{INT32_MAX, INT32_MAX, 3}));
}

TEST_F(DrawOldTest, NothingWithoutGlyphs) {
  Font bare;
  EXPECT_EQ(bare.DrawOld(u"abc", 0, 0), (Vector{0, 0, 0}));
  EXPECT_TRUE(testing::DrawnGlyphs().empty());
}

}  // namespace
}  // namespace orbivane
