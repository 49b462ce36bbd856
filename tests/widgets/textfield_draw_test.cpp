#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/graphics.h"
#include "textfield_fixture.h"

namespace orbivane {
namespace {

using testing::kBreak;
using TextFieldDraw = testing::TextFieldTest;

std::vector<DrawCommand> Rects() {
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : PendingDrawList())
    if (c.kind == DrawKind::Rect) out.push_back(c);
  return out;
}

std::vector<float> GlyphRows() {
  std::vector<float> rows;
  for (const DrawCommand& c : PendingDrawList())
    if (c.kind == DrawKind::Image && (rows.empty() || rows.back() != c.y)) rows.push_back(c.y);
  return rows;
}

void DrawOnly(textfield& tf) {
  Cls();
  tf.draw();
}

TEST_F(TextFieldDraw, CursorPlacement) {
  const String b(1, kBreak);
  struct Case {
    String text;
    int32_t pos, x, y, line;
    const char* note;
    int32_t w = 100;
  } cases[] = {
      {u"", 0, 0, 0, 0, "empty text"},
      {u"ab" + b + u"cd", 3, 0, 12, 1, "after the break: start of the second line"},
      {u"ab" + b + u"cd", 2, 12, 0, 0, "before the break: end of 'ab'"},
      {u"ab" + b, 3, 0, 12, 1, "after a final break: the empty last line"},
      {u"hello", 5, 30, 0, 0, "end of the text"},
      // Regression: the end of a text whose wrap dropped a space lay on no line, and the cursor
      // was drawn at the field's top-left corner.
      {u"abc def", 7, 18, 12, 1, "end of the text after a dropped space: after the last line", 20},
  };
  for (const Case& c : cases) {
    SetUp();
    tf->w = c.w;
    SetText(c.text, c.pos);
    DrawOnly(*tf);
    EXPECT_EQ(tf->cursorx, c.x) << c.note;
    EXPECT_EQ(tf->cursory, c.y) << c.note;
    EXPECT_EQ(tf->cursorline, c.line) << c.note;
    const std::vector<DrawCommand> r = Rects();
    ASSERT_EQ(r.size(), 1u) << c.note;
    EXPECT_EQ(r[0].x, 10 + c.x) << c.note;
    EXPECT_EQ(r[0].y, 20 + c.y) << c.note;
    EXPECT_EQ(r[0].w, 1) << c.note;
    EXPECT_EQ(r[0].h, 10) << c.note << ": the glyph height, without the line spacing";
  }
}

// Fault: after a wrap dropped a space, a text ending in the field's line break ("abc def" + 255 as
// "abc", "def" + 255 and an empty third line) had its end on no line: the cursor was reported and
// drawn at the field's top-left corner, Down from a line start stopped before the break, and
// Ctrl+A's selection shrank to one empty rectangle at the corner.
TEST_F(TextFieldDraw, EndOfTextAfterADroppedSpaceAndABreakIsOnTheEmptyLastLine) {
  using testing::kDown;
  using testing::kEnd;
  using testing::kEnter;
  const String ended = u"abc def" + String(1, kBreak);
  struct Case {
    const char* path;
    String text;
    int32_t pos;
    std::function<void(testing::TextFieldTest&)> act;
    String wanttext;
    int32_t wantpos, x, y, line;
  } cases[] = {
      {"Enter at the end", u"abc def", 7, [](auto& t) { t.Press(kEnter); }, ended, 8, 0, 24, 2},
      {"Ctrl+End", ended, 0, [](auto& t) { t.Press(kEnd, {testing::kCtrl}); }, ended, 8, 0, 24, 2},
      {"Down from the start of 'def'", ended, 3, [](auto& t) { t.Press(kDown); }, ended, 8, 0, 24, 2},
      {"Down from inside 'def'", ended, 5, [](auto& t) { t.Press(kDown); }, ended, 8, 0, 24, 2},
      {"a click on the empty line", ended, 0, [](auto& t) { t.Click(t.ColX(0), t.RowY(2)); }, ended,
       8, 0, 24, 2},
      {"typing there after Down", ended, 3, [](auto& t) { t.Press(kDown); t.Type(u"x"); },
       ended + u"x", 9, 6, 24, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    tf->w = 20;  // three characters fit, the space after them does not
    SetText(c.text, c.pos);
    Frame();
    c.act(*this);
    ASSERT_EQ(tf->text, c.wanttext) << c.path;
    ASSERT_EQ(tf->lines->Count(), 3) << c.path;
    EXPECT_EQ(tf->pos, c.wantpos) << c.path;
    EXPECT_EQ(tf->cursorx, c.x) << c.path;
    EXPECT_EQ(tf->cursory, c.y) << c.path;
    EXPECT_EQ(tf->cursorline, c.line) << c.path;
    const std::vector<DrawCommand> r = Rects();
    ASSERT_EQ(r.size(), 1u) << c.path << ": the cursor only";
    EXPECT_EQ(r[0].x, 10 + c.x) << c.path;
    EXPECT_EQ(r[0].y, 20 + c.y) << c.path;
  }

  // Ctrl+A: one rectangle per line, the last an empty one at the start of the third line.
  SetUp();
  tf->w = 20;
  SetText(ended, 0);
  Frame();
  Ctrl('A');
  EXPECT_EQ(tf->shiftpos, 0);
  EXPECT_EQ(tf->pos, 8);
  const std::vector<DrawCommand> r = Rects();
  ASSERT_EQ(r.size(), 4u) << "three selection rectangles and the cursor";
  const float want[][3] = {{10, 20, 18}, {10, 32, 18}, {10, 44, 0}, {10, 44, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].x, want[i][0]) << "rect " << i;
    EXPECT_EQ(r[i].y, want[i][1]) << "rect " << i;
    EXPECT_EQ(r[i].w, want[i][2]) << "rect " << i;
  }
}

TEST_F(TextFieldDraw, CursorBlinks) {
  tf->cursorblinkstart = 5000;
  struct Case {
    int32_t clock;
    int32_t blink;
    size_t rects;
  } cases[] = {{5649, 1, 1}, {5650, 1, 0}, {5999, 1, 0}, {6000, 1, 1}, {5700, 0, 1},
               {4999, 1, 1}};
  for (const Case& c : cases) {
    h->clock = c.clock;
    tf->cursorblink = c.blink;
    DrawOnly(*tf);
    EXPECT_EQ(Rects().size(), c.rects) << "clock " << c.clock << " blink " << c.blink;
  }
}

TEST_F(TextFieldDraw, SelectionOverThreeLinesRestoresColourAndAlpha) {
  const String b(1, kBreak);
  SetText(u"abc" + b + u"de" + b + u"fghi", 12);
  tf->shiftpos = 0;
  tf->sela = 0.5f;
  tf->cursorblink = 0;
  Cls();
  SetColor(200, 100, 50);
  SetAlpha(0.8f);
  tf->draw();
  const std::vector<DrawCommand> r = Rects();
  ASSERT_EQ(r.size(), 4u) << "three selection rectangles and the cursor";
  struct Want {
    float x, y, w;
  } want[] = {{10, 20, 18}, {10, 32, 12}, {10, 44, 24}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[i].x, want[i].x) << "rect " << i;
    EXPECT_EQ(r[i].y, want[i].y) << "rect " << i;
    EXPECT_EQ(r[i].w, want[i].w) << "rect " << i << " (lines measured with their breaks)";
    EXPECT_EQ(r[i].h, 12) << "rect " << i;
    EXPECT_EQ(r[i].state.r, 64) << "rect " << i;
    EXPECT_EQ(r[i].state.alpha, 0.5f) << "rect " << i;
  }
  EXPECT_EQ(r[3].state.r, 200) << "the cursor in the caller's colour";
  EXPECT_EQ(r[3].state.alpha, 0.8f);
  EXPECT_EQ(GetAlpha(), 0.8f);
}

