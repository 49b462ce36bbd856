// A game as the App shows it: the opening view of the whole galaxy, the zoom limits, the panels and
// controls that keep the pointer from the galaxy, the win card and what it leads to.
#include <cmath>
#include <sstream>

#include "game/gamescreen.h"
#include "game/wincard.h"
#include "game_fixture.h"
#include "platform/keycodes.h"
#include "records_fixture.h"

namespace orbivane::testing {
namespace {

class GameScreenTest : public GameTest {
 protected:
  // An App whose first screen is a game on seed, on a logical screen of w x h at scale.
  void Open(int w, int h_, int scale, bool touch = false) {
    h = &InstallHeadless();
    h->touchscreen = touch;
    SetGraphicsScale(scale);
    ASSERT_TRUE(OpenGraphics(w, h_, 0, 60, 0));
    ResetMouse();
  }
  void Start(const String& seed) {
    program().firstseed = seed;
    app = std::make_unique<App>();
    Step();
    ASSERT_TRUE(app->current());
  }
  bool Step() { return StepFrame([&] { return app->Step(); }); }
  // Where world w is drawn now, in logical pixels.
  std::pair<int, int> ScreenOf(const Ref<world>& w) const {
    const camera& v = *app->current()->view;
    return {static_cast<int>(std::floor(w->x * v.zoom + v.originx())),
            static_cast<int>(std::floor(w->y * v.zoom + v.originy()))};
  }
  // A key pressed for a frame and let go for one.
  void Press(int code) {
    h->SetKey(code, true);
    Step();
    h->SetKey(code, false);
    Step();
  }
  void Click(int x, int y) {
    const int s = GraphicsScale();
    h->SetMouse(x * s + s / 2, y * s + s / 2);
    h->SetButton(1, true);
    Step();
    h->SetButton(1, false);
    Step();
  }
  std::unique_ptr<App> app;
};

// The distance from (x, y) to the nearest point of the box (0 inside it).
double Distance(const Box& b, double x, double y) {
  const double dx = std::max({b.x - x, 0.0, x - (b.x + b.w)});
  const double dy = std::max({b.y - y, 0.0, y - (b.y + b.h)});
  return std::hypot(dx, dy);
}

// Fault: a game opened at zoom 1 on the galaxy's centre, so at 1600 x 1000 about 14 of 34 worlds
// showed (a starting world cut off at the top), and on a phone three discs.
TEST_F(GameScreenTest, TheFirstFrameHoldsEveryWorldWholeClearOfThePanels) {
  struct Row {
    int w, h, scale;
    bool touch;
  } rows[] = {{1600, 1000, 1, false}, {1088, 672, 1, false}, {800, 500, 2, false}, {360, 800, 3, true}};
  for (const Row& row : rows) {
    for (const char16_t* seed : {u"atlas2", u"orbivane", u"", u"2027-01-03"}) {
      Open(row.w, row.h, row.scale, row.touch);
      Start(seed);
      const std::string at = std::to_string(row.w) + "x" + std::to_string(row.h) + " scale " +
                             std::to_string(row.scale) + " seed " + ToUtf8(program().seedtext);
      const game& g = *app->current();
      std::vector<Box> covered = HudPanels();
      for (const DrawCommand& c : h->lastframe)
        if (c.kind == DrawKind::Rect && c.state.r == kButtonEdgeColour.r && c.state.b == kButtonEdgeColour.b)
          covered.push_back({c.x, c.y, c.w, c.h});
      EXPECT_EQ(covered.size(), row.touch ? 5u : 2u) << at << ": the panels, and the buttons on a touch screen";
      const auto ovals = OfKind(h->lastframe, DrawKind::Oval);
      ASSERT_GE(ovals.size(), static_cast<std::size_t>(g.galaxy->worlds.Count()) + 3) << at;
      for (const DrawCommand& o : ovals) {
        EXPECT_TRUE(o.x >= 0 && o.y >= 0 && o.x + o.w <= row.w && o.y + o.h <= row.h)
            << at << ": disc at " << o.x << "," << o.y << " of " << o.w;
        for (const Box& b : covered)
          EXPECT_GE(Distance(b, o.x + o.w / 2, o.y + o.h / 2), o.w / 2) << at << ": a disc under a panel";
      }
      // Centred: the discs reach as far from the left edge as from the right, or from the top as
      // from the bottom, whichever side bounds them.
      float minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
      for (const DrawCommand& o : ovals) {
        minx = std::min(minx, o.x), maxx = std::max(maxx, o.x + o.w);
        miny = std::min(miny, o.y), maxy = std::max(maxy, o.y + o.h);
      }
      EXPECT_NEAR(minx, row.w - maxx, 2) << at;
      EXPECT_NEAR(miny, row.h - maxy, 2) << at;
      EXPECT_TRUE(std::min(minx, miny) < 60) << at << ": the galaxy fills the screen";
    }
  }
}

// The wheel and the middle button on the whole-galaxy view: the zoom stays between two steps past
// the whole galaxy and a few worlds across the screen, and the middle button comes back to it from
// anywhere, offset and all.
TEST_F(GameScreenTest, ZoomStaysWithinLimitsAndTheMiddleButtonReturnsToTheWholeGalaxy) {
  Open(1600, 1000, 1);
  Start(u"atlas2");
  camera& v = *app->current()->view;
  const View home = v.view();
  ASSERT_TRUE(v.home);
  EXPECT_EQ(*v.home, home);
  for (int i = 0; i < 10; ++i) {
    h->Wheel(-1);
    Step();
  }
  EXPECT_DOUBLE_EQ(v.zoom, home.zoom / 1.25 / 1.25) << "room to spare, then no further";
  for (int i = 0; i < 30; ++i) {
    h->Wheel(1);
    Step();
  }
  EXPECT_DOUBLE_EQ(v.zoom, 1000.0 / (3 * 240)) << "a few worlds across the screen's height";
  EXPECT_GT(v.zoom, home.zoom * 1.25);
  h->SetMouse(800, 500);
  h->SetButton(2, true);
  Step();
  h->SetMouse(700, 560);
  Step();
  h->SetButton(2, false);
  Step();
  ASSERT_NE(v.view(), home);
  h->SetButton(3, true);
  Step();
  h->SetButton(3, false);
  Step();
  EXPECT_EQ(v.view(), home);
}

// Fault: a click (a tap) on a panel of the display bought the world hidden under it.
TEST_F(GameScreenTest, APanelKeepsThePointerFromTheGalaxy) {
  Open(800, 600, 1);
  Start(u"atlas2");
  game& g = *app->current();
  g.you->resource = {1000, 1000, 1000};
  Ref<world> target;
  for (const auto& w : g.galaxy->worlds)
    if (!target && !w->getcost(g.you).empty()) target = w;
  ASSERT_TRUE(target);
  // The view moved so that the world for sale lies under the top panel's middle.
  const auto [sx, sy] = ScreenOf(target);
  g.view->x += sx - 90;
  g.view->y += sy - 46;
  ASSERT_EQ(ScreenOf(target), std::pair(90, 46));
  Click(90, 46);
  EXPECT_EQ(target->owner, nullptr);
  EXPECT_EQ(g.view->over, nullptr);
  // The same world just right of the panel is bought.
  g.view->x -= 180;
  Click(270, 46);
  EXPECT_EQ(target->owner, g.you);
}

// On a touch screen the three buttons do what a finger cannot: the whole galaxy again, the sound
// off and on (the button naming what a tap does), and leave.
TEST_F(GameScreenTest, TouchButtonsShowTheWholeGalaxySwitchTheSoundAndLeave) {
  Open(360, 800, 3, true);
  Start(u"atlas2");
  camera& v = *app->current()->view;
  const View home = v.view();
  v.zoom *= 2;
  v.x += 40;
  std::vector<TextRun> runs = TextRuns(h->lastframe);
  auto centre = [&](const String& label) {
    for (const DrawCommand& c : h->lastframe) {
      if (c.kind != DrawKind::Rect || c.state.r != kButtonEdgeColour.r) continue;
      for (const TextRun& r : TextRuns(h->lastframe))
        if (r.text == label && c.x <= r.x && r.x < c.x + c.w && c.y <= r.y && r.y < c.y + c.h)
          return std::pair(static_cast<int>(c.x + c.w / 2), static_cast<int>(c.y + c.h / 2));
    }
    ADD_FAILURE() << "no button " << ToUtf8(label);
    return std::pair(0, 0);
  };
  const auto whole = centre(u"Whole galaxy"), leave = centre(u"Leave"), mute = centre(u"Mute");
  Click(whole.first, whole.second);
  EXPECT_EQ(v.view(), home);
  ASSERT_FALSE(program().muted);
  Click(mute.first, mute.second);
  EXPECT_TRUE(program().muted);
  EXPECT_EQ(centre(u"Unmute"), mute) << "the same button, saying what the next tap does";
  Click(mute.first, mute.second);
  EXPECT_FALSE(program().muted);
  EXPECT_EQ(centre(u"Mute"), mute);
  EXPECT_EQ(v.view(), home) << "the sound's button reaches nothing under it";
  Click(leave.first, leave.second);
  EXPECT_EQ(app->screen()->Name(), "prompt");
}

// ---- the win card ----------------------------------------------------------------------------------

// Every text drawn in the last frame, in order.
std::vector<String> Texts(const DrawList& frame) {
  std::vector<String> out;
  for (const TextRun& r : TextRuns(frame)) out.push_back(r.text);
  return out;
}
bool Shows(const DrawList& frame, const String& text) {
  for (const String& t : Texts(frame))
    if (t == text) return true;
  return false;
}

class WinCardTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    std::ostringstream messages;
    OpenRecords(messages);
    ASSERT_TRUE(program().records) << messages.str();
  }
  void TearDown() override {
    app.reset();
    program().records.reset();  // closed before its folder goes
    GameScreenTest::TearDown();
  }
  // The game up now won after ms on its clock: a frame at ms, then every world is the player's
  // (the clock stops at the frame before the one that sees it).
  void WinAfter(int32_t ms) {
    game& g = *app->current();
    h->clock = g.starttime + ms;
    Step();
    for (auto& w : g.galaxy->worlds) w->owner = g.you;
    Step();
    ASSERT_TRUE(g.won);
    Step();
  }
  DataHome home;
};

