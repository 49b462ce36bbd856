// The page's events a frame at a time, and fingers as the mouse: first what the polled input sees
// frame by frame, then whole gestures played into a game on the headless backend, where the view
// and the player's worlds show what they did.
#include <gtest/gtest.h>

#include <vector>

#include "backends/web/web_input.h"
#include "tests/game/game_fixture.h"

namespace orbivane {
namespace {

using E = PageEvent;

// ---- FrameBatcher ---------------------------------------------------------------------------------
// The input state after each frame, as one line per frame: "keys buttons mouse wheel chars".
struct Seen {
  int key8, key13, left, right, x, y, z;
  std::size_t chars;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Frames(const std::vector<E>& events, int frames, InputState& in) {
  FrameBatcher b;
  for (const E& e : events) b.Push(e);
  std::vector<Seen> out;
  for (int i = 0; i < frames; ++i) {
    b.NextFrame(in);
    out.push_back({in.keys[8], in.keys[13], in.buttons[1], in.buttons[2], in.mousex, in.mousey, in.mousez,
                   in.chars.size()});
  }
  return out;
}

TEST(FrameBatcher, EveryChangeIsHeldForAFrameAndOrderIsKept) {
  struct Row {
    const char* what;
    std::vector<E> events;
    std::vector<Seen> frames;
  } rows[] = {
      {"a quick click: down in one frame, up in the next",
       {{E::Move, 5, 6}, {E::Button, 1, 1}, {E::Button, 1, 0}},
       {{0, 0, 1, 0, 5, 6, 0, 0}, {0, 0, 0, 0, 5, 6, 0, 0}}},
      {"a phone keyboard's Enter, down and up in one burst",
       {{E::Key, 13, 1}, {E::Key, 13, 0}},
       {{0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
      {"a key up, then down again: both seen",
       {{E::Key, 13, 1}, {E::Key, 13, 0}, {E::Key, 13, 1}},
       {{0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}}},
      {"wheel notches one a frame",
       {{E::Wheel, 1}, {E::Wheel, 1}, {E::Wheel, -1}},
       {{0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 0, 1, 0}}},
      {"a press is seen where it happened, the moves after it in the next frame",
       {{E::Move, 10, 10}, {E::Button, 2, 1}, {E::Move, 20, 10}, {E::Move, 30, 10}},
       {{0, 0, 0, 1, 10, 10, 0, 0}, {0, 0, 0, 1, 30, 10, 0, 0}}},
      {"moves and different keys share a frame",
       {{E::Move, 1, 1}, {E::Key, 13, 1}, {E::Button, 2, 1}, {E::Char, 'a'}},
       {{0, 1, 0, 1, 1, 1, 0, 1}}},
  };
  for (const Row& row : rows) {
    InputState in;
    EXPECT_EQ(Frames(row.events, static_cast<int>(row.frames.size()), in), row.frames) << row.what;
  }
}

TEST(FrameBatcher, AnEditingKeyWaitsForTheCharactersTypedBeforeIt) {
  // "ab", then Backspace: the field takes one character a frame, so the key goes down only once
  // both are taken, and then acts on the b.
  FrameBatcher b;
  for (E e : {E{E::Char, 'a'}, E{E::Char, 'b'}, E{E::Key, 8, 1}, E{E::Key, 8, 0}}) b.Push(e);
  InputState in;
  std::vector<int> backspace;
  for (int frame = 0; frame < 4; ++frame) {
    b.NextFrame(in);
    backspace.push_back(in.keys[8]);
    if (!in.chars.empty()) in.chars.pop_front();  // the field takes one
  }
  EXPECT_EQ(backspace, (std::vector<int>{0, 0, 1, 0}));
  // Enter is not held back: the seed prompt counts the characters before it itself.
  b.Push({E::Char, 'c'});
  b.Push({E::Key, 13, 1});
  b.NextFrame(in);
  EXPECT_EQ(in.keys[13], 1);
}

TEST(FrameBatcher, GenericModifiersFollowTheirSides) {
  FrameBatcher b;
  b.Push({E::Key, 161, 1});
  InputState in;
  b.NextFrame(in);
  EXPECT_EQ(in.keys[16], 1);
}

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
      touch.Tick(h->clock, events);
      events.NextFrame(CurrentInput());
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
    touch.Start(id, x, y, h->clock, events);
    Frames(2);
    touch.End(id, x, y, h->clock, events);
  }
  // One finger from (x, y) by (dx, dy) in `steps` moves, a frame apart.
  void Drag(double x, double y, double dx, double dy, int steps = 5) {
    touch.Start(1, x, y, h->clock, events);
    for (int s = 1; s <= steps; ++s) {
      touch.Move(1, x + dx * s / steps, y + dy * s / steps, events);
      Frames(1);
    }
    touch.End(1, x + dx, y + dy, h->clock, events);
    Frames(4);
  }
  // Two fingers around (cx, cy), from spread d0 to d1 apart horizontally.
  void Pinch(double cx, double cy, double d0, double d1, int steps = 8) {
    touch.Start(1, cx - d0 / 2, cy, h->clock, events);
    touch.Start(2, cx + d0 / 2, cy, h->clock, events);
    Frames(1);
    for (int s = 1; s <= steps; ++s) {
      const double d = d0 + (d1 - d0) * s / steps;
      touch.Move(1, cx - d / 2, cy, events);
      touch.Move(2, cx + d / 2, cy, events);
      Frames(1);
    }
    touch.End(1, cx - d1 / 2, cy, h->clock, events);
    touch.End(2, cx + d1 / 2, cy, h->clock, events);
    Frames(12);  // every zoom step queued has been taken
  }

  std::vector<Ref<world>> w;
  Ref<game> g;
  FrameBatcher events;
  TouchGestures touch{10};
};

TEST_F(Touch, ATapBuysTheWorldUnderItOnceTheDoubleTapWindowHasPassed) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  Tap(x, y);
  Frames(5);  // 150 ms: still a possible double tap
  EXPECT_EQ(w[3]->owner, nullptr);
  Frames(10);
  EXPECT_EQ(w[3]->owner, g->you);
  EXPECT_EQ(Owned(), 4);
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
  touch.Start(1, x4, y4, h->clock, events);
  touch.Move(1, x4 + 6, y4 + 6, events);
  Frames(2);
  touch.End(1, x4 + 6, y4 + 6, h->clock, events);
  Frames(15);
  EXPECT_EQ(w[4]->owner, g->you);
}

TEST_F(Touch, PinchingZoomsAStepPerQuarterOfSpreadAndBuysNothing) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  Pinch(x, y, 100, 100 * 1.25 * 1.25 + 1);  // two steps apart
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.25 * 1.25);
  Pinch(x, y, 200, 200 / 1.25 - 1);  // one step together
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.25);
  EXPECT_EQ(Owned(), 3);
  // The midpoint stayed put, so the view did not move.
  EXPECT_DOUBLE_EQ(g->view->x, 0.0);
  EXPECT_DOUBLE_EQ(g->view->y, 0.0);
}

