#include <gtest/gtest.h>

#include "backends/headless/headless.h"

namespace orbivane {
namespace {

class Graphics : public testing::Test {
 protected:
  void SetUp() override { h = &InstallHeadless(); }
  HeadlessBackend* h;
};

TEST_F(Graphics, FlipFollowsASixtyHertzScheduleOf16And17Ms) {
  ASSERT_TRUE(OpenGraphics(640, 480, 0, 60, 0));
  Flip(-1);  // starts the schedule
  int32_t start = h->clock;
  std::vector<int32_t> gaps;
  int32_t prev = start;
  for (int i = 0; i < 60; ++i) {
    Flip(-1);
    gaps.push_back(h->clock - prev);
    prev = h->clock;
  }
  EXPECT_EQ(h->clock - start, 1000) << "60 ticks a second";
  for (int32_t g : gaps) EXPECT_TRUE(g == 16 || g == 17) << g;
  EXPECT_EQ(h->frames, 61);
}

TEST_F(Graphics, FlipDoesNotWaitWhenLateAndRestartsFromNow) {
  OpenGraphics(640, 480, 0, 60, 0);
  Flip(-1);
  h->clock += 40;  // a slow frame
  Flip(-1);
  EXPECT_EQ(h->slept, 0);
  int32_t restart = h->clock;
  h->clock += 5;
  Flip(-1);
  EXPECT_EQ(h->clock - restart, 16) << "the next tick counts from the late flip";
}

// The frame loop: each frame is shown, then paced to 30 ms from its Cls, whatever came before the
// Cls in the same step (a galaxy generated between the prompt's last frame and the game's first).
TEST_F(Graphics, StepFramePacesEachFrameFromItsCls) {
  OpenGraphics(640, 480, 0, 60, 0);
  struct Row {
    int32_t before_cls, after_cls;  // virtual ms the step spends
    int32_t least, most;            // ms from the Cls to the end of the frame
  } rows[] = {
      {0, 0, 30, 34}, {0, 12, 30, 34}, {0, 29, 30, 46}, {0, 45, 45, 62}, {100, 0, 30, 34}, {500, 10, 30, 34},
  };
  for (const Row& row : rows) {
    int32_t cls = 0;
    const int shown = h->frames;
    EXPECT_TRUE(StepFrame([&] {
      h->clock += row.before_cls;
      Cls();
      cls = h->clock;
      h->clock += row.after_cls;
      return true;
    }));
    EXPECT_EQ(h->frames, shown + 1) << "shown once";
    const int32_t d = h->clock - cls;
    EXPECT_TRUE(d >= row.least && d <= row.most) << row.before_cls << " + " << row.after_cls << ": " << d;
  }
}

TEST_F(Graphics, AFrameThatEndsTheLoopIsNotShownAndRunFramesReturns) {
  OpenGraphics(640, 480, 0, 60, 0);
  const int32_t before = h->clock;
  EXPECT_FALSE(StepFrame([] { Cls(); DrawRect(0, 0, 1, 1); return false; }));
  EXPECT_EQ(h->frames, 0);
  EXPECT_EQ(h->clock, before) << "no wait for a frame that is not shown";

  int steps = 0;
  RunFrames([&] {
    Cls();
    return ++steps < 5;
  });
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(h->frames, 4);
  EXPECT_GE(h->clock - before, 4 * 30) << "paced like StepFrame";
}

TEST_F(Graphics, TheClockWrapsWithoutUndefinedBehaviour) {
  h->clock = INT32_MAX - 5;
  SleepMillis(10);
  EXPECT_EQ(ClockMillis(), INT32_MIN + 4);
  SleepMillis(-3);
  EXPECT_EQ(ClockMillis(), INT32_MIN + 4);
}

TEST_F(Graphics, DrawingCallsAreRecordedWithTheirState) {
  OpenGraphics(800, 600);
  Cls();
  SetColor(0, 10, 60);
  DrawRect(0, 0, 180, 92);
  SetColor(300, -4, 7);
  SetAlpha(0.5f);
  SetLineWidth(6);
  DrawLine(1, 2, 3, 4, 1);
  Flip(0);
  const DrawList& f = h->last_frame;
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].kind, DrawKind::Clear);
  EXPECT_EQ(f[1].kind, DrawKind::Rect);
  EXPECT_EQ(f[1].state.b, 60);
  EXPECT_EQ(f[1].w, 180);
  EXPECT_EQ(f[2].kind, DrawKind::Line);
  EXPECT_EQ(f[2].state.r, 255);
  EXPECT_EQ(f[2].state.g, 0);
  EXPECT_EQ(f[2].state.alpha, 0.5f);
  EXPECT_EQ(f[2].state.linewidth, 6);
  EXPECT_EQ(f[2].lastpixel, 1);
  EXPECT_TRUE(PendingDrawList().empty()) << "Flip starts a new list";
  SetAlpha(7);
  EXPECT_EQ(GetAlpha(), 1.0f);
}