TEST_F(TextFieldDraw, LongTextWrapsUnlessSingleLine) {
  SetText(u"aaaa bbbb cccc dddd eeee ffff gggg", 0);
  DrawOnly(*tf);
  EXPECT_EQ(GlyphRows(), (std::vector<float>{20, 32, 44}));
  // Regression: a single-line field was drawn wrapped at w while its cursor stayed on row 0.
  SetUp();
  tf->allownewline = 0;
  SetText(u"aaaa bbbb cccc dddd eeee ffff gggg", 34);
  DrawOnly(*tf);
  EXPECT_EQ(tf->lines->Count(), 1);
  EXPECT_EQ(GlyphRows(), std::vector<float>{20});
  EXPECT_EQ(tf->cursorx, 34 * 6) << "the cursor after the last character";
}

// Mend: the field wrapped its text with the widths of whichever font the last wrapping Font::Draw
// had used (else the default font), not with its own: the same field laid out differently after
// the caller drew a caption in another font.
TEST_F(TextFieldDraw, WrapsWithItsOwnFontWhateverWasDrawnBefore) {
  tf->fon = testing::MakeCellFont(10);  // the default font's cells are 6 px
  tf->w = 70;
  const Ref<Font> caption = testing::MakeCellFont(3);
  for (const bool captionfirst : {false, true}) {
    if (captionfirst) caption->Draw(u"caption", 0, 0, Font::CENTER, Vector::Create(200, 0, 0));
    SetText(captionfirst ? u"aaa bbb ccd" : u"aaa bbb ccc", 0);  // a new text: laid out again
    DrawOnly(*tf);
    ASSERT_EQ(tf->lines->Count(), 2) << "caption drawn first: " << captionfirst;
    EXPECT_EQ(tf->lines->First(), u"aaa ") << "in 10 px cells: " << captionfirst;
  }
}

