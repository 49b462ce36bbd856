// The text field at editor scale: the layout kept between frames and wrapped again only where the
// text changed, the lines outside the window left undrawn, page moves, the undo history kept as
// what changed, and the text's change counter and mark.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "textfield_fixture.h"

namespace orbivane {
namespace {

using testing::kBreak;
using testing::kCtrl;
using testing::kShift;
constexpr int kPageUp = 33, kPageDown = 34;

using TextFieldScale = testing::TextFieldTest;

std::vector<String> LinesOf(const textfield& tf) {
  std::vector<String> out;
  for (const String& l : *tf.lines) out.push_back(l);
  return out;
}

// Lines of words, each ended by the field's break, n of them.
String Paragraphs(int n, int wordsperline = 3) {
  String s;
  for (int i = 0; i < n; ++i) {
    for (int w = 0; w < wordsperline; ++w) s += (w ? u" " : u"") + String(1, char16_t(u'a' + (i + w) % 26)) + u"bc";
    s += kBreak;
  }
  return s;
}

// Every edit leaves the lines a fresh layout of the same text would make, in the field's own
// font, whatever was there before: the kept layout is wrapped again exactly where it must be.
TEST_F(TextFieldScale, AChangedTextIsLaidOutAsAFreshFieldWouldBe) {
  const String b(1, kBreak);
  struct Edit {
    const char* what;
    String text;
    std::function<void(FieldText&)> change;
  } edits[] = {
      {"a word typed into a wrapped paragraph", u"aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk",
       [](FieldText& t) { t.insert(9, u"xxxx "); }},
      {"a space taken out: the next line's word joins", u"aaaa bbbb cccc dddd eeee ffff",
       [](FieldText& t) { t.erase(4, 1); }},
      {"a break typed at a line start", u"abc" + b + u"def" + b + u"ghi", [&](FieldText& t) { t.insert(4, b); }},
      {"a break taken away: two paragraphs rewrap as one", u"aaa bbb ccc" + b + u"ddd eee fff ggg",
       [](FieldText& t) { t.erase(11, 1); }},
      {"lines cut across paragraphs", Paragraphs(40), [](FieldText& t) { t.erase(30, 200); }},
      {"a long paste", Paragraphs(10), [&](FieldText& t) { t.insert(20, Paragraphs(30, 5)); }},
      {"a word longer than the box, hyphenated", u"aa bb cc dd ee ff",
       [](FieldText& t) { t.insert(6, u"qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"); }},
      {"the end taken away", u"aaa bbb ccc ddd eee fff", [](FieldText& t) { t.erase(14); }},
      {"everything replaced", u"aaa bbb ccc ddd", [](FieldText& t) { t = u"zz yy"; }},
  };
  for (const Edit& e : edits) {
    SetUp();
    tf->w = 60;  // ten 6 px characters a line
    SetText(e.text, 0);
    Frame();
    e.change(tf->text);
    Frame();
    Ref<textfield> fresh = textfield::Create(10, 20, 60, 60, nullptr);
    fresh->text = String(tf->text);
    fresh->updatelines();
    EXPECT_EQ(LinesOf(*tf), LinesOf(*fresh)) << e.what;
  }
}

// A character typed at the start of a long text wraps one paragraph again: the lines after it
// keep the strings they had (the same ones, not new copies), and the end of the text is still
// found where it is.
TEST_F(TextFieldScale, AnEditRewrapsOnlyUntilTheLinesMeetAgain) {
  SetText(Paragraphs(500), 0);
  Frame();
  const String* lastline = &tf->lines->LastLink()->Value();
  auto* link100 = tf->lines->FirstLink();
  for (int i = 0; i < 100; ++i) link100 = link100->NextLink();
  const String before100 = link100->Value();
  Type(u"x");
  EXPECT_EQ(tf->text.substr(0, 4), u"xabc");
  EXPECT_EQ(&tf->lines->LastLink()->Value(), lastline) << "the end of the text was not laid out again";
  auto* after100 = tf->lines->FirstLink();
  for (int i = 0; i < 100; ++i) after100 = after100->NextLink();
  EXPECT_EQ(after100, link100) << "nor was line 100";
  EXPECT_EQ(after100->Value(), before100);
  Press(testing::kEnd, {kCtrl});
  EXPECT_EQ(tf->pos, static_cast<int32_t>(tf->text.size()));
  EXPECT_EQ(tf->cursorline, 500) << "the empty line after the last break";
}

// Only lines that can show are drawn: none wholly above or below the window, and every line in it.
TEST_F(TextFieldScale, OnlyTheLinesInTheWindowAreDrawn) {
  OpenGraphics(200, 120, 0, 60, 0);
  SetText(Paragraphs(1000), 0);
  tf->h = 1 << 20;  // the whole text in the box: the window is what cuts it
  tf->y = -12 * 600 + 3;  // lines 600 .. 610 in the window, the first of them cut at its top
  Frame();
  std::vector<float> rows;
  for (const DrawCommand& c : PendingDrawList())
    if (c.kind == DrawKind::Image && (rows.empty() || rows.back() != c.y)) rows.push_back(c.y);
  std::vector<float> want;
  for (int k = 599; k <= 609; ++k) want.push_back(float(-12 * 600 + 3 + k * 12));
  EXPECT_EQ(rows, want) << "line 599 ends 1 px into the window (glyphs 10 px high)";
}

// A line that starts above the window but draws further down than its own row (a carriage
// return breaks it again when it is drawn) is drawn where it reaches into the window; and so is
// every line at a drawing scale other than 1.
TEST_F(TextFieldScale, ALineReachingIntoTheWindowFromAboveIsDrawn) {
  OpenGraphics(200, 120, 0, 60, 0);
  String text = Paragraphs(200);
  text.insert(10 * 12, u"\r\r\r\r\r\r");  // line 10 of the paragraphs draws in 7 rows
  tf->w = 200;
  tf->h = 1 << 20;  // the whole text in the box: the window is what cuts it
  SetText(text, 0);
  tf->y = -12 * 14;  // line 10 starts 4 lines above the window; its last row is in it
  Frame();
  bool drawn = false;
  for (const DrawCommand& c : PendingDrawList()) drawn |= c.kind == DrawKind::Image && c.y == -12 * 14 + 10 * 12 + 6 * 12;
  EXPECT_TRUE(drawn) << "the last row of line 10";

  SetScale(1, 3);  // glyphs three times as high: the line above the window reaches into it
  tf->y = -12 * 20 + 5;
  Frame();
  bool tall = false;
  for (const DrawCommand& c : PendingDrawList()) tall |= c.kind == DrawKind::Image && c.y == -12 * 20 + 5 + 18 * 12;
  EXPECT_TRUE(tall) << "line 18, 7 px above the window, draws 30 px high";
  SetScale(1, 1);
}

// A selection over thousands of lines draws the rectangles of the lines in the window only.
TEST_F(TextFieldScale, ASelectionDrawsItsRectanglesInTheWindow) {
  OpenGraphics(200, 120, 0, 60, 0);
  SetText(Paragraphs(3000), 0);
  tf->h = 1 << 20;
  Frame();
  Ctrl('A');
  tf->y = -12 * 1000;
  Frame();
  int rects = 0;
  for (const DrawCommand& c : PendingDrawList()) rects += c.kind == DrawKind::Rect && c.w != 1;
  EXPECT_EQ(rects, 10) << "the lines 1000 .. 1009 that the window shows";
}

TEST_F(TextFieldScale, PageUpAndDownMoveByTheLinesOfTheBox) {
  // The box is 60 px high: five lines of 12 px. Column 2 of line 0 is position 2.
  SetText(Paragraphs(30), 2);
  Frame();
  const int32_t len = 12;  // "abc bcd cde" and its break
  Press(kPageDown);
  EXPECT_EQ(tf->pos, 5 * len + 2) << "five lines down, the same column";
  Press(kPageDown, {kShift});
  EXPECT_EQ(tf->pos, 10 * len + 2);
  EXPECT_EQ(tf->shiftpos, 5 * len + 2) << "Shift selects";
  Press(kPageUp);
  EXPECT_EQ(tf->pos, 5 * len + 2);
  EXPECT_EQ(tf->shiftpos, -1);
  for (int i = 0; i < 10; ++i) Press(kPageDown);
  EXPECT_EQ(tf->cursorline, 30) << "stopped at the last line";
  Press(kPageUp);
  EXPECT_EQ(tf->cursorline, 25);

  // Part of the box outside the window: a page is what the window shows of it.
  SetUp();
  OpenGraphics(200, 68, 0, 60, 0);  // the box (20 .. 80) shows 48 px: four lines
  SetText(Paragraphs(30), 0);
  Frame();
  Press(kPageDown);
  EXPECT_EQ(tf->cursorline, 4);
}

// The history keeps what each step changed; the states it gives back are the whole ones.
TEST_F(TextFieldScale, UndoStepsGiveBackWholeStates) {
  SetText(u"hello world", 11);
  Frame();
  Type(u"!!");
  Press(testing::kHome);
  Press(testing::kDelete);
  tf->shiftpos = 12;
  Ctrl('X');
  ASSERT_EQ(tf->undobuffer.Count(), 3);
  EXPECT_EQ(tf->UndoState(0)->text, u"hello world");
  EXPECT_EQ(tf->UndoState(0)->pos, 11);
  EXPECT_EQ(tf->UndoState(1)->text, u"hello world!!");
  EXPECT_EQ(tf->UndoState(2)->text, u"ello world!!");
  EXPECT_EQ(tf->UndoState(3), nullptr);
  EXPECT_EQ(tf->text, u"");
  Ctrl('Z');
  Ctrl('Z');
  EXPECT_EQ(tf->text, u"hello world!!");
  ASSERT_EQ(tf->redobuffer.Count(), 2);
  EXPECT_EQ(tf->RedoState(0)->text, u"") << "the first one undone";
  EXPECT_EQ(tf->RedoState(1)->text, u"ello world!!");
  // The text changed outside the field: the steps still give back their own texts.
  tf->text = u"other";
  Ctrl('Y');
  EXPECT_EQ(tf->text, u"ello world!!");
  Ctrl('Z');
  EXPECT_EQ(tf->text, u"other") << "redo recorded the text as it was";
  Ctrl('Z');
  EXPECT_EQ(tf->text, u"hello world");
}

TEST_F(TextFieldScale, TheTextCountsItsChangesAndKnowsItsMark) {
  tf->text = u"abc";
  const uint64_t n = tf->text.changes();
  tf->text = u"abc";
  EXPECT_EQ(tf->text.changes(), n) << "an equal text is no change";
  tf->text.Mark();
  Frame();
  Type(u"d");
  EXPECT_GT(tf->text.changes(), n);
  EXPECT_FALSE(tf->text.AtMark());
  Ctrl('Z');
  EXPECT_TRUE(tf->text.AtMark()) << "back to the marked text";
  Type(u"x");
  Press(testing::kBack);
  EXPECT_TRUE(tf->text.AtMark());
  FieldText t;
  EXPECT_FALSE(t.AtMark()) << "nothing marked";
}

}  // namespace
}  // namespace orbivane
