// Watching a replay: at the pace it was played, paused by Space, four times as fast with Right held,
// stopped by Escape, and stopped where a replay parts from the rules.
#include "autoplay.h"
#include "game/gamescreen.h"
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

// A phone has no keys: buttons pause and go on, play four times as fast, and leave.
TEST_F(Watching, OnATouchScreenButtonsPauseSpeedUpAndLeave) {
  h->touchscreen = true;
  Watch(replay);
  auto tap = [this](const String& label) {
    for (const Button& b : watch->Buttons()) {
      if (b.label != label) continue;
      h->SetMouse(static_cast<int>(b.box.x + b.box.w / 2), static_cast<int>(b.box.y + b.box.h / 2));
      h->SetButton(1, true);
      Step();
      h->SetButton(1, false);
      Step();
      return true;
    }
    return false;
  };
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(Strip(), u"Replay");
  ASSERT_TRUE(tap(u"Pause"));
  EXPECT_TRUE(watch->paused());
  ASSERT_TRUE(tap(u"Play")) << "the button says what a tap does now";
  EXPECT_FALSE(watch->paused());
  ASSERT_TRUE(tap(u"4x"));
  int64_t before = watch->position();
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_GE(watch->position() - before, 4 * 10 * kMinFrameMillis);
  ASSERT_TRUE(tap(u"1x"));
  ASSERT_TRUE(tap(u"Leave"));
  EXPECT_EQ(app->screen()->Name(), "prompt");
}

// Watched on a screen half the size it was played on, the galaxy is drawn whole, half the size.
TEST_F(Watching, OnASmallerScreenTheGalaxyIsDrawnWholeToFit) {
  h = &InstallHeadless();
  ASSERT_TRUE(OpenGraphics(864, 476));
  Watch(replay);
  const std::vector<DrawCommand> discs = OfKind(h->lastframe, DrawKind::Oval);
  ASSERT_FALSE(discs.empty());
  for (const DrawCommand& d : discs) {
    EXPECT_GE(d.x, 0);
    EXPECT_GE(d.y, 0);
    EXPECT_LE(d.x + d.w, 864);
    EXPECT_LE(d.y + d.h, 476);
  }
}

// Where files come through the player (the page): Ctrl+O at the prompt opens the file picker, a
// replay picked (or dropped) is watched, Escape comes back to the same prompt; a file that is no
// replay stays at the prompt and says why.
TEST_F(Watching, APageWatchesAReplayPickedAtThePrompt) {
  h->filepicker = true;
  App prompt(PromptScreen());
  auto step = [&prompt] { return StepFrame([&prompt] { return prompt.Step(); }); };
  step();
  ASSERT_EQ(prompt.screen()->Name(), "prompt");
  bool linked = false;
  for (const Button& b : prompt.screen()->Buttons()) linked |= b.label == u"Ctrl+O, or drop its file here: watch a replay";
  EXPECT_TRUE(linked);
  h->Type(u"nova");
  for (int i = 0; i < 6; ++i) step();
  h->SetKey(kKeyLeftCtrl, true);
  h->SetKey('O', true);
  step();
  h->SetKey('O', false);
  h->SetKey(kKeyLeftCtrl, false);
  EXPECT_EQ(h->asked, (std::vector<String>{u".replay"}));

  h->HandOver("not a replay at all");
  step();
  EXPECT_EQ(prompt.screen()->Name(), "prompt");
  bool said = false;
  for (const TextRun& r : TextRuns(h->lastframe)) said |= r.text == u"That file is no replay to watch: not a replay file";
  EXPECT_TRUE(said);

  const String typed = static_cast<seedprompt&>(*prompt.screen()).text();
  EXPECT_EQ(typed.substr(typed.size() - 4), u"nova");
  h->HandOver(replay);
  step();
  ASSERT_EQ(prompt.screen()->Name(), "replay");
  for (int i = 0; i < 10; ++i) step();
  EXPECT_GT(prompt.current()->elapsed, 0) << "the replayed game runs";
  h->SetKey(kKeyEscape, true);
  step();
  h->SetKey(kKeyEscape, false);
  ASSERT_EQ(prompt.screen()->Name(), "prompt");
  EXPECT_EQ(static_cast<seedprompt&>(*prompt.screen()).text(), typed) << "the same prompt, as it was left";
}

// A file handed over while a game is up is not kept for the prompt that comes after it; without a
// file picker (the desktop) the prompt offers no replay and Ctrl+O asks for nothing.
TEST_F(Watching, AFileTheScreenUpDoesNotTakeIsDropped) {
  App app(PlayScreen(u"atlas2"));
  auto step = [&app] { return StepFrame([&app] { return app.Step(); }); };
  step();
  h->filepicker = true;
  h->HandOver(replay);
  step();
  h->SetKey(kKeyEscape, true);
  step();
  h->SetKey(kKeyEscape, false);
  step();
  EXPECT_EQ(app.screen()->Name(), "prompt") << "no replay started from a file dropped on the game";

  h->filepicker = false;
  App desktop(PromptScreen());
  StepFrame([&desktop] { return desktop.Step(); });
  EXPECT_EQ(desktop.screen()->Buttons().size(), 2u);
  h->SetKey(kKeyLeftCtrl, true);
  h->SetKey('O', true);
  StepFrame([&desktop] { return desktop.Step(); });
  EXPECT_TRUE(h->asked.empty());
}

// The win card of a page offers the game's replay as a download, named after the seed.
TEST_F(Watching, APagesWinCardDownloadsTheReplay) {
  h->filepicker = true;
  App app(PlayScreen(u"atlas2"));
  StepFrame([&app] { return app.Step(); });
  const Ref<game> g = app.current();
  Autoplay bot(*h, *g);
  ASSERT_TRUE(bot.PlayToWin(20000, [&app] { return app.Step(); }));
  for (int i = 0; i < 2; ++i) StepFrame([&app] { return app.Step(); });
  bool button = false;
  for (const Button& b : app.screen()->Buttons()) button |= b.label == u"Download replay (D)";
  EXPECT_TRUE(button);
  h->SetKey('D', true);
  StepFrame([&app] { return app.Step(); });
  ASSERT_EQ(h->offered.size(), 1u);
  EXPECT_EQ(h->offered[0].first, u"atlas2.replay");
  const ReplayVerdict v = VerifyReplay(h->offered[0].second);
  EXPECT_TRUE(v.won) << v.reason;
  EXPECT_EQ(v.ms, g->elapsed);
  bool said = false;
  for (const TextRun& r : TextRuns(h->lastframe)) said |= r.text == u"The replay downloads as atlas2.replay.";
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace orbivane::testing
