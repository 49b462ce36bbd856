// Program entry and the frame loop: start-up, seeds, the display, ticks and pacing, victory, and
// whole games on the virtual clock.
#include <climits>

#include <sstream>

#include "autoplay.h"
#include "game/replay_check.h"
#include "game_fixture.h"
#include "records_fixture.h"

namespace orbivane::testing {
namespace {

using Program = GameTest;

TEST_F(Program, StartUpOpensTheWindowAtTheLastModeLessAMargin) {
  h->modes = {{1024, 768, 32, 60}, {1920, 1080, 32, 60}};
  std::string why;
  ASSERT_TRUE(StartUp(&why)) << why;
  EXPECT_EQ(h->title, u"Orbivane");
  EXPECT_EQ(h->windoww, 1728);
  EXPECT_EQ(h->windowh, 952);
  EXPECT_EQ(GraphicsWidth(), 1728);

  h->modes.clear();
  EXPECT_FALSE(StartUp(&why));
  EXPECT_FALSE(why.empty());
  h->modes = {{1920, 1080, 32, 60}};
  h->canopen = false;
  why.clear();
  EXPECT_FALSE(StartUp(&why));
  EXPECT_FALSE(why.empty());
}

TEST_F(Program, SeedTextBecomesDigits) {
  struct Row {
    const char16_t* text;
    int32_t seed;
  } rows[] = {
      {u"123", 123},
      {u" 123", 32123},       // the space adds its code, 32
      {u"ab1", 97981},        // 97, 98, then the digit itself
      {u"abc", 979899},
      {u"-5", 455},           // a minus sign is just code 45
      {u"4294967296", 0},     // the digit string wraps in 32 bits
      {u"4294967297", 1},
      {u"2147483648", INT32_MIN},
      {u"\u00e9", 233},
  };
  for (const Row& row : rows) {
    String text = row.text;
    EXPECT_EQ(seedfromtext(text), row.seed) << ToUtf8(row.text);
    EXPECT_EQ(text, row.text) << "a typed seed text stays as it is";
  }
}

TEST_F(Program, BlankSeedComesFromTheClock) {
  struct Row {
    int32_t clock, seed;
  } rows[] = {{123456, 23456}, {-5, 5}, {0, 0}, {INT32_MAX, 83647}, {INT32_MIN, 83648}};
  for (const Row& row : rows) {
    h->clock = row.clock;
    String text;
    EXPECT_EQ(seedfromtext(text), row.seed) << "clock " << row.clock;
    EXPECT_EQ(text, IntToString(row.seed)) << "clock " << row.clock;
  }
}

TEST_F(Program, ElapsedTextShowsSecondsAndHundredths) {
  struct Row {
    int32_t ms;
    const char16_t* text;
  } rows[] = {{0, u"0.00"}, {5, u"0.00"}, {1234, u"1.23"}, {61050, u"61.05"}, {83456, u"83.45"}, {331809, u"331.80"}};
  for (const Row& row : rows) EXPECT_EQ(elapsedtext(row.ms), row.text) << row.ms;
}

TEST_F(Program, UpperAndLowerCaseSeedsGiveTheSameGalaxy) {
  auto positions = [](const map& m) {
    std::vector<std::pair<double, double>> out;
    for (auto& w : m.worlds) out.emplace_back(w->x, w->y);
    return out;
  };
  h->SetKey(13, true);  // Enter held: the seed prompt returns its pre-filled text at once
  program().seedtext = u"ABC";
  Ref<game> upper = StartGame(AskSeed(program().seedtext));
  EXPECT_EQ(program().seedtext, u"abc");
  EXPECT_EQ(program().seedvalue, 979899);
  Ref<game> lower = StartGame(AskSeed(program().seedtext));
  EXPECT_EQ(positions(*upper->galaxy), positions(*lower->galaxy));
  EXPECT_FALSE(upper->galaxy->worlds.IsEmpty());
}

TEST_F(Program, GameStartsWithTheNearestWorldOfEachColour) {
  auto galaxy = std::make_shared<map>();
  auto a = AddWorld(*galaxy, 0, 10, world::COLG);
  auto b = AddWorld(*galaxy, 0, 20, world::COLG);
  auto c = AddWorld(*galaxy, 0, 30, world::COLB);
  auto d = AddWorld(*galaxy, 0, 40, world::COLB);
  game g(galaxy);
  EXPECT_EQ(a->owner, g.you);
  EXPECT_EQ(b->owner, nullptr);
  EXPECT_EQ(c->owner, g.you);
  EXPECT_EQ(d->owner, nullptr);
  EXPECT_EQ(g.view->target, galaxy);
  EXPECT_EQ(g.you->resource, (std::array<int32_t, 3>{}));
}

TEST_F(Program, DisplayDrawsPanelsAndTexts) {
  program().seedtext = u"abc";
  auto galaxy = std::make_shared<map>();
  Prism(*galaxy);
  h->clock = 1000;
  game g(galaxy);
  h->clock = 1000 + 83456;
  Frame(g);
  const DrawList& frame = h->lastframe;
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[0].kind, DrawKind::Clear);

