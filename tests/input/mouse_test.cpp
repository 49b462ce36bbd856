#include "input/mouse.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "backends/headless/headless.h"

namespace orbivane {
namespace {

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    h = &InstallHeadless();
    ResetMouse();
  }
  // One frame at the given clock: the platform samples the input, the mouse state follows.
  void Update(int32_t clock) {
    h->clock = clock;
    SampleInput();
  }
  // A press of button b seen at time t and its release seen 10 ms later; returns (double, triple).
  std::pair<int, int> Click(int b, int32_t t) {
    h->SetButton(b, true);
    Update(t);
    EXPECT_EQ(mouse().mousehit[b], 1);
    std::pair<int, int> flags{mouse().mousedoubleclick[b], mouse().mousetripleclick[b]};
    h->SetButton(b, false);
    Update(static_cast<int32_t>(static_cast<uint32_t>(t) + 10u));
    return flags;
  }
  HeadlessBackend* h = nullptr;
};

TEST_F(Mouse, DoubleAndTripleClickWindows) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // A double click is a press at most 320 ms after the one that opened the window; a triple click
  // is a press at most 320 ms after the double click. In 1000/1300/1600 the third press is 600 ms
  // after the opening, so not double, but 300 ms after the second, so triple. It also opens a new
  // window, which makes 1700 a double click. In the wrap case the presses are 201 ms apart.
  struct Case {
    std::vector<int32_t> presses;
    std::vector<std::pair<int, int>> flags;  // (double, triple) per press
    const char* note;
  } cases[] = {
      {{1000, 1320}, {{0, 0}, {1, 0}}, "320 ms apart: double"},
      {{1000, 1321}, {{0, 0}, {0, 0}}, "321 ms apart: not double"},
      {{1000, 1100, 1200}, {{0, 0}, {1, 0}, {1, 1}}, "0/100/200"},
      {{1000, 1100, 1500}, {{0, 0}, {1, 0}, {0, 0}}, "0/100/500: the third opens a window"},
      {{1000, 1100, 1500, 1600}, {{0, 0}, {1, 0}, {0, 0}, {1, 0}}, "a new window after 0/100/500"},
      {{1000, 1300, 1600, 1700}, {{0, 0}, {1, 0}, {0, 1}, {1, 0}},
       "a triple click that is not a double click"},
      // Regressions: click times start at 0, and a clock at 320 ms or below, or negative, made every
      // press a double and triple click without moving the window.
      {{100, 1000}, {{0, 0}, {0, 0}}, "the first press of the run at 100 ms"},
      {{0, 200}, {{0, 0}, {1, 0}}, "a press at clock 0 opens a window"},
      {{-2000000000, -1999999900}, {{0, 0}, {1, 0}}, "negative clock"},
      {{kMax - 100, kMin + 100}, {{0, 0}, {1, 0}}, "the window spans the clock's wrap"},
      {{5000, 4900}, {{0, 0}, {0, 0}}, "a press before the window's start"},
  };
  for (int b = 1; b <= 3; ++b) {
    for (const Case& c : cases) {
      // Each case needs untouched click times; otherwise a press could fall into a window left
      // open by the case before.
      SetUp();
      for (std::size_t i = 0; i < c.presses.size(); ++i)
        EXPECT_EQ(Click(b, c.presses[i]), c.flags[i]) << c.note << ", press " << i << ", button " << b;
    }
  }
}

TEST_F(Mouse, HitAndReleaseLastOneFrame) {
  h->SetMouse(40, 50);
  h->SetButton(1, true);
  Update(100);
  EXPECT_EQ(mouse().mousehit[1], 1);
  EXPECT_EQ(mouse().mousedown[1], 1);
  EXPECT_EQ(mouse().mousepressx[1], 40);
  EXPECT_EQ(mouse().mousepressy[1], 50);
  EXPECT_EQ(mouse().mousepresstime[1], 100);
  h->SetMouse(45, 42);
  Update(130);
  EXPECT_EQ(mouse().mousehit[1], 0);
  EXPECT_EQ(mouse().mousedx, 5);
  EXPECT_EQ(mouse().mousedy, -8);
  EXPECT_EQ(mouse().mousepressx[1], 40) << "press position stays";
  h->SetButton(1, false);
  Update(160);
  EXPECT_EQ(mouse().mouserelease[1], 1);
  EXPECT_EQ(mouse().mousedown[1], 0);
  Update(190);
  EXPECT_EQ(mouse().mouserelease[1], 0);
}