TEST_F(Graphics, FocusChangeClearsKeysButtonsCharactersAndWheel) {
  h->SetKey(65, true);
  h->SetButton(1, true);
  h->Type(u"ab");
  h->Wheel(3);
  h->SetMouse(10, 20);
  EXPECT_EQ(KeyDown(65), 1);
  EXPECT_EQ(MouseZ(), 3);
  h->ChangeFocus();
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(MouseZ(), 0);
  EXPECT_EQ(MouseX(), 10) << "the cursor position stays";
}

TEST(InputState, GenericModifiersFollowTheirLeftAndRightKeys) {
  struct Case {
    int generic, left;
  } cases[] = {{16, 160}, {17, 162}, {18, 164}};
  for (const Case& c : cases) {
    InputState in;
    for (int side : {c.left, c.left + 1}) {
      in.keys[std::size_t(side)] = 1;
      in.MergeModifiers();
      EXPECT_EQ(in.keys[std::size_t(c.generic)], 1) << c.generic << " with " << side << " down";
      for (int other = 16; other <= 18; ++other) {
        if (other != c.generic) {
          EXPECT_EQ(in.keys[std::size_t(other)], 0) << other << " with " << side;
        }
      }
      in.keys[std::size_t(side)] = 0;
      in.MergeModifiers();
      EXPECT_EQ(in.keys[std::size_t(c.generic)], 0) << c.generic << " after " << side << " rose";
    }
  }
}

TEST_F(Graphics, CharacterQueueHolds256AndCloseReportsOnce) {
  for (int i = 0; i < 300; ++i) CurrentInput().Type(static_cast<char16_t>(u'a' + i % 26));
  int n = 0;
  while (GetChar()) ++n;
  EXPECT_EQ(n, 256);
  EXPECT_EQ(KeyDown(0), 0);
  EXPECT_EQ(KeyDown(256), 0);
  EXPECT_EQ(CloseRequested(), 0);
  h->RequestClose();
  EXPECT_EQ(CloseRequested(), 1);
  EXPECT_EQ(CloseRequested(), 0);
}

TEST_F(Graphics, WindowAndProcessThroughTheBackend) {
  SetWindowTitle(u"Orbivane");
  EXPECT_EQ(h->title, u"Orbivane");
  ASSERT_EQ(DesktopModes().size(), 1u);
  EXPECT_TRUE(OpenGraphics(1728, 952));
  EXPECT_EQ(GraphicsWidth(), 1728);
  EXPECT_EQ(GraphicsHeight(), 952);
  Notify(u"hello", 0);
  ASSERT_EQ(h->notes.size(), 1u);
  EXPECT_EQ(h->notes[0].first, u"Orbivane");
#if GTEST_HAS_DEATH_TEST
  EXPECT_EXIT(EndProgram(), ::testing::ExitedWithCode(0), "");
#endif
  h->can_open = false;
  EXPECT_FALSE(OpenGraphics(10, 10));
}

}  // namespace
}  // namespace orbivane