  auto rects = OfKind(frame, DrawKind::Rect);
  ASSERT_EQ(rects.size(), 2u);
  const float places[2][4] = {{0, 0, 180, 92}, {0, 580, 180, 20}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(rects[i].x == places[i][0] && rects[i].y == places[i][1] &&
                rects[i].w == places[i][2] && rects[i].h == places[i][3])
        << "panel " << i;
    EXPECT_TRUE(rects[i].state.r == 0 && rects[i].state.g == 10 && rects[i].state.b == 60)
        << "panel " << i;
  }
  // The display comes last, over the galaxy: every disc and link is drawn before the first panel.
  std::size_t first_panel = frame.size(), galaxy_drawn = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i].kind == DrawKind::Rect && first_panel == frame.size()) first_panel = i;
    if (frame[i].kind == DrawKind::Oval || frame[i].kind == DrawKind::Line) {
      EXPECT_LT(i, first_panel) << "galaxy command " << i << " drawn over the display";
      ++galaxy_drawn;
    }
  }
  EXPECT_GT(galaxy_drawn, 0u);
  std::vector<TextRun> runs = TextRuns(frame);
  ASSERT_GE(runs.size(), 6u);
  struct Row {
    const char16_t* text;
    float x, y;
    int r, g, b;
  } rows[] = {
      {u"Resources:", 8, 4, 255, 255, 255},    {u"Elapsed: 83.45 s", 8, 66, 255, 255, 255},
      {u"Seed: abc", 8, 581, 255, 255, 255},   {u"R: 1", 8, 18, 220, 20, 30},
      {u"G: 1", 8, 34, 0, 185, 40},            {u"B: 1", 8, 50, 0, 95, 235},
  };
  for (int i = 0; i < 6; ++i) {
    const TextRun& got = runs[runs.size() - 6 + i];
    const Row& want = rows[i];
    EXPECT_EQ(got.text, want.text) << ToUtf8(want.text);
    EXPECT_TRUE(got.x == want.x && got.y == want.y) << ToUtf8(want.text);
    EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << ToUtf8(want.text);
  }
}

// Regression: with the last tick starting at 0, a clock below 500 (or anywhere in its negative
// half) held back the first tick; it now runs in the first frame, and later ones 500 ms apart.
TEST_F(Program, FirstTickInTheFirstFrameThenEvery500Ms) {
  for (int32_t start : {0, 250, 1000000, -1000000, INT32_MIN, INT32_MAX - 100}) {
    h = &InstallHeadless();  // a fresh Flip schedule for each start
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 60, 0));
    auto galaxy = std::make_shared<map>();
    Prism(*galaxy);
    h->clock = start;
    game g(galaxy);
    Frame(g);
    EXPECT_EQ(g.you->resource[0], 1) << "start " << start;
    int32_t first = g.lasttick;
    int frames = 1;
    while (g.you->resource[0] == 1 && frames < 100) {
      Frame(g);
      ++frames;
    }
    int32_t gap = static_cast<int32_t>(static_cast<uint32_t>(g.lasttick) - static_cast<uint32_t>(first));
    EXPECT_GE(gap, 500) << "start " << start;
    EXPECT_LT(gap, 540) << "start " << start;
  }
}

TEST_F(Program, AtMostOneTickPerFrame) {
  auto galaxy = std::make_shared<map>();
  Prism(*galaxy);
  game g(galaxy);
  for (int i = 0; i < 3; ++i) {
    Frame(g);
    h->clock += 10000;  // a long stall between frames
  }
  EXPECT_EQ(g.you->resource, (std::array<int32_t, 3>{3, 3, 3}));
}

