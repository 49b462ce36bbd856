// What teaches the game and what the prompt offers besides a seed: how to play on a first run and
// on F1, the card's fit on every screen, today's galaxy with Tab or a click.
#include <sstream>

#include "game/howtoplay.h"
#include "game/seedprompt.h"
#include "game_fixture.h"
#include "platform/keycodes.h"
#include "records_fixture.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

class HowToPlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
  }
  void TearDown() override {
    app.reset();
    program().records.reset();
    GameTest::TearDown();
  }
  bool Step() { return StepFrame([&] { return app->Step(); }); }
  void Press(int code) {
    h->SetKey(code, true);
    Step();
    h->SetKey(code, false);
    Step();
  }
  void Click(int x, int y) {
    h->SetMouse(x, y);
    h->SetButton(1, true);
    Step();
    h->SetButton(1, false);
    Step();
  }
  std::string_view Up() const { return app->screen()->Name(); }
  bool Shows(const String& text) const {
    for (const TextRun& r : TextRuns(h->lastframe))
      if (r.text == text) return true;
    return false;
  }
  // The box of the run of text drawn, as a click target: its middle.
  std::pair<int, int> MiddleOf(const String& text) const {
    for (const TextRun& r : TextRuns(h->lastframe))
      if (r.text == text) return {static_cast<int>(r.x) + static_cast<int>(text.size()) * kGlyphAdvance / 2, static_cast<int>(r.y) + 4};
    ADD_FAILURE() << "no " << ToUtf8(text);
    return {0, 0};
  }
  std::unique_ptr<App> app;
  DataHome home;
};

// Fault: nothing taught the game; the first screen was one line asking for a seed.
TEST_F(HowToPlayTest, AFirstRunShowsHowToPlayAndF1ShowsItAgain) {
  std::ostringstream messages;
  OpenRecords(messages);
  ASSERT_TRUE(program().records) << messages.str();
  NoteFirstRun();
  ASSERT_TRUE(program().firstrun) << "no win recorded yet";
  program().seedtext = u"atlas2";
  app = std::make_unique<App>();
  Step();
  EXPECT_EQ(Up(), "howtoplay");
  EXPECT_TRUE(Shows(u"How to play"));
  EXPECT_TRUE(Shows(u"Press Enter or click to close."));
  // Enter goes back (once let go: the prompt does not take it as its own), to the prompt.
  h->SetKey(kKeyEnter, true);
  Step();
  EXPECT_EQ(Up(), "howtoplay") << "still up while Enter is held";
  h->SetKey(kKeyEnter, false);
  Step();
  ASSERT_EQ(Up(), "prompt");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Up(), "prompt") << "Enter did not start a game";
  EXPECT_TRUE(Shows(u"F1: how to play"));
  // F1, then a click anywhere: the card and back, the typed text kept.
  h->Type(u"x");
  Step();
  Press(kKeyF1);
  EXPECT_EQ(Up(), "howtoplay");
  Click(400, 300);
  EXPECT_EQ(Up(), "prompt");
  EXPECT_EQ(static_cast<seedprompt&>(*app->screen()).text(), u"atlas2x");
  // The hint line is a button too.
  const auto [hx, hy] = MiddleOf(u"F1: how to play");
  Click(hx, hy);
  EXPECT_EQ(Up(), "howtoplay");

  // With a win kept, the next run starts at the prompt.
  ASSERT_TRUE(program().records->Record({"atlas2", 1, 5000, 0, "1"}));
  NoteFirstRun();
  EXPECT_FALSE(program().firstrun);
  program().records.reset();
  NoteFirstRun();
  EXPECT_TRUE(program().firstrun) << "records off and no win noted in the settings";
}

// A first game from a link starts straight away, first run or not.
TEST_F(HowToPlayTest, AFirstGameFromALinkStartsWithoutTheCard) {
  program().firstrun = true;
  program().firstseed = u"atlas2";
  app = std::make_unique<App>();
  Step();
  EXPECT_EQ(Up(), "game");
}

// The card on every screen the game meets: each line inside the card, the card on the screen.
TEST_F(HowToPlayTest, TheCardFitsThePhoneAndTheDesktop) {
  struct Row {
    int w, h;
    bool touch;
    const char16_t* last;
  } rows[] = {{1600, 1000, false, u"Press Enter or click to close."},
              {1088, 672, false, u"Press Enter or click to close."},
              {360, 800, true, u"Tap to close."}};
  for (const Row& row : rows) {
    h = &InstallHeadless();
    h->touchscreen = row.touch;
    ASSERT_TRUE(OpenGraphics(row.w, row.h, 0, 60, 0));
    ResetMouse();
    app = std::make_unique<App>(HowToPlayScreen(PromptScreen()));
    Step();
    auto rects = OfKind(h->lastframe, DrawKind::Rect);
    ASSERT_EQ(rects.size(), 1u);
    const DrawCommand& card = rects[0];
    EXPECT_TRUE(card.x >= 0 && card.y >= 0 && card.x + card.w <= row.w && card.y + card.h <= row.h) << row.w;
    const std::vector<TextRun> runs = TextRuns(h->lastframe);
    ASSERT_GT(runs.size(), 8u) << row.w;
    for (const TextRun& r : runs) {
      EXPECT_TRUE(r.x >= card.x && r.x + r.text.size() * kGlyphAdvance <= card.x + card.w && r.y >= card.y &&
                  r.y + 16 <= card.y + card.h)
          << row.w << ": " << ToUtf8(r.text);
    }
    EXPECT_EQ(runs.back().text, row.last);
    bool touchwords = false;
    for (const TextRun& r : runs) touchwords |= r.text.find(u"Pinch") != String::npos;
    EXPECT_EQ(touchwords, row.touch) << "a touch screen's own words";
    // A tap closes it.
    Click(row.w / 2, row.h / 2);
    EXPECT_EQ(Up(), "prompt") << row.w;
  }
}

// Fault: no common seed of the day. Tab, or a click on its line, fills the field with it; Enter
// plays it like any typed seed.
TEST_F(HowToPlayTest, TabFillsTodaysSeedAndItPlaysLikeATypedOne) {
  const String today = TodaysSeed();
  ASSERT_EQ(today.size(), 10u);
  EXPECT_EQ(today[4], u'-');
  program().seedtext = u"atlas2";
  app = std::make_unique<App>();
  Step();
  ASSERT_TRUE(Shows(u"Tab: today's galaxy, " + today));
  Press(kKeyTab);
  auto& prompt = static_cast<seedprompt&>(*app->screen());
  EXPECT_EQ(prompt.text(), today);
  // Undo brings back the seed it replaced.
  h->SetKey(kKeyLeftCtrl, true);
  Press('Z');
  h->SetKey(kKeyLeftCtrl, false);
  Step();
  EXPECT_EQ(prompt.text(), u"atlas2");
  const auto [tx, ty] = MiddleOf(u"Tab: today's galaxy, " + today);
  Click(tx, ty);
  EXPECT_EQ(prompt.text(), today);
  Press(kKeyEnter);
  ASSERT_EQ(Up(), "game");
  EXPECT_EQ(program().seedtext, today);
  String digits = today;
  EXPECT_EQ(program().seedvalue, seedfromtext(digits)) << "seeded as a typed seed is";
}

}  // namespace
}  // namespace orbivane::testing