// Fault: the frame after the last world looked like every frame before it: no time, no best, no
// way on but Escape.
TEST_F(WinCardTest, AWinShowsTimeBestAndWinsAndEnterPlaysTheSameGalaxyAgain) {
  Open(800, 600, 1);
  Start(u"atlas2");
  const Ref<game> first = app->current();
  std::vector<std::pair<double, double>> where;
  for (const auto& w : first->galaxy->worlds) where.emplace_back(w->x, w->y);
  struct Row {
    int32_t ms;
    std::vector<const char16_t*> lines;  // the card's, after "You own the whole galaxy!"
  } rows[] = {
      {83456, {u"Time: 83.45 s", u"New best!", u"Your first win of this galaxy"}},
      {90000, {u"Time: 90.00 s", u"Best: 83.45 s", u"2 wins of this galaxy"}},
      {61050, {u"Time: 61.05 s", u"New best! (was 83.45 s)", u"3 wins of this galaxy"}},
  };
  for (const Row& row : rows) {
    WinAfter(row.ms);
    const std::vector<String> texts = Texts(h->lastframe);
    auto at = std::find(texts.begin(), texts.end(), u"You own the whole galaxy!");
    ASSERT_NE(at, texts.end()) << row.ms;
    for (const char16_t* line : row.lines) {
      ASSERT_NE(++at, texts.end()) << row.ms;
      EXPECT_EQ(*at, line) << row.ms;
    }
    EXPECT_TRUE(Shows(h->lastframe, u"Play again (Enter)")) << row.ms;
    EXPECT_TRUE(Shows(h->lastframe, u"Elapsed: " + elapsedtext(row.ms) + u" s")) << "the galaxy and the display behind it";
    const Ref<game> won = app->current();
    h->SetKey(kKeyEnter, true);
    Step();
    h->SetKey(kKeyEnter, false);
    ASSERT_NE(app->current(), won) << "a new game";
    EXPECT_FALSE(app->current()->won);
    std::vector<std::pair<double, double>> again;
    for (const auto& w : app->current()->galaxy->worlds) again.emplace_back(w->x, w->y);
    EXPECT_EQ(again, where) << "the same galaxy";
    EXPECT_EQ(program().seedtext, u"atlas2");
  }
  std::optional<std::vector<Win>> wins = program().records->Wins("atlas2");
  ASSERT_TRUE(wins);
  EXPECT_EQ(wins->size(), 3u);
}