TEST_F(Program, FramesArePacedToThirtyMilliseconds) {
  auto galaxy = std::make_shared<map>();
  Prism(*galaxy);
  game g(galaxy);
  int32_t before = h->clock;
  for (int i = 0; i < 20; ++i) {
    Frame(g);
    int32_t d = h->clock - before;
    EXPECT_TRUE(d >= 30 && d <= 34) << "frame " << i << " took " << d;
    before = h->clock;
  }
}

// A whole game on the virtual clock: save up, buy two worlds, let the last one join by itself, and
// watch the clock and the resources stop.
TEST_F(Program, ScriptedGameBuysItsWayToVictory) {
  auto galaxy = std::make_shared<map>();
  auto w = Prism(*galaxy);
  h->clock = 5000;
  game g(galaxy);
  auto screen = [&](const Ref<world>& x) {
    return std::pair<int, int>(static_cast<int>(400 + x->x), static_cast<int>(300 + x->y));
  };
  auto click = [&](const Ref<world>& x) {
    auto [sx, sy] = screen(x);
    h->SetMouse(sx, sy);
    h->SetButton(1, true);
    Frame(g);
    h->SetButton(1, false);
    Frame(g);
  };
  auto frames_until = [&](auto done) {
    for (int i = 0; i < 5000 && !done(); ++i) Frame(g);
    return done();
  };

  // Clicking world 3 before red covers its price does nothing.
  click(w[3]);
  EXPECT_EQ(w[3]->owner, nullptr);

  ASSERT_TRUE(frames_until([&] { return g.you->resource[0] >= 30; }));
  click(w[3]);
  ASSERT_EQ(w[3]->owner, g.you);
  ASSERT_TRUE(frames_until([&] { return g.you->resource[1] >= 30; }));
  click(w[4]);
  ASSERT_EQ(w[4]->owner, g.you);
  // World 5 now borders only the player's worlds and joins at the next tick.
  ASSERT_TRUE(frames_until([&] { return g.won; }));
  EXPECT_EQ(w[5]->owner, g.you);
  EXPECT_GT(g.elapsed, 15000) << "30 units at one per 500 ms tick";

  const int32_t elapsed = g.elapsed;
  const auto stock = g.you->resource;
  const std::vector<TextRun> shown = TextRuns(h->lastframe);
  for (int i = 0; i < 100; ++i) Frame(g);
  EXPECT_EQ(g.elapsed, elapsed);
  EXPECT_EQ(g.you->resource, stock);
  std::vector<TextRun> now = TextRuns(h->lastframe);
  ASSERT_EQ(now.size(), shown.size());
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i].text, shown[i].text);
}

TEST_F(Program, EscapeReplaysTheSameGalaxyAndCloseEnds) {
  h->clock = INT32_MIN;
  h->keepframes = true;
  h->SetKey(13, true);  // Enter held: every seed prompt returns its pre-filled text at once
  h->onframe = [](HeadlessBackend& b) {
    if (b.frames == 2) b.SetKey(27, true);   // leave the first game after its second frame
    if (b.frames == 3) b.SetKey(27, false);
    if (b.frames == 4) b.RequestClose();
  };
  ASSERT_TRUE(RunApp()) << "the close request ends it";
  ASSERT_EQ(h->frames, 4);
  EXPECT_EQ(program().seedtext, u"83648") << "the blank seed on the clock's most negative value";
  auto first = OfKind(h->framesdrawn[0], DrawKind::Oval);
  auto replay = OfKind(h->framesdrawn[2], DrawKind::Oval);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), replay.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(first[i].x == replay[i].x && first[i].y == replay[i].y &&
                first[i].state.r == replay[i].state.r && first[i].state.g == replay[i].state.g)
        << "oval " << i;
  }
  bool shows_seed = false;
  for (auto& r : TextRuns(h->framesdrawn[3])) shows_seed |= r.text == u"Seed: 83648";
  EXPECT_TRUE(shows_seed);
}

// Fault: Escape or M pressed and released between two frames (a quick tap) was never seen held.
TEST_F(Program, QuickTapsOfMAndEscapeCountOnce) {
  program().firstseed = u"taps";
  App app;
  auto step = [&] { StepFrame([&] { return app.Step(); }); };
  step();
  ASSERT_TRUE(app.current());
  for (bool marks : {true, false}) {
    h->SetKey('M', true);
    h->SetKey('M', false);
    step();
    step();
    EXPECT_EQ(program().marks, marks);
  }
  h->SetKey(27, true);
  h->SetKey(27, false);
  step();
  EXPECT_FALSE(app.current()) << "back at the seed prompt";
}

