// Watching a replay: at the pace it was played, paused by Space, four times as fast with Right held,
// stopped by Escape, and stopped where a replay parts from the rules.
#include "autoplay.h"
#include "game/replayscreen.h"
#include "game/seedprompt.h"
#include "game_fixture.h"
#include "platform/keycodes.h"

namespace orbivane::testing {
namespace {

class Watching : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(OpenGraphics(1728, 952));
    const Ref<game> g = PlayedWin(*h, u"atlas2");
    ASSERT_TRUE(g && g->won);
    replay = g->replay();
    ms = g->elapsed;
    h = &InstallHeadless();  // watched on a new screen of the same size
    ASSERT_TRUE(OpenGraphics(1728, 952));
    ResetMouse();
  }

  // A watch of the replay (Escape: the prompt), entered in an App; the App's first frame shown.
  void Watch(const std::string& bytes) {
    std::string why;
    watch = WatchReplay(bytes, PromptScreen(), &why);
    ASSERT_TRUE(watch) << why;
    app = std::make_unique<App>(watch);
    Step();
  }
  bool Step() { return StepFrame([this] { return app->Step(); }); }
  // The strip's words, as the bottom right run of text shows them.
  String Strip() const {
    String text;
    for (const TextRun& r : TextRuns(h->lastframe))
      if (r.y > 900 && r.x > 800) text = r.text;
    return text;
  }
  String Elapsed() const {
    for (const TextRun& r : TextRuns(h->lastframe))
      if (r.text.rfind(u"Elapsed: ", 0) == 0) return r.text;
    return u"";
  }

  std::string replay;
  int32_t ms = 0;
  Ref<ReplayScreen> watch;
  std::unique_ptr<App> app;
};

TEST_F(Watching, AtTheRecordedPaceToTheWinThenTheCardSaysSo) {
  Watch(replay);
  EXPECT_EQ(Strip(), u"Replay    Space pause, Right faster, Esc stop");
  const int32_t start = h->clock;
  int shown = 1;
  while (!watch->run().done() && shown < 20000) Step(), ++shown;
  ASSERT_TRUE(watch->run().done()) << watch->run().error();
  // The whole game took as long to watch as to play, give or take a frame.
  EXPECT_NEAR(h->clock - start, ms, 40);
  Step();
  EXPECT_TRUE(watch->run().playing()->won);
  EXPECT_EQ(watch->run().playing()->elapsed, ms);
  EXPECT_EQ(Elapsed(), u"Elapsed: " + elapsedtext(ms) + u" s") << "the display as it was";
  EXPECT_EQ(Strip(), u"Replay over: won    Space pause, Right faster, Esc stop");
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Elapsed(), u"Elapsed: " + elapsedtext(ms) + u" s") << "the last frame stays";
  EXPECT_EQ(app->screen(), watch);
}

TEST_F(Watching, SpacePausesRightPlaysFourTimesAsFastEscapeStops) {
  Watch(replay);
  for (int i = 0; i < 30; ++i) Step();
  const uint32_t played = watch->run().played();
  h->SetKey(kKeySpace, true);
  Step();
  h->SetKey(kKeySpace, false);
  EXPECT_TRUE(watch->paused());
  const String frozen = Elapsed();
  EXPECT_EQ(Strip(), u"Paused    Space pause, Right faster, Esc stop");
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_LE(watch->run().played(), played + 1) << "nothing more played while paused";
  EXPECT_EQ(Elapsed(), frozen) << "the paused frame is shown again";

  h->SetKey(kKeySpace, true);
  Step();
  h->SetKey(kKeySpace, false);
  EXPECT_FALSE(watch->paused());
  int64_t before = watch->position();
  for (int i = 0; i < 20; ++i) Step();
  const int64_t normal = watch->position() - before;
  h->SetKey(kKeyRight, true);
  Step();
  EXPECT_EQ(Strip(), u"4x    Space pause, Right faster, Esc stop");
  before = watch->position();
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(watch->position() - before, 4 * normal);
  h->SetKey(kKeyRight, false);

  h->SetKey(kKeyEscape, true);
  Step();
  EXPECT_EQ(app->screen()->Name(), "prompt");
}

TEST_F(Watching, AReplayThatPartsFromTheRulesStopsThereAndSaysWhere) {
  std::optional<Replay> r = ReadReplay(replay, nullptr);
  ASSERT_TRUE(r);
  std::size_t buy = 0;
  while (r->frames[buy].bought < 0) ++buy;
  r->frames[buy].mousey += 5000;
  Watch(WriteReplay(*r));
  for (int i = 0; i < 20000 && watch->run().error().empty(); ++i) Step();
  const std::string where = "frame " + std::to_string(buy + 1) + ": the replay buys world " +
                            std::to_string(r->frames[buy].bought + 1) + ", but the click is not on it";
  EXPECT_EQ(watch->run().error(), where);
  Step();
  EXPECT_EQ(Strip(), FromUtf8("Stopped at " + where + "    Space pause, Right faster, Esc stop"));
  EXPECT_FALSE(TextRuns(h->lastframe).empty()) << "the last good frame is shown";
}

}  // namespace
}  // namespace orbivane::testing
