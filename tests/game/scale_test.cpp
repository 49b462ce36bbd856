// The game at drawing scales 1, 2 and 3: the window keeps its size rule in window pixels, the game
// lays itself out on the logical screen, draws there, and finds the world under the mouse through it.
#include "game_fixture.h"

namespace orbivane::testing {
namespace {

class GameScale : public GameTest {
 protected:
  // The program started up as main starts it, on a 1920 x 1080 desktop asking for `desktop`.
  void StartAt(int desktop, int option = 0) {
    h = &InstallHeadless();
    h->displayscale = desktop;
    ResetProgram();
    program().scale = option;
    std::string why;
    ASSERT_TRUE(StartUp(&why)) << why;
    setfont(TestFont());
  }
};

TEST_F(GameScale, WindowKeepsItsSizeAndTheGameLaysItselfOutOnTheLogicalScreen) {
  struct Row {
    int desktop, option;  // the desktop's scale, --scale (0: not given)
    int scale, width, height;
  } rows[] = {{1, 0, 1, 1728, 952}, {2, 0, 2, 864, 476}, {3, 0, 3, 576, 317}, {3, 2, 2, 864, 476}, {1, 3, 3, 576, 317}};
  for (const Row& row : rows) {
    StartAt(row.desktop, row.option);
    const std::string at = "desktop " + std::to_string(row.desktop) + ", --scale " + std::to_string(row.option);
    EXPECT_EQ(GraphicsScale(), row.scale) << at;
    EXPECT_EQ(GraphicsWidth(), row.width) << at;
    EXPECT_EQ(GraphicsHeight(), row.height) << at;
    EXPECT_EQ(h->windoww, row.width * row.scale) << at;   // 1728 less what the scale does not divide
    EXPECT_EQ(h->windowh, row.height * row.scale) << at;
  }
}

// The seed prompt and the heads-up display in logical pixels at each scale; the frames are shown at
// that scale, so their text is that many times larger on the screen.
TEST_F(GameScale, PromptAndDisplayAreLaidOutOnTheLogicalScreen) {
  for (int scale : {1, 2, 3}) {
    StartAt(scale);
    const int W = GraphicsWidth(), H = GraphicsHeight();
    seedprompt prompt(u"abc");
    StepFrame([&] {
      prompt.RunFrame();
      return !prompt.confirmed();
    });
    EXPECT_EQ(h->lastscale, scale);
    auto strip = OfKind(h->lastframe, DrawKind::Rect);
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(strip[0].x, W / 2 - 61) << "scale " << scale;
    EXPECT_EQ(strip[0].y, H / 2 + 9) << "scale " << scale;
    bool typed = false;
    for (const TextRun& r : TextRuns(h->lastframe)) typed |= r.text == u"abc" && r.x == W / 2 - 60;
    EXPECT_TRUE(typed) << "the seed at the field's left edge, scale " << scale;

    program().seedtext = u"abc";
    auto galaxy = std::make_shared<map>();
    Prism(*galaxy);
    game g(galaxy);
    Frame(g);
    EXPECT_EQ(h->lastscale, scale);
    bool seed_line = false;
    for (const TextRun& r : TextRuns(h->lastframe)) seed_line |= r.text == u"Seed: abc" && r.y == H - 19;
    EXPECT_TRUE(seed_line) << "the seed line at the logical bottom, scale " << scale;
    auto discs = OfKind(h->lastframe, DrawKind::Oval);
    ASSERT_FALSE(discs.empty());
    // The galaxy centre in the middle of the logical screen: world 0 is 100 units above it.
    EXPECT_EQ(discs[0].x + discs[0].w / 2, W / 2) << "scale " << scale;
  }
}

// The mouse in window pixels finds the world drawn there: each logical pixel is scale x scale window
// pixels, and a click on the last window pixel of the disc's edge buys it.
TEST_F(GameScale, TheWorldUnderTheMouseIsFoundThroughTheScale) {
  for (int scale : {1, 2, 3}) {
    StartAt(scale);
    auto galaxy = std::make_shared<map>();
    std::vector<Ref<world>> w = Prism(*galaxy);
    game g(galaxy);
    g.you->resource = {1000, 1000, 1000};
    // World 2 (blue, owned) sits at (87, 50) from the centre; world 5 at (173, 100) borders it.
    const int cx = GraphicsWidth() / 2 + 173, cy = GraphicsHeight() / 2 + 100;
    const int edge = cx + 48;  // the disc's rightmost logical pixel (radius 48 at zoom 1)
    h->SetMouse(edge * scale + scale - 1, cy * scale);
    Frame(g);
    EXPECT_EQ(g.view->over, w[5]) << "scale " << scale;
    h->SetMouse((edge + 1) * scale, cy * scale);
    Frame(g);
    EXPECT_EQ(g.view->over, nullptr) << "one logical pixel further, scale " << scale;
    h->SetMouse(cx * scale, cy * scale);
    h->SetButton(1, true);
    Frame(g);
    h->SetButton(1, false);
    Frame(g);
    EXPECT_EQ(w[5]->owner, g.you) << "bought with a click, scale " << scale;
  }
}

}  // namespace
}  // namespace orbivane::testing
