// The text field beyond ASCII: code points typed and kept (a surrogate pair as one character, in
// one frame), the cursor, Backspace and Delete over a pair, ÿ refused, and lines wrapped with a
// font set's widths.
#include <gtest/gtest.h>

#include "textfield_fixture.h"

namespace orbivane {
namespace {

using testing::kBack;
using testing::kDelete;
using testing::kLeft;
using testing::kRight;
using TextField = testing::TextFieldTest;

const String kSmile = u"\U0001F600";  // D83D DE00

TEST_F(TextField, TypedCodePointsAreKeptWhole) {
  tf->allowedchars += u"\u00e9\u041f" + kSmile;
  // The platform queues what was typed as code units: the pair arrives as two, taken in one frame.
  h->Type(u"\u00e9" + kSmile + u"\u041f");
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(tf->text, u"\u00e9" + kSmile + u"\u041f");
  EXPECT_EQ(tf->pos, 4);
  // Not allowed: dropped whole, and the character after it is typed in its own frame.
  h->Type(u"\U0001F601a");
  Frame();
  EXPECT_EQ(tf->text, u"\u00e9" + kSmile + u"\u041f");
  Frame();
  EXPECT_EQ(tf->text, u"\u00e9" + kSmile + u"\u041fa");
  // A lone half is dropped; after a lone high half the next unit is typed in the same frame.
  h->Type(String{char16_t(0xDE00)});
  Frame();
  EXPECT_EQ(tf->text, u"\u00e9" + kSmile + u"\u041fa");
  h->Type(String{char16_t(0xD83D), u'b'});
  Frame();
  EXPECT_EQ(tf->text, u"\u00e9" + kSmile + u"\u041fab");
}

TEST_F(TextField, AnyCharacterButTheLineBreakWithAllowAnyChar) {
  tf->allowanychar = 1;
  h->Type(u"\u00e9\u65e5\u00ff\u0007\u0085" + kSmile + u"z");
  for (int k = 0; k < 8; ++k) Frame();
  EXPECT_EQ(tf->text, u"\u00e9\u65e5" + kSmile + u"z") << "no ÿ, no control codes";
  // The default field (the seed prompt's) stays printable ASCII.
  tf->allowanychar = 0;
  SetText(u"", 0);
  Type(u"\u00e9\u65e5q");
  EXPECT_EQ(tf->text, u"q");
}

TEST_F(TextField, CursorBackspaceAndDeleteMoveOverAPairAsOneCharacter) {
  const String text = u"a" + kSmile + u"b";  // positions 0 a 1 (pair) 3 b 4
  SetText(text, 0);
  Press(kRight);
  EXPECT_EQ(tf->pos, 1);
  Press(kRight);
  EXPECT_EQ(tf->pos, 3) << "over the pair";
  Press(kLeft);
  EXPECT_EQ(tf->pos, 1);
  Press(kRight);
  Press(kBack);
  EXPECT_EQ(tf->text, u"ab");
  EXPECT_EQ(tf->pos, 1);
  SetText(text, 1);
  Press(kDelete);
  EXPECT_EQ(tf->text, u"ab");
  // A position set between the halves is brought back to the pair's start.
  SetText(text, 2);
  Frame();
  EXPECT_EQ(tf->pos, 1);
  // A mouse click lands before or after the pair, never inside it.
  SetText(text, 0);
  for (int mx = 10; mx < 40; ++mx) {
    Click(mx, 25);
    EXPECT_NE(tf->pos, 2) << "click at " << mx;
  }
}

TEST_F(TextField, LinesWrapWithTheSetsWidths) {
  // Cyrillic of 20 px each in the set, Latin 6 px: five Cyrillic letters do not fit the 100 px
  // line that sixteen Latin letters fill.
  FontPage page;
  page.block = 0x04;
  page.glyphs = testing::MakeCellFont(20);
  for (int c = 0; c < 256; ++c) page.Cover(c);
  font->set = std::make_shared<FontSet>();
  font->set->AddPage(page);
  SetText(u"\u041f\u041f\u041f \u041f\u041f\u041f", 0);  // 126 px; as Latin 42
  Frame();
  ASSERT_TRUE(tf->lines);
  EXPECT_EQ(tf->lines->Count(), 2);
  EXPECT_EQ(tf->lines->First(), u"\u041f\u041f\u041f ");
  // The cursor at the end sits after the second line's measured width (three 20 px letters).
  tf->pos = int32_t(tf->text.size());
  Frame();
  EXPECT_EQ(tf->cursorx, 60);
  EXPECT_EQ(tf->cursory, font->height());
  // A pair typed into a full one-line field is taken back whole.
  SetText(u"", 0);
  tf->linelimit = 1;
  tf->allowanychar = 1;
  SetText(u"\u041f\u041f\u041f\u041f", 4);
  h->Type(u"\u041f");
  Frame();
  EXPECT_EQ(tf->text, u"\u041f\u041f\u041f\u041f\u041f");
  page.block = 0x1F6;
  font->set->AddPage(page);
  h->Type(kSmile);
  Frame();
  EXPECT_EQ(tf->text, u"\u041f\u041f\u041f\u041f\u041f");
  EXPECT_EQ(tf->pos, 5);
}

}  // namespace
}  // namespace orbivane