TEST_F(WinCardTest, EscapeLeadsToThePromptAndCCopiesTheResult) {
  Open(800, 600, 1);
  Start(u"My Seed");
  WinAfter(5000);
  Press('C');
  EXPECT_EQ(h->clipboard, u"Orbivane: I won the galaxy my seed in 5.00 s. Play it: orbivane --seed 'my seed'");
  EXPECT_TRUE(Shows(h->lastframe, u"Copied to the clipboard."));
  h->hasclipboard = false;
  Press('C');
  EXPECT_TRUE(Shows(h->lastframe, u"There is no clipboard here."));
  h->SetKey(kKeyEscape, true);
  Step();
  EXPECT_EQ(app->screen()->Name(), "prompt");
  EXPECT_EQ(static_cast<seedprompt&>(*app->screen()).text(), u"my seed") << "offering the seed again";
}

// On a phone the card's buttons are its keys: Share opens the share sheet, Play again and New seed
// go on, and the tap that pressed one never lands on what comes next.
TEST_F(WinCardTest, OnATouchScreenTheButtonsShareAndPlayAgain) {
  Open(360, 800, 3, true);
  Start(u"atlas2");
  WinAfter(7000);
  auto press = [&](const String& label) {
    for (const DrawCommand& c : h->lastframe) {
      if (c.kind != DrawKind::Rect || c.state.r != kButtonEdgeColour.r) continue;
      for (const TextRun& r : TextRuns(h->lastframe))
        if (r.text == label && c.x <= r.x && r.x < c.x + c.w && c.y <= r.y && r.y < c.y + c.h)
          return Click(static_cast<int>(c.x + c.w / 2), static_cast<int>(c.y + c.h / 2));
    }
    ADD_FAILURE() << "no button " << ToUtf8(label);
  };
  press(u"Share");
  ASSERT_EQ(h->shared.size(), 1u);
  EXPECT_EQ(h->shared[0], u"Orbivane: I won the galaxy atlas2 in 7.00 s. Play it: orbivane --seed atlas2");
  const Ref<game> won = app->current();
  press(u"Play again");
  ASSERT_NE(app->current(), won);
  EXPECT_FALSE(app->current()->won);
  WinAfter(9000);
  press(u"New seed");
  EXPECT_EQ(app->screen()->Name(), "prompt");
}

TEST(SeedLink, TheCommandQuotesWhatAShellWouldRead) {
  ResetProgram();
  struct Row {
    const char16_t* seed;
    const char* link;
  } rows[] = {
      {u"atlas2", "orbivane --seed atlas2"},
      {u"2027-01-03", "orbivane --seed 2027-01-03"},
      {u"my seed", "orbivane --seed 'my seed'"},
      {u"it's", "orbivane --seed 'it'\\''s'"},
      {u"$(rm -rf ~)", "orbivane --seed '$(rm -rf ~)'"},
      {u"", "orbivane --seed ''"},
  };
  for (const Row& row : rows) EXPECT_EQ(SeedLink(row.seed), row.link) << ToUtf8(row.seed);
  program().seedlink = [](const std::string& seed) { return "https://example.org/?seed=" + seed; };
  EXPECT_EQ(SeedLink(u"atlas2"), "https://example.org/?seed=atlas2");
  ResetProgram();
}

}  // namespace
}  // namespace orbivane::testing