TEST_F(TextFieldDraw, LinesStartingBelowTheWindowAreLeftOut) {
  const String b(1, kBreak);
  OpenGraphics(200, 50, 0, 60, 0);
  SetText(u"a" + b + u"b" + b + u"c" + b + u"d" + b + u"e", 0);
  DrawOnly(*tf);
  EXPECT_EQ(GlyphRows(), (std::vector<float>{20, 32, 44})) << "rows at 56 and 68 are below";
  EXPECT_EQ(tf->lines->Count(), 5);
}

// Regression: the box's height bounded only the mouse area, so most of a long text drew below a
// small box. Everything the field draws is clipped to its box, lines that start below it are left
// out, and the clip set before the field comes back after it, the field's inside it.
TEST_F(TextFieldDraw, DrawingStaysInsideTheBox) {
  const String b(1, kBreak);
  OpenGraphics(400, 300, 0, 60, 0);
  tf->h = 30;  // the box: (10, 20) to (110, 50)
  SetText(u"a" + b + u"b" + b + u"c" + b + u"d", 4);
  tf->shiftpos = 0;  // a selection too
  auto clips = [] {
    std::vector<std::array<int32_t, 4>> out;
    for (const DrawCommand& c : PendingDrawList())
      out.push_back(c.state.clipped ? std::array<int32_t, 4>{c.state.clipx, c.state.clipy, c.state.clipw, c.state.cliph}
                                    : std::array<int32_t, 4>{-1, -1, -1, -1});
    return out;
  };
  using Clips = std::vector<std::array<int32_t, 4>>;
  DrawOnly(*tf);
  EXPECT_EQ(GlyphRows(), (std::vector<float>{20, 32, 44})) << "the row at 56 starts below the box";
  Clips want(PendingDrawList().size(), {10, 20, 100, 30});
  want[0] = {-1, -1, -1, -1};  // Cls
  EXPECT_EQ(clips(), want);
  int x, y, w, h;
  EXPECT_FALSE(GetClip(x, y, w, h)) << "no clip before, none after";

  SetClip(0, 30, 50, 500);  // a clip of the program's: the field draws in both
  DrawOnly(*tf);
  want.assign(PendingDrawList().size(), {10, 30, 40, 20});
  want[0] = {0, 30, 50, 500};
  EXPECT_EQ(clips(), want);
  ASSERT_TRUE(GetClip(x, y, w, h));
  EXPECT_EQ((std::array<int, 4>{x, y, w, h}), (std::array<int, 4>{0, 30, 50, 500})) << "set back after";
  ClearClip();

  tf->h = 0;  // no height: the lines are not clipped below
  DrawOnly(*tf);
  EXPECT_EQ(GlyphRows(), (std::vector<float>{20, 32, 44, 56}));
  constexpr int32_t kOpen = (1 << 30) - 1;
  EXPECT_EQ(clips().back(), (std::array<int32_t, 4>{10, -kOpen, 100, 2 * kOpen})) << "open above and below";
}

TEST_F(TextFieldDraw, HeightCountsLinesOfTheLayout) {
  EXPECT_EQ(tf->height(), 0) << "no layout yet";
  SetText(u"ab" + String(1, kBreak) + u"c", 0);
  DrawOnly(*tf);
  EXPECT_EQ(tf->height(), 24);
}

}  // namespace
}  // namespace orbivane
