// The seed prompt: pre-fill, typing, Enter, Escape ignored, close, and what one frame draws.
#include "game_fixture.h"
#include "widgets/textfield.h"

namespace orbivane::testing {
namespace {

class Prompt : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ResetTextFieldModule();
    h->keep_frames = true;
  }
};

TEST_F(Prompt, EnterHeldReturnsThePrefilledTextWithoutAFrame) {
  h->SetKey(13, true);
  EXPECT_EQ(askseed(u"83648"), u"83648");
  EXPECT_EQ(askseed(u""), u"");
  EXPECT_EQ(h->frames, 0) << "the confirming frame is not flipped";
}

TEST_F(Prompt, TypedTextFollowsThePrefillAndEnterEndsIt) {
  // One typed character per frame, appended at the cursor, which starts after the pre-fill.
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 1) b.Type(u"xy");
    if (b.frames == 4) b.SetKey(13, true);
  };
  EXPECT_EQ(askseed(u"abc"), u"abcxy");
  EXPECT_EQ(h->frames, 4);
}

// Regression: typed characters still waiting when Enter was seen were left out of the seed and
// turned up in the next game's prompt instead.
TEST_F(Prompt, EnterTakesEveryCharacterTypedBeforeIt) {
  h->Type(u"orbivane");
  h->SetKey(13, true);
  EXPECT_EQ(askseed(u""), u"orbivane");
  EXPECT_EQ(h->frames, 7) << "one frame per waiting character, the last one not flipped";
  EXPECT_EQ(GetChar(), 0);
}

// Fault: an Enter tapped while typed characters were still queued was lost when it was released
// before the queue drained; the player had to press Enter again.
TEST_F(Prompt, EnterTappedBeforeTheQueueDrainsStillConfirms) {
  h->Type(u"xyz");
  h->SetKey(13, true);
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 1) {
      b.SetKey(13, false);  // a quick tap: up again after one frame
      b.Type(u"q");         // typed after Enter
    }
    if (b.frames == 20) b.RequestClose();
  };
  EXPECT_EQ(askseed(u""), u"xyz");
  EXPECT_EQ(h->frames, 2) << "one frame for each character typed before Enter, the last not flipped";
  EXPECT_EQ(GetChar(), 'q') << "a character typed after Enter is not part of the seed";
}

TEST_F(Prompt, EscapeDoesNothing) {
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 1) b.SetKey(27, true);
    if (b.frames == 5) b.SetKey(13, true);
  };
  EXPECT_EQ(askseed(u"seed"), u"seed");
  EXPECT_EQ(h->frames, 5);
}

TEST_F(Prompt, CloseEndsTheProgram) {
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 2) b.RequestClose();
  };
  EXPECT_THROW(askseed(u"x"), ProgramEnded);
  EXPECT_EQ(h->frames, 2);
}

TEST_F(Prompt, FramesArePacedToThirtyMilliseconds) {
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 10) b.SetKey(13, true);
  };
  const int32_t start = h->clock;
  askseed(u"");
  const int32_t d = h->clock - start;
  EXPECT_TRUE(d >= 300 && d <= 340) << d << " ms for 10 frames";
}

TEST_F(Prompt, FrameShowsTheStripTheCaptionAndTheText) {
  h->on_frame = [](HeadlessBackend& b) {
    if (b.frames == 1) b.SetKey(13, true);
  };
  askseed(u"abc");
  ASSERT_EQ(h->frames_drawn.size(), 1u);
  const DrawList& frame = h->frames_drawn[0];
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

}  // namespace
}  // namespace orbivane::testing
