// The seed prompt: pre-fill, typing, Enter, Escape ignored, close, and what one frame draws.
#include <sstream>

#include "game_fixture.h"
#include "records_fixture.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

class Prompt : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
    h->keepframes = true;
  }
};

TEST_F(Prompt, EnterHeldReturnsThePrefilledTextWithoutAFrame) {
  h->SetKey(13, true);
  EXPECT_EQ(AskSeed(u"83648"), u"83648");
  EXPECT_EQ(AskSeed(u""), u"");
  EXPECT_EQ(h->frames, 0) << "the confirming frame is not flipped";
}

TEST_F(Prompt, TypedTextFollowsThePrefillAndEnterEndsIt) {
  // One typed character per frame, appended at the cursor, which starts after the pre-fill.
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 1) b.Type(u"xy");
    if (b.frames == 4) b.SetKey(13, true);
  };
  EXPECT_EQ(AskSeed(u"abc"), u"abcxy");
  EXPECT_EQ(h->frames, 4);
}

// Regression: typed characters still waiting when Enter was seen were left out of the seed and
// turned up in the next game's prompt instead.
TEST_F(Prompt, EnterTakesEveryCharacterTypedBeforeIt) {
  h->Type(u"orbivane");
  h->SetKey(13, true);
  EXPECT_EQ(AskSeed(u""), u"orbivane");
  EXPECT_EQ(h->frames, 7) << "one frame per waiting character, the last one not flipped";
  EXPECT_EQ(GetChar(), 0);
}

// Fault: an Enter tapped while typed characters were still queued was lost when it was released
// before the queue drained; the player had to press Enter again.
TEST_F(Prompt, EnterTappedBeforeTheQueueDrainsStillConfirms) {
  h->Type(u"xyz");
  h->SetKey(13, true);
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 1) {
      b.SetKey(13, false);  // a quick tap: up again after one frame
      b.Type(u"q");         // typed after Enter
    }
    if (b.frames == 20) b.RequestClose();
  };
  EXPECT_EQ(AskSeed(u""), u"xyz");
  EXPECT_EQ(h->frames, 2) << "one frame for each character typed before Enter, the last not flipped";
  EXPECT_EQ(GetChar(), 'q') << "a character typed after Enter is not part of the seed";
}

TEST_F(Prompt, AScreenThatChangesSizeMovesTheFieldToItsMiddleWithItsText) {
  seedprompt prompt(u"abc");
  auto strip = [&] {
    prompt.RunFrame();
    return OfKind(PendingDrawList(), DrawKind::Rect).at(0);
  };
  DrawCommand before = strip();
  EXPECT_EQ(std::pair(before.x, before.y), std::pair(800.0f / 2 - 61, 600.0f / 2 + 9));
  WindowChanged(400, 900);  // a phone turned upright
  DrawCommand after = strip();
  EXPECT_EQ(std::pair(after.x, after.y), std::pair(400.0f / 2 - 61, 900.0f / 2 + 9));
  EXPECT_EQ(prompt.text(), u"abc");
}

TEST_F(Prompt, EscapeDoesNothing) {
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 1) b.SetKey(27, true);
    if (b.frames == 5) b.SetKey(13, true);
  };
  EXPECT_EQ(AskSeed(u"seed"), u"seed");
  EXPECT_EQ(h->frames, 5);
}

TEST_F(Prompt, CloseEndsTheProgram) {
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 2) b.RequestClose();
  };
  EXPECT_TRUE(RunApp()) << "the close request ends it";
  EXPECT_EQ(h->frames, 2);
}

TEST_F(Prompt, FramesArePacedToThirtyMilliseconds) {
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 10) b.SetKey(13, true);
  };
  const int32_t start = h->clock;
  AskSeed(u"");
  const int32_t d = h->clock - start;
  EXPECT_TRUE(d >= 300 && d <= 340) << d << " ms for 10 frames";
}

TEST_F(Prompt, FrameShowsTheStripTheCaptionAndTheText) {
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 1) b.SetKey(13, true);
  };
  AskSeed(u"abc");
  ASSERT_EQ(h->framesdrawn.size(), 1u);
  const DrawList& frame = h->framesdrawn[0];
  EXPECT_EQ(frame[0].kind, DrawKind::Clear);
  auto rects = OfKind(frame, DrawKind::Rect);
  ASSERT_FALSE(rects.empty());
  // The strip behind the field at (W / 2 - 60, H / 2 + 10), one pixel larger all round, 20 high.
  EXPECT_TRUE(rects[0].x == 339 && rects[0].y == 309 && rects[0].w == 122 && rects[0].h == 20);
  EXPECT_TRUE(rects[0].state.r == 0 && rects[0].state.g == 10 && rects[0].state.b == 60);

  std::vector<TextRun> runs = TextRuns(frame);
  ASSERT_GE(runs.size(), 2u);
  const String caption = u"Enter seed, leave blank for random:";
  EXPECT_EQ(runs[0].text, caption);
  EXPECT_EQ(runs[0].y, 290);
  const float centre = runs[0].x + caption.size() * kGlyphAdvance / 2.0f;
  EXPECT_NEAR(centre, 400, 1) << "centred across the window";
  EXPECT_TRUE(runs[0].r == 255 && runs[0].g == 255 && runs[0].b == 255);
  EXPECT_EQ(runs[1].text, u"abc");
  EXPECT_EQ(runs[1].y, 310);
}