TEST_F(Touch, ADoubleTapResetsTheZoomOnlyAndASecondFingerEndsADrag) {
  g->view->zoom = 2.0;
  g->view->x = 25;
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  Tap(x, y);
  Frames(2);
  Tap(x + 5, y);
  Frames(20);
  EXPECT_DOUBLE_EQ(g->view->zoom, 1.0);
  EXPECT_DOUBLE_EQ(g->view->x, 25);
  EXPECT_EQ(Owned(), 3);
  // A drag that becomes a pinch lets the drag go, pans by the midpoint and still buys nothing.
  touch.Start(1, x, y, h->clock, events);
  touch.Move(1, x + 30, y, events);
  Frames(2);
  touch.Start(2, x + 130, y, h->clock, events);
  Frames(2);
  touch.End(2, x + 130, y, h->clock, events);
  touch.End(1, x + 30, y, h->clock, events);
  Frames(15);
  EXPECT_EQ(Owned(), 3);
  EXPECT_FALSE(CurrentInput().buttons[1] || CurrentInput().buttons[2]);
  EXPECT_TRUE(touch.idle());
}

TEST_F(Touch, ACancelledTouchLetsGoAndClicksNothing) {
  Frames(1);
  const auto [x, y] = ScreenOf(3);
  touch.Start(1, x, y, h->clock, events);
  touch.Move(1, x + 40, y, events);
  Frames(2);
  EXPECT_EQ(CurrentInput().buttons[2], 1);
  touch.Cancel(events);
  Frames(15);
  EXPECT_EQ(CurrentInput().buttons[2], 0);
  EXPECT_EQ(Owned(), 3);
  EXPECT_TRUE(touch.idle());
}

}  // namespace
}  // namespace orbivane
