// Fingers as the mouse: whole gestures played into a game on the headless backend, where the view
// and the player's worlds show what they did. (How the page's other events reach the frames is the
// platform's queue: tests/platform/input_test.cpp.)
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "backends/web/web_input.h"
#include "tests/game/game_fixture.h"

namespace orbivane {
namespace {

// ---- TouchGestures played into a game --------------------------------------------------------------
// A game on the prism galaxy (tests/game) in an 800 x 600 window: worlds 0..2 owned, 3..5 for sale.
class Touch : public testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    auto galaxy = std::make_shared<map>();
    w = testing::Prism(*galaxy);
    g = std::make_shared<game>(galaxy);
    g->you->resource = {1000, 1000, 1000};
  }

  // Frames of the game, each after the page's events for it, 30 ms apart on the virtual clock.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      testing::Frame(*g);
    }
  }
  // Where world i is on screen now.
  std::pair<double, double> ScreenOf(int i) const {
    return {w[i]->x * g->view->zoom + g->view->originx(), w[i]->y * g->view->zoom + g->view->originy()};
  }
  int Owned() const {
    int n = 0;
    for (const auto& x : w) n += x->owner != nullptr;
    return n;
  }
  void Tap(double x, double y, int id = 1) {
    touch.Start(id, x, y, h->clock, PendingInput());
    Frames(2);
    touch.End(id, x, y, h->clock, PendingInput());
  }
  // One finger from (x, y) by (dx, dy) in `steps` moves, a frame apart.
  void Drag(double x, double y, double dx, double dy, int steps = 5) {
    touch.Start(1, x, y, h->clock, PendingInput());
    for (int s = 1; s <= steps; ++s) {
      touch.Move(1, x + dx * s / steps, y + dy * s / steps, PendingInput());
      Frames(1);
    }
    touch.End(1, x + dx, y + dy, h->clock, PendingInput());
    Frames(4);
  }
  // Two fingers around (cx, cy), from spread d0 to d1 apart horizontally.
  void Pinch(double cx, double cy, double d0, double d1, int steps = 8) {
    touch.Start(1, cx - d0 / 2, cy, h->clock, PendingInput());
    touch.Start(2, cx + d0 / 2, cy, h->clock, PendingInput());
    Frames(1);
    for (int s = 1; s <= steps; ++s) {
      const double d = d0 + (d1 - d0) * s / steps;
      touch.Move(1, cx - d / 2, cy, PendingInput());
      touch.Move(2, cx + d / 2, cy, PendingInput());
      Frames(1);
    }
    touch.End(1, cx - d1 / 2, cy, h->clock, PendingInput());
    touch.End(2, cx + d1 / 2, cy, h->clock, PendingInput());
    Frames(12);  // every zoom step queued has been taken
  }

  std::vector<Ref<world>> w;
  Ref<game> g;
  TouchGestures touch{10};
};

// Fault: a tap waited out a double-tap window (300 ms) before it bought, and the world tapped stayed
// lit with its neighbours after the finger was lifted.
TEST_F(Touch, ATapBuysAtOnceAndLiftingClearsTheHover) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  touch.Start(1, x, y, h->clock, PendingInput());
  Frames(1);
  touch.End(1, x, y, h->clock, PendingInput());
  Frames(2);  // down where the finger was lifted, then up
  EXPECT_EQ(w[3]->owner, g->you);
  EXPECT_EQ(Owned(), 4);
  Frames(1);
  EXPECT_EQ(g->view->over, nullptr) << "nothing lit once the finger is up";
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.0);
  EXPECT_EQ(g->view->x, 0.0);
}

TEST_F(Touch, AFingerDraggedBeyondTheSlopPansAndBuysNothing) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);  // starting on a world for sale
  Drag(x, y, 60, -40);
  Frames(15);
  EXPECT_EQ(Owned(), 3);
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.0);
  // The galaxy followed the finger all the way (the press was seen where the finger went down).
  EXPECT_DOUBLE_EQ(g->view->x, -60);
  EXPECT_DOUBLE_EQ(g->view->y, 40);
  // Within the slop it is a tap after all.
  const auto [x4, y4] = ScreenOf(4);
  touch.Start(1, x4, y4, h->clock, PendingInput());
  touch.Move(1, x4 + 6, y4 + 6, PendingInput());
  Frames(2);
  touch.End(1, x4 + 6, y4 + 6, h->clock, PendingInput());
  Frames(3);
  EXPECT_EQ(w[4]->owner, g->you);
}

// Fault: a pinch zoomed about the galaxy's centre, so what was between the fingers slid away.
TEST_F(Touch, PinchingZoomsAStepPerQuarterOfSpreadAboutTheFingersAndBuysNothing) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  Pinch(x, y, 100, 100 * 1.25 * 1.25 + 1);  // two steps apart
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.25 * 1.25);
  Pinch(x, y, 200, 200 / 1.25 - 1);  // one step together
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.25);
  EXPECT_EQ(Owned(), 3);
  // The world between the fingers stayed between them.
  const auto [x2, y2] = ScreenOf(3);
  EXPECT_NEAR(x2, x, 1.0);
  EXPECT_NEAR(y2, y, 1.0);
  EXPECT_EQ(g->view->over, nullptr);
}

// Fault: two quick taps on a world for sale were a double tap: they bought nothing and reset the
// zoom.
TEST_F(Touch, TwoQuickTapsBuyAndLeaveTheViewAndASecondFingerEndsADrag) {
  g->view->zoom = 2.0;
  g->view->x = 25;
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  Tap(x, y);
  Tap(x + 2, y);
  Frames(4);
  EXPECT_EQ(w[3]->owner, g->you);
  EXPECT_EQ(Owned(), 4) << "the second tap finds the world owned";
  EXPECT_DOUBLE_EQ(g->view->zoom, 2.0);
  EXPECT_DOUBLE_EQ(g->view->x, 25);
  // A drag that becomes a pinch lets the drag go, pans by the midpoint and still buys nothing.
  const auto [x4, y4] = ScreenOf(4);
  touch.Start(1, x4, y4, h->clock, PendingInput());
  touch.Move(1, x4 + 30, y4, PendingInput());
  Frames(2);
  touch.Start(2, x4 + 130, y4, h->clock, PendingInput());
  Frames(2);
  touch.End(2, x4 + 130, y4, h->clock, PendingInput());
  touch.End(1, x4 + 30, y4, h->clock, PendingInput());
  Frames(15);
  EXPECT_EQ(Owned(), 4);
  EXPECT_FALSE(CurrentInput().buttons[1] || CurrentInput().buttons[2]);
  EXPECT_TRUE(touch.idle());
}

TEST_F(Touch, ACancelledTouchLetsGoAndClicksNothing) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  touch.Start(1, x, y, h->clock, PendingInput());
  touch.Move(1, x + 40, y, PendingInput());
  Frames(2);
  EXPECT_EQ(CurrentInput().buttons[2], 1);
  touch.Cancel(PendingInput());
  Frames(15);
  EXPECT_EQ(CurrentInput().buttons[2], 0);
  EXPECT_EQ(Owned(), 3);
  EXPECT_TRUE(touch.idle());
}

}  // namespace
}  // namespace orbivane