// The prompt with records of a few wins: the best line under the field follows the typed text.
class PromptWithRecords : public Prompt {
 protected:
  void SetUp() override {
    Prompt::SetUp();
    std::ostringstream messages;
    OpenRecords(messages);
    ASSERT_TRUE(program().records) << messages.str();
    for (auto [seed, ms] : {std::pair{"hello", 90000}, {"hello", 83456}, {"hello", 100000}, {"nova 7", 120020}})
      ASSERT_TRUE(program().records->Record({seed, 1, ms, 0, "1"}));
  }
  void TearDown() override {
    program().records.reset();  // closed before its folder goes
    Prompt::TearDown();
  }
  // The text drawn on the best line's row in a frame ("" for none), checking where and how.
  static String BestShown(const DrawList& frame) {
    String shown;
    for (const TextRun& run : TextRuns(frame)) {
      if (run.y != 332) continue;  // H / 2 + 32: just under the strip (309 to 329)
      EXPECT_TRUE(shown.empty()) << "one best line";
      shown = run.text;
      EXPECT_NEAR(run.x + run.text.size() * kGlyphAdvance / 2.0f, 400, 1) << "centred across the window";
      EXPECT_TRUE(run.r == 160 && run.g == 170 && run.b == 200);
    }
    return shown;
  }
  DataHome home;
};

TEST_F(PromptWithRecords, ShowsTheBestOfTheSeedAsTypedAndNothingForOthers) {
  // Typed one character per frame onto a pre-filled text; the frame after each shows its line.
  struct Row {
    const char16_t* prefill;
    const char16_t* typed;
    std::vector<const char16_t*> shown;  // the best line of each frame, in order
  } rows[] = {
      {u"", u"", {u""}},  // blank: nothing
      {u"nova 7", u"", {u"Best: 120.02 s (1 win)"}},
      {u"", u"HeLLo!", {u"", u"", u"", u"", u"Best: 83.45 s (3 wins)", u""}},
      {u"unknown", u"", {u""}},
  };
  for (const Row& row : rows) {
    h->framesdrawn.clear();
    h->frames = 0;
    const int total = static_cast<int>(row.shown.size());
    h->Type(row.typed);
    h->onframe = [total](HeadlessBackend& b) {
      if (b.frames == total) b.SetKey(13, true);
    };
    AskSeed(row.prefill);
    h->SetKey(13, false);
    ASSERT_EQ(h->framesdrawn.size(), row.shown.size()) << ToUtf8(row.prefill) << ToUtf8(row.typed);
    for (std::size_t i = 0; i < row.shown.size(); ++i)
      EXPECT_EQ(BestShown(h->framesdrawn[i]), row.shown[i]) << ToUtf8(row.prefill + String(row.typed)) << " frame " << i;
  }
}

TEST_F(PromptWithRecords, DrawsTheBestLineAfterAnUnchangedPrompt) {
  auto frame_of = [&](const String& prefill) {
    h->framesdrawn.clear();
    h->onframe = [](HeadlessBackend& b) { b.SetKey(13, true); };
    AskSeed(prefill);
    h->SetKey(13, false);
    return h->framesdrawn.at(0);
  };
  const DrawList with = frame_of(u"hello");
  auto records = std::move(program().records);
  const DrawList without = frame_of(u"hello");
  ASSERT_EQ(BestShown(with), u"Best: 83.45 s (3 wins)");
  ASSERT_GT(with.size(), without.size());
  auto describe = [](const DrawCommand& c) {
    std::ostringstream o;
    o << "kind " << static_cast<int>(c.kind) << " at " << c.x << "," << c.y << " size " << c.w << "x" << c.h
      << " frame " << c.frame << " rgb " << +c.state.r << "," << +c.state.g << "," << +c.state.b;
    return o.str();
  };
  for (std::size_t i = 0; i < without.size(); ++i)
    EXPECT_EQ(describe(with[i]), describe(without[i])) << "command " << i << " of the prompt";
  for (std::size_t i = without.size(); i < with.size(); ++i)
    EXPECT_EQ(with[i].kind, DrawKind::Image) << "only the best line's glyphs follow";
}

}  // namespace
}  // namespace orbivane::testing
