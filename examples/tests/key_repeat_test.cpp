// key-repeat on the headless backend, a frame at a time on its virtual clock (30 ms a frame): a tap
// moves the marker one cell, a held key repeats after a pause and then ever faster, Shift+arrow
// jumps four cells without repeating, both keys of a binding work and the marker stays on the grid,
// drawn where it is.
#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless.h"
#include "font/font.h"
#include "input/modifiers.h"
#include "key_repeat_app.h"
#include "platform/graphics.h"

using namespace orbivane;

namespace {

constexpr int kLeft = 37, kRight = 39, kShift = 160;

class KeyRepeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModifiers();
    h = &InstallHeadless();
    RegisterEmbeddedFont();
    loadfont(u"incbin::vemofont.ift");
    ASSERT_TRUE(OpenGraphics(KeyRepeat::kWidth, KeyRepeat::kHeight));
  }
  void TearDown() override { SetBackend(nullptr); }

  // Runs n frames; returns the clock at each frame in which the marker moved.
  std::vector<int> Frames(int n) {
    std::vector<int> moved;
    for (int i = 0; i < n; ++i) {
      const int before = app.moves(), at = h->clock;
      EXPECT_TRUE(StepFrame([this] { return app.Frame(); }));
      if (app.moves() != before) moved.push_back(at);
    }
    return moved;
  }

  HeadlessBackend* h = nullptr;
  KeyRepeat app;
};

TEST_F(KeyRepeatTest, ATapMovesOneCell) {
  h->SetKey(kRight, true);
  Frames(1);
  h->SetKey(kRight, false);
  Frames(20);
  EXPECT_EQ(app.moves(), 1);
  EXPECT_EQ(app.column(), KeyRepeat::kColumns / 2 + 1);
}

TEST_F(KeyRepeatTest, AHeldKeyRepeatsAfterAPauseThenFaster) {
  h->SetKey(kLeft, true);
  const std::vector<int> moved = Frames(100);  // 3 s
  ASSERT_GE(moved.size(), 20u);
  EXPECT_GE(moved[1] - moved[0], 180) << "the first repeat waits";
  // The repeats keep the clock's pace, each at the first frame it is due: a gap may be a frame
  // longer than the one before it, never more, and they shrink.
  for (std::size_t i = 2; i < moved.size(); ++i)
    EXPECT_LE(moved[i] - moved[i - 1], moved[i - 1] - moved[i - 2] + 30) << "repeat " << i;
  EXPECT_LT(moved[5] - moved[4], moved[2] - moved[1]) << "ever faster";
  EXPECT_LE(moved.back() - moved[moved.size() - 2], 30) << "at the end a move every frame";
  EXPECT_EQ(app.column(), 0) << "the marker stops at the grid's edge";
}

TEST_F(KeyRepeatTest, ShiftArrowJumpsFourCellsWithoutRepeating) {
  h->SetKey(kShift, true);
  h->SetKey(kLeft, true);
  Frames(60);
  EXPECT_EQ(app.moves(), 1) << "one jump, and the plain arrow does not count with Shift";
  EXPECT_EQ(app.column(), KeyRepeat::kColumns / 2 - 4);
}

TEST_F(KeyRepeatTest, BothKeysOfABindingMoveTheMarkerDrawnWhereItIs) {
  for (int key : {int('W'), 38}) {  // W, then the up arrow
    h->SetKey(key, true);
    Frames(1);
    h->SetKey(key, false);
    Frames(2);
  }
  EXPECT_EQ(app.row(), KeyRepeat::kRows / 2 - 2);
  int markers = 0;
  for (const DrawCommand& c : h->lastframe)
    if (c.kind == DrawKind::Rect && c.state.r == 255 && c.state.g == 200) {
      ++markers;
      EXPECT_EQ(c.x, app.column() * KeyRepeat::kCell + 4);
      EXPECT_EQ(c.y, KeyRepeat::kTop + app.row() * KeyRepeat::kCell + 4);
    }
  EXPECT_EQ(markers, 1);
}

}  // namespace