// Fault: a press and release both between two updates were never seen (a tap-to-click, xdotool's
// click): now the press is a hit in one frame and the release one in the next, for every button,
// and a move right after the release waits for the frame after that.
TEST_F(Mouse, AClickBetweenTwoUpdatesIsAHitThenARelease) {
  for (int b = 1; b <= 3; ++b) {
    SetUp();
    h->SetMouse(40, 50);
    h->SetButton(b, true);
    h->SetButton(b, false);
    h->SetMouse(300, 10);
    Update(100);
    EXPECT_EQ(mouse().mousehit[b], 1) << "button " << b;
    EXPECT_EQ(mouse().mousedown[b], 1) << "button " << b;
    EXPECT_EQ(mouse().mousepresstime[b], 100) << "button " << b;
    Update(130);
    EXPECT_EQ(mouse().mousehit[b], 0) << "button " << b;
    EXPECT_EQ(mouse().mouserelease[b], 1) << "button " << b;
    EXPECT_EQ(mouse().mousex, 40) << "released where it went up, button " << b;
    Update(160);
    EXPECT_EQ(mouse().mouserelease[b], 0) << "button " << b;
    EXPECT_EQ(mouse().mousex, 300) << "button " << b;
  }
  // Two quick clicks, each between two frames, make a double click.
  SetUp();
  std::vector<int> doubles;
  for (int32_t t : {0, 30, 60, 90}) {
    if (t % 60 == 0) h->SetButton(1, true), h->SetButton(1, false);
    Update(t);
    doubles.push_back(mouse().mousedoubleclick[1]);
  }
  EXPECT_EQ(doubles, (std::vector<int>{0, 0, 1, 0}));
}

// Fault: losing and regaining the focus read as a release of the held button (a purchase in the
// game) and, the wheel position going to 0, as wheel movement (a zoom step).
TEST_F(Mouse, FocusLossAndReturnMoveNothing) {
  h->Wheel(4);
  h->SetButton(1, true);
  h->SetButton(2, true);
  Update(0);
  ASSERT_EQ(mouse().mousedown[1], 1);
  for (int32_t t : {30, 60}) {
    h->ChangeFocus();  // lost, then regained
    Update(t);
    EXPECT_EQ(mouse().mouserelease[1] + mouse().mouserelease[2], 0) << "at " << t;
    EXPECT_EQ(mouse().mousewheel, 0) << "at " << t;
    EXPECT_EQ(mouse().mousedown[1] + mouse().mousedown[2], 0) << "at " << t;
    EXPECT_EQ(mouse().mousez, 4) << "at " << t;
  }
}

TEST_F(Mouse, InRectIsHalfOpen) {
  h->SetMouse(10, 20);
  Update(0);
  // With the cursor at (10, 20), a rectangle from 0 with width 10 covers x 0 to 9 and misses it,
  // while width 11 reaches it; height 20 misses in the same way.
  struct Case {
    int32_t x, y, w, h, in;
    const char* note;
  } cases[] = {
      {10, 20, 1, 1, 1, "top-left corner"},
      {0, 0, 10, 30, 0, "right edge excluded"},
      {0, 0, 11, 20, 0, "bottom edge excluded"},
      {5, 15, 0, 100, 0, "empty width"},
      {0, 0, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1,
       "huge rectangle"},
  };
  for (const Case& c : cases) EXPECT_EQ(mouseinrect(c.x, c.y, c.w, c.h), c.in) << c.note;
}

}  // namespace
}  // namespace orbivane