// Each won game adds one row, when the victory is first seen, with the time the display froze on;
// the best for the seed changes only with a faster win.
TEST_F(Program, WinIsRecordedOnceWithTheFrozenTime) {
  DataHome home;
  std::ostringstream messages;
  OpenRecords(messages);
  ASSERT_TRUE(program().records) << messages.str();
  program().seedtext = u"hello";
  program().seedvalue = seedfromtext(program().seedtext);
  struct Row {
    int32_t late;  // ms before the first frame
    bool best;     // this win becomes the seed's best
  } rows[] = {{60000, true}, {90000, false}, {5000, true}};
  int32_t fastest = 0;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const int64_t before = NowUtcMillis();
    Ref<game> g = NearlyWonGame(*h, rows[i].late);
    ASSERT_TRUE(PlayToVictory(*g, 50)) << i;
    ASSERT_GE(g->elapsed, rows[i].late) << i;
    if (rows[i].best) fastest = g->elapsed;

    std::optional<std::vector<Win>> wins = program().records->Wins("hello");
    ASSERT_TRUE(wins) << i;
    ASSERT_EQ(wins->size(), i + 1) << "one row per won game, however many frames follow";
    const Win& latest = wins->front();
    EXPECT_EQ(latest.ms, g->elapsed) << i;
    EXPECT_EQ(latest.seedvalue, program().seedvalue) << i;
    EXPECT_EQ(latest.version, ORBIVANE_PROJECT_VERSION) << i;
    EXPECT_TRUE(latest.when >= before && latest.when <= NowUtcMillis()) << i;
    EXPECT_EQ(program().records->Best("hello")->ms, fastest) << i;
  }
  program().records.reset();
  EXPECT_EQ(messages.str(), "");
}

// A won game through the whole program: its win is kept with its replay, and that replay is a
// consistent win at the time kept.
TEST_F(Program, AWinKeepsItsReplayWithIt) {
  DataHome home;
  std::ostringstream messages;
  OpenRecords(messages);
  ASSERT_TRUE(program().records) << messages.str();
  ASSERT_TRUE(OpenGraphics(1728, 952));
  program().firstseed = u"Atlas2";
  App app;
  ASSERT_TRUE(StepFrame([&app] { return app.Step(); }));
  const Ref<game> g = app.current();
  ASSERT_TRUE(g);
  Autoplay bot(*h, *g);
  for (int i = 0; i < 20000 && !g->won; ++i) {
    bot.Script();
    ASSERT_TRUE(StepFrame([&app] { return app.Step(); }));
  }
  ASSERT_TRUE(g->won);
  const std::optional<std::string> kept = program().records->BestReplay("atlas2");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, g->replay());
  const ReplayVerdict v = VerifyReplay(*kept);
  EXPECT_TRUE(v.won) << v.reason;
  EXPECT_EQ(v.ms, program().records->Best("atlas2")->ms);
  program().records.reset();
  EXPECT_EQ(messages.str(), "");
}

// Fault: a win that could not be written while another game held the records file waited in memory
// until the next win or the close, so a crash in between lost it. The frames after it write it.
TEST_F(Program, AWinThatFindsTheFileBusyIsWrittenOnTheFollowingFrames) {
  DataHome home;
  std::ostringstream messages;
  OpenRecords(messages);
  ASSERT_TRUE(program().records) << messages.str();
  program().firstseed = u"busy";
  App app;
  auto step = [&app] { return StepFrame([&app] { return app.Step(); }); };
  ASSERT_TRUE(step());
  const Ref<game> g = app.current();
  ASSERT_TRUE(g);
  for (auto& w : g->galaxy->worlds) w->owner = g->you;  // won at the next frame

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(home.file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(step());
  ASSERT_TRUE(g->won);
  EXPECT_EQ(program().records->pending(), 1u) << "the file is held by another game";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());
  EXPECT_EQ(program().records->pending(), 1u) << "still held";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  ASSERT_TRUE(step());
  EXPECT_EQ(program().records->pending(), 0u) << "written at the first frame the file was free";
  std::optional<std::vector<Win>> wins = program().records->Wins("busy");
  ASSERT_TRUE(wins);
  ASSERT_EQ(wins->size(), 1u);
  EXPECT_EQ(wins->front().ms, g->elapsed);
  program().records.reset();
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace orbivane::testing
