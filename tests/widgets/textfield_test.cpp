#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "textfield_fixture.h"

namespace orbivane {
namespace {

using testing::kBack;
using testing::kBreak;
using testing::kCtrl;
using testing::kDelete;
using testing::kDown;
using testing::kEnd;
using testing::kEnter;
using testing::kHome;
using testing::kLeft;
using testing::kRight;
using testing::kShift;
using testing::kUp;
using TextField = testing::TextFieldTest;

TEST_F(TextField, TypingInsertsAllowedCharactersOnly) {
  ASSERT_EQ(tf->allowedchars.size(), 95u);
  for (char16_t c = 32; c <= 126; ++c)
    EXPECT_NE(tf->allowedchars.find(c), String::npos) << "code " << int(c);
  SetText(u"ac", 1);
  Type(u"b");
  EXPECT_EQ(tf->text, u"abc");
  EXPECT_EQ(tf->pos, 2);
  Type(u"\u00e9\t");
  EXPECT_EQ(tf->text, u"abc") << "outside the printable set";
  // A typed character ends the frame's keys: Backspace held in the same frame acts a frame later.
  h->Type(u"x");
  h->SetKey(kBack, true);
  Frame();
  EXPECT_EQ(tf->text, u"abxc");
  Frame();
  EXPECT_EQ(tf->text, u"abc");
}

TEST_F(TextField, BackspaceAndDeleteStopAtTheEnds) {
  SetText(u"ab", 0);
  Press(kBack);
  EXPECT_EQ(tf->text, u"ab");
  Press(kDelete);
  EXPECT_EQ(tf->text, u"b");
  Press(testing::kEnd, {kCtrl});
  Press(kDelete);
  EXPECT_EQ(tf->text, u"b");
  Press(kBack);
  EXPECT_EQ(tf->text, u"");
  EXPECT_EQ(tf->pos, 0);
}

TEST_F(TextField, SelectionWithShiftAndTypingReplacesIt) {
  SetText(u"hello world", 0);
  h->SetKey(kShift, true);
  Frame();  // Shift alone drops the anchor
  for (int i = 0; i < 5; ++i) {
    h->SetKey(kRight, true);
    Frame();
    h->SetKey(kRight, false);
    Frame();
  }
  h->SetKey(kShift, false);
  EXPECT_EQ(tf->shiftpos, 0);
  EXPECT_EQ(tf->pos, 5);
  Type(u"J");
  EXPECT_EQ(tf->text, u"J world");
  EXPECT_EQ(tf->shiftpos, -1);
  // Ctrl held first, then Shift: the Shift binding wants Shift alone, so no anchor.
  h->SetKey(kCtrl, true);
  h->SetKey(kShift, true);
  Frame();
  h->SetKey(kCtrl, false);
  h->SetKey(kShift, false);
  Frame();
  EXPECT_EQ(tf->shiftpos, -1);
}

// Fault: a word was selected only when Shift went down before Ctrl, each in a frame of its own:
// Ctrl before Shift, both in one frame, or Shift in the frame of the move selected nothing.
TEST_F(TextField, ShiftSelectsWhateverOrderTheModifiersCameIn) {
  struct Row {
    std::vector<std::vector<int>> frames;  // keys going down, frame by frame (all let go after)
    int32_t pos;                           // the selection is 0..pos
    const char* what;
  } rows[] = {
      {{{kShift}, {kCtrl}, {kRight}}, 5, "Shift, Ctrl, Right"},
      {{{kCtrl}, {kShift}, {kRight}}, 5, "Ctrl, Shift, Right"},
      {{{kCtrl, kShift}, {kRight}}, 5, "Ctrl and Shift together, then Right"},
      {{{kShift, kCtrl}, {kRight}}, 5, "Shift and Ctrl together, then Right"},
      {{{kCtrl}, {kShift, kRight}}, 5, "Ctrl, then Shift and Right together"},
      {{{kCtrl, kShift, kRight}}, 5, "all three in one frame"},
      {{{kShift, kRight}}, 1, "Shift and Right in one frame"},
      {{{kShift}, {kRight}}, 1, "Shift, then Right"},
  };
  for (const Row& row : rows) {
    SetUp();
    SetText(u"hello world", 0);
    for (const std::vector<int>& frame : row.frames) {
      for (int key : frame) h->SetKey(key, true);
      Frame();
    }
    EXPECT_EQ(tf->shiftpos, 0) << row.what;
    EXPECT_EQ(tf->pos, row.pos) << row.what;
    for (int key : {kShift, kCtrl, kRight}) h->SetKey(key, false);
    Frame();
    Type(u"J");
    EXPECT_EQ(tf->text, row.pos == 5 ? u"J world" : u"Jello world") << row.what << ": the selection replaced";
  }
}

TEST_F(TextField, WordMovesOverHelloWorld) {
  SetText(u"hello world", 0);
  const int right[] = {5, 11, 11}, left[] = {5, 0, 0};
  for (int want : right) {
    Press(kRight, {kCtrl});
    EXPECT_EQ(tf->pos, want) << "Ctrl+Right";
  }
  for (int want : left) {
    Press(kLeft, {kCtrl});
    EXPECT_EQ(tf->pos, want) << "Ctrl+Left";
  }
}

TEST_F(TextField, HomeAndEnd) {
  struct Case {
    String text;
    int32_t pos, shiftpos;
    int key;
    bool shift;
    int32_t wantpos, wantshift;
    const char* note;
  } cases[] = {
      {u"hello world", 5, -1, kEnd, false, 11, -1, "End on the only line"},
      {u"hello world", 5, -1, kHome, false, 0, -1, "Home on the only line"},
      {u"hello world", 8, 2, kHome, false, 2, -1, "Home collapses a selection to its start"},
      {u"hello world", 8, 2, kEnd, false, 8, -1, "End collapses a selection to its end"},
      {u"hello world", 8, 2, kHome, true, 0, 2, "Shift+Home keeps the anchor"},
      {u"hello world", 3, 6, kEnd, true, 11, 6, "Shift+End keeps the anchor"},
      {u"5", 0, -1, kEnd, false, 0, -1, "one-character text: End stays"},
      {u"5", 1, -1, kHome, false, 1, -1, "one-character text: Home stays"},
      // Regression: End on a line ending in a break jumped past the break to the next line.
      {u"ab" + String(1, kBreak) + u"c", 0, -1, kEnd, false, 2, -1, "End stops before a break"},
      {u"ab" + String(1, kBreak) + u"cd", 3, -1, kHome, false, 0, -1,
       "Home at a line start goes to the previous line's start"},
      {u"ab" + String(1, kBreak) + u"cd", 3, -1, kEnd, false, 5, -1, "End on the last line"},
  };
  for (const Case& c : cases) {
    SetUp();
    SetText(c.text, c.pos);
    Frame();  // lay out
    tf->shiftpos = c.shiftpos;
    Press(c.key, c.shift ? std::initializer_list<int>{kShift} : std::initializer_list<int>{});
    EXPECT_EQ(tf->pos, c.wantpos) << c.note;
    EXPECT_EQ(tf->shiftpos, c.wantshift) << c.note;
  }
}

TEST_F(TextField, EndOnAWrappedLineStopsBeforeItsLastCharacter) {
  SetText(u"aaaa bbbb cccc dddd eeee", 0);  // wraps after "dddd "
  Frame();
  ASSERT_EQ(tf->lines->Count(), 2);
  Press(kEnd);
  EXPECT_EQ(tf->pos, 14) << "before the space that ends the first line";
  EXPECT_EQ(tf->cursory, 0);
}

// Fault: after a wrap that dropped a space ("abc def" as "abc" / "def"), the stored line lengths
// end one short of the text: End on the last line stopped before its last character, and the end
// of the text lay on no line, so Home and Up did nothing there and Down or a click past the last
// line's end landed before its last character.
TEST_F(TextField, EndOfTheTextBelongsToTheLastLineAfterADroppedSpace) {
  struct Step {
    int key;
    bool ctrl = false;
  };
  struct Case {
    int32_t pos;
    std::vector<Step> keys;
    int32_t want;
    const char* note;
  } cases[] = {
      {4, {{kEnd}}, 7, "End inside the last line"},
      {6, {{kEnd}}, 7, "End before the last character"},
      {7, {{kHome}}, 3, "Home from the end of the text"},
      {7, {{kUp}}, 2, "Up from the end of the text"},
      {0, {{kEnd, true}, {kUp}}, 2, "Ctrl+End, then Up"},
      {0, {{kEnd}, {kDown}}, 7, "End on the first line, then Down past the last line's end"},
  };
  for (const Case& c : cases) {
    SetUp();
    tf->w = 20;  // three characters fit, the space after them does not
    SetText(u"abc def", c.pos);
    Frame();
    ASSERT_EQ(tf->lines->Count(), 2);
    ASSERT_EQ(tf->lines->First(), u"abc");
    for (const Step& k : c.keys)
      Press(k.key, k.ctrl ? std::initializer_list<int>{kCtrl} : std::initializer_list<int>{});
    EXPECT_EQ(tf->pos, c.want) << c.note;
  }
  SetUp();
  tf->w = 20;
  SetText(u"abc def", 0);
  Click(ColX(3), RowY(1));
  EXPECT_EQ(tf->pos, 7) << "a click right of the last line: the end of the text";
  SetUp();
  tf->w = 20;
  SetText(u"abc def", 4);
  Press(kEnd);
  Type(u"x");
  EXPECT_EQ(tf->text, u"abc defx") << "typing after End appends";
}

TEST_F(TextField, UpAndDownKeepTheAimedColumn) {
  const String b(1, kBreak);
  SetText(u"abcdef" + b + u"ab" + b + u"abcdefgh", 3);
  Frame();
  Press(kDown);
  EXPECT_EQ(tf->pos, 9) << "end of the short line 'ab' (before its break)";
  Press(kDown);
  EXPECT_EQ(tf->pos, 13) << "column 3 again on the third line";
  Press(kDown);
  EXPECT_EQ(tf->pos, 13) << "Down from the last line does nothing";
  Press(kUp);
  EXPECT_EQ(tf->pos, 9);
  Press(kUp);
  EXPECT_EQ(tf->pos, 3) << "back in column 3";
  Press(kUp);
  EXPECT_EQ(tf->pos, 3) << "Up from the first line does nothing";
  Press(kRight);  // a class-1 move forgets the aim: column 4 now
  Press(kDown);
  EXPECT_EQ(tf->pos, 9);
  Press(kDown);
  EXPECT_EQ(tf->pos, 14);
}

TEST_F(TextField, EnterAndTheLineLimit) {
  struct Case {
    int32_t allownewline, linelimit;
    String want;
    const char* note;
  } cases[] = {
      {1, 0, u"ab" + String(1, kBreak), "no limit: a line break"},
      {1, 1, u"ab", "one line allowed"},
      {0, 0, u"ab", "single-line field"},
  };
  for (const Case& c : cases) {
    SetUp();
    tf->allownewline = c.allownewline;
    tf->linelimit = c.linelimit;
    SetText(u"ab", 2);
    Press(kEnter);
    EXPECT_EQ(tf->text, c.want) << c.note;
  }
}

TEST_F(TextField, LineLimitTakesBackTheOverflowingCharacter) {
  tf->linelimit = 1;
  SetText(u"abcdefghijklmnop", 16);  // exactly one full line
  Frame();
  Type(u"q");
  EXPECT_EQ(tf->text, u"abcdefghijklmnop");
  EXPECT_EQ(tf->pos, 16);
  EXPECT_EQ(tf->lines->Count(), 1);
}

// Regression: before the first layout the take-back fell back to an empty text and Enter passed the
// limit, so the first frame could wipe a pre-filled seed or put a line break into it.
TEST_F(TextField, FirstFrameKeepsAPrefilledText) {
  tf->linelimit = 1;
  SetText(u"abcdefghijklmnop", 16);
  Type(u"q");
  EXPECT_EQ(tf->text, u"abcdefghijklmnop");
  SetUp();
  tf->linelimit = 1;
  SetText(u"seed", 4);
  Press(kEnter);
  EXPECT_EQ(tf->text, u"seed");
}

// Regression: cutting to the limit subtracted stored line lengths, which count wrap hyphens, and
// so lost a real character for every hyphenated line removed.
TEST_F(TextField, CutToTheLineLimitKeepsWhatTheFirstLinesShow) {
  tf->linelimit = 1;
  SetText(String(40, u'x'), 40);
  Frame();
  ASSERT_EQ(tf->lines->Count(), 1);
  EXPECT_EQ(tf->text, String(15, u'x')) << "the first line shows 15 characters and a hyphen";
  EXPECT_EQ(tf->pos, 15);
}

// Regression: a cut that ended on the field's own line break kept it, so the text wrapped to one
// line more than the limit (an empty last line) and a character typed there was taken back to
// that over-long text.
TEST_F(TextField, CutToTheLineLimitDropsALineBreakLeftAtTheEnd) {
  tf->linelimit = 2;
  const String brk(1, kBreak);
  SetText(u"a" + brk + u"b" + brk + u"c", 5);
  Frame();
  EXPECT_EQ(tf->text, u"a" + brk + u"b");
  EXPECT_EQ(tf->pos, 3);
  EXPECT_EQ(tf->lines->Count(), 2);
  Type(u"x");
  EXPECT_EQ(tf->text, u"a" + brk + u"bx");
  EXPECT_EQ(tf->lines->Count(), 2);
}

TEST_F(TextField, UndoGroupsRunsOfOneKind) {
  Type(u"abc");
  Ctrl('Z');
  EXPECT_EQ(tf->text, u"");
  EXPECT_EQ(tf->pos, 0);
  Ctrl('Y');
  EXPECT_EQ(tf->text, u"abc");
  EXPECT_EQ(tf->pos, 3);

  struct Case {
    std::function<void(testing::TextFieldTest&)> session;
    int32_t steps;
    const char* note;
  } cases[] = {
      {[](testing::TextFieldTest& t) { t.Type(u"ab"); t.Press(kBack); t.Type(u"c"); }, 3,
       "type, back, type"},
      {[](testing::TextFieldTest& t) { t.Type(u"ab"); t.Press(kLeft); t.Type(u"c"); }, 2,
       "a move ends a run"},
      {[](testing::TextFieldTest& t) { t.Type(u"ab"); t.Ctrl('A'); t.Ctrl('C'); t.Ctrl('V'); }, 3,
       "copy and paste are steps of their own"},
  };
  for (const Case& c : cases) {
    SetUp();
    c.session(*this);
    EXPECT_EQ(tf->numundo, c.steps) << c.note;
    EXPECT_EQ(tf->undobuffer.Count(), c.steps) << c.note;
  }
}

TEST_F(TextField, NewStepAfterUndoClearsRedo) {
  Type(u"ab");
  Press(kBack);
  Ctrl('Z');
  EXPECT_EQ(tf->redobuffer.Count(), 1);
  Press(kLeft);
  Type(u"x");
  EXPECT_EQ(tf->redobuffer.Count(), 0);
  EXPECT_EQ(tf->redo(), 0);
}

TEST_F(TextField, HistoryKeepsTheNewestSteps) {
  for (int i = 0; i < 65; ++i) {
    if (i % 2 == 0) Type(u"x");
    else Press(kBack);
  }
  EXPECT_EQ(tf->numundo, 64);
  EXPECT_EQ(tf->UndoState(0)->text, u"x") << "the oldest step (before 'x') was dropped";
  // Regression: a capacity set below the present count let the history grow without bound.
  struct Case {
    int32_t max, want;
  } cases[] = {{10, 10}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) {
    tf->maxundobuffersize = c.max;
    tf->addundo(nullptr, 1);
    EXPECT_EQ(tf->numundo, c.want) << "max " << c.max;
    EXPECT_EQ(tf->undobuffer.Count(), c.want) << "max " << c.max;
  }
}

TEST_F(TextField, ClipboardCopyCutPaste) {
  SetText(u"abc", 3);
  Ctrl('A');
  Ctrl('C');
  EXPECT_EQ(tf->shiftpos, 0) << "copy keeps the selection";
  EXPECT_EQ(textfield::GetFromClipboard(), u"abc");
  Ctrl('Z');
  EXPECT_EQ(tf->text, u"abc") << "copy recorded a step that gives back the same text";
  EXPECT_EQ(tf->pos, 3);
  EXPECT_EQ(tf->shiftpos, -1) << "the undo key's follow-up drops the selection";
  Ctrl('V');
  Ctrl('V');
  EXPECT_EQ(tf->text, u"abcabcabc");
  tf->shiftpos = 1;
  Ctrl('X');
  EXPECT_EQ(tf->text, u"a");
  EXPECT_EQ(textfield::GetFromClipboard(), u"bcabcabc");

  SetUp();  // an empty clipboard pastes nothing but still records a step
  textfield::SendToClipboard(u"");
  Ctrl('V');
  EXPECT_EQ(tf->text, u"");
  EXPECT_EQ(tf->numundo, 1);
}

// With a system clipboard (the desktop's, the page's), copy and cut reach it with the field's line
// breaks as "\n", and paste takes what is there: what a field copied comes back as it was, text
// from another program as typing would give it. The program's own clipboard goes on beside it.
TEST_F(TextField, CopyCutAndPasteGoThroughTheSystemClipboard) {
  ASSERT_TRUE(HasClipboard());
  const String b(1, testing::kBreak);
  SetText(u"one" + b + u"two", 7);
  tf->shiftpos = 0;
  Ctrl('C');
  EXPECT_EQ(h->clipboard, u"one\ntwo");
  EXPECT_EQ(textfieldmodule().clipboardtext, u"one" + b + u"two");
  tf->shiftpos = 4;
  Ctrl('X');
  EXPECT_EQ(h->clipboard, u"two");
  EXPECT_EQ(tf->text, u"one" + b);

  struct Case {
    const char* what;
    String system;  // what another program put there (or a field, for the first)
    String pasted;  // what the field inserts
  } cases[] = {
      {"a field's own text, as it went", u"two", u"two"},
      {"line ends of every kind become breaks", u"a\r\nb\rc\nd", u"a" + b + u"b" + b + u"c" + b + u"d"},
      {"characters typing cannot give are left out", u"t\u00e9st\tx\u20ac!", u"tstx!"},
      {"an empty clipboard pastes nothing", u"", u""},
  };
  for (const Case& c : cases) {
    h->clipboard = c.system;
    SetText(u"", 0);
    Ctrl('V');
    EXPECT_EQ(tf->text, c.pasted) << c.what;
  }
  // A single-line field takes no line break from another program.
  tf->allownewline = 0;
  h->clipboard = u"x\ny";
  SetText(u"", 0);
  Ctrl('V');
  EXPECT_EQ(tf->text, u"xy");
}

// Without a system clipboard, the fields keep their own.
TEST_F(TextField, WithoutASystemClipboardTheFieldsKeepTheirOwn) {
  h->hasclipboard = false;
  ASSERT_FALSE(HasClipboard());
  SetText(u"k\u00e9y", 3);
  tf->shiftpos = 0;
  Ctrl('C');
  EXPECT_TRUE(h->clipboard.empty()) << "nothing reaches a clipboard the backend does not have";
  SetText(u"", 0);
  Ctrl('V');
  EXPECT_EQ(tf->text, u"k\u00e9y") << "pasted as it was copied";
}

TEST_F(TextField, MouseClicksAndDrags) {
  SetText(u"hello world", 0);
  Frame();
  Click(ColX(7), RowY(0));
  EXPECT_EQ(tf->pos, 7);
  EXPECT_EQ(tf->shiftpos, 7);
  h->clock += 1000;
  // Double click on the w selects the word.
  Click(ColX(6), RowY(0));
  Click(ColX(6), RowY(0));
  EXPECT_EQ(tf->shiftpos, 6);
  EXPECT_EQ(tf->pos, 11);
  Click(ColX(6), RowY(0));  // third press: still a double click (the window does not move)
  h->clock += 1000;
  // A drag from column 1 to column 4.
  h->SetMouse(ColX(1), RowY(0));
  h->SetButton(1, true);
  Frame();
  h->SetMouse(ColX(4), RowY(0));
  h->SetKey(kDelete, true);  // keys are not looked at during a drag
  Frame();
  h->SetKey(kDelete, false);
  h->SetButton(1, false);
  Frame();
  EXPECT_EQ(tf->text, u"hello world");
  EXPECT_EQ(tf->shiftpos, 1);
  EXPECT_EQ(tf->pos, 4);
}

TEST_F(TextField, ClickPositions) {
  const String b(1, kBreak);
  struct Case {
    int mx, my;
    int32_t want;
    const char* note;
  } cases[] = {
      {80, 25, 2, "right of a line ending in a break: before the break"},
      {80, 37, 6, "right of the last line: the end of the text"},
      {80, 75, 6, "below the last line: on the last line"},
      {24, 37, 4, "inside the second line"},
      // Regression: a click just left of the text start meant "no wrapping" and landed at the
      // line's end.
      {16, 37, 3, "left of the text start: the line's start"},
      {15, 37, 3, "further left: the line's start"},
  };
  for (const Case& c : cases) {
    SetUp();
    tf->xmargin = 8;
    SetText(u"ab" + b + u"cde", 0);
    Frame();
    h->SetMouse(c.mx, c.my);
    h->SetButton(1, true);
    Frame();
    EXPECT_EQ(tf->pos, c.want) << c.note;
  }
}

// Regression: a font with charh + vspacing = 0 divided by zero when the mouse was turned into a
// text position.
TEST_F(TextField, ZeroLineHeightFontDoesNotDivideByZero) {
  tf->fon = testing::MakeCellFont(6, 4, -4);
  SetText(u"abc", 0);
  Click(ColX(2), RowY(0));
  EXPECT_EQ(tf->pos, 2);
}

// Whatever the input, pos and shiftpos stay inside the text.
TEST_F(TextField, RandomInputKeepsPositionsInsideTheText) {
  std::mt19937 rng(12345);
  const int keys[] = {kBack, kDelete, kHome, kEnd, kLeft, kRight, kUp, kDown, kEnter,
                      'A', 'C', 'V', 'X', 'Z', 'Y'};
  tf->linelimit = 3;
  for (int step = 0; step < 3000; ++step) {
    const int r = static_cast<int>(rng() % 10);
    if (r < 4) {
      h->Type(String(1, static_cast<char16_t>(u' ' + rng() % 95)));
      h->SetKey(kShift, rng() % 3 == 0);
      h->SetKey(kCtrl, false);
    } else if (r < 8) {
      h->SetKey(kCtrl, rng() % 3 == 0);
      h->SetKey(kShift, rng() % 3 == 0);
      const int k = keys[rng() % std::size(keys)];
      h->SetKey(k, true);
      Frame();
      h->SetKey(k, false);
    } else {
      // The draws in sequence (y first, as GCC evaluated the two arguments this call used to
      // take), so every compiler replays the same input.
      const int my = static_cast<int>(rng() % 100);
      const int mx = static_cast<int>(rng() % 140);
      h->SetMouse(mx, my);
      h->SetButton(1, rng() % 2 == 0);
    }
    if (rng() % 50 == 0) tf->maxundobuffersize = static_cast<int32_t>(rng() % 70) - 5;
    Frame();
    const auto len = static_cast<int32_t>(tf->text.size());
    ASSERT_GE(tf->pos, 0) << "step " << step;
    ASSERT_LE(tf->pos, len) << "step " << step;
    ASSERT_GE(tf->shiftpos, -1) << "step " << step;
    ASSERT_LE(tf->shiftpos, len) << "step " << step;
    ASSERT_LE(tf->lines->Count(), 3) << "step " << step;
  }
}

}  // namespace
}  // namespace orbivane
