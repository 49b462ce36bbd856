#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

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
  const DrawList& f = h->lastframe;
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

// The blend and the clip rectangle go with every command, as the rest of the state does; an empty
// clip stays empty, and a new backend starts masked and unclipped.
TEST_F(Graphics, BlendAndClipAreRecordedWithEveryCommand) {
  OpenGraphics(800, 600);
  EXPECT_EQ(GetDrawBlend(), DrawBlend::Masked);
  int x = 7, y = 7, w = 7, hh = 7;
  EXPECT_FALSE(GetClip(x, y, w, hh));
  EXPECT_EQ(x + y + w + hh, 28) << "no clip leaves the outputs alone";
  Cls();
  DrawRect(0, 0, 1, 1);
  SetDrawBlend(DrawBlend::Alpha);
  SetClip(-3, 4, 50, -6);
  DrawOval(1, 2, 3, 4);
  ClearClip();
  DrawLine(0, 0, 1, 1);
  Flip(0);
  const DrawList& f = h->lastframe;
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[1].state.blend, DrawBlend::Masked);
  EXPECT_FALSE(f[1].state.clipped);
  EXPECT_EQ(f[2].state.blend, DrawBlend::Alpha);
  EXPECT_TRUE(f[2].state.clipped);
  EXPECT_EQ((std::array<int32_t, 4>{f[2].state.clipx, f[2].state.clipy, f[2].state.clipw, f[2].state.cliph}),
            (std::array<int32_t, 4>{-3, 4, 50, 0}))
      << "a negative height is an empty clip";
  EXPECT_FALSE(f[3].state.clipped);
  EXPECT_EQ(f[3].state.blend, DrawBlend::Alpha) << "the blend lasts until changed";
  SetClip(1, 2, 3, 4);
  ASSERT_TRUE(GetClip(x, y, w, hh));
  EXPECT_EQ((std::array<int, 4>{x, y, w, hh}), (std::array<int, 4>{1, 2, 3, 4}));
  InstallHeadless();
  EXPECT_EQ(GetDrawBlend(), DrawBlend::Masked);
  EXPECT_FALSE(GetClip(x, y, w, hh));
}

// A frame of text is thousands of commands of one image: the list holds the image once, keeps it
// alive after the caller has let go of it, and a copy of the list (the headless backend's last
// frame) keeps it too.
TEST_F(Graphics, TheDrawingListKeepsEachImageOnceWhateverItsCommands) {
  OpenGraphics(800, 600);
  Ref<Image> sheet = LoadAnimImage(CreatePixmap(16, 8, PixelFormat::RGBA8888), 8, 8, 0, 2, 0);
  Ref<Image> other = LoadAnimImage(CreatePixmap(4, 4, PixelFormat::RGBA8888), 4, 4, 0, 1, 0);
  const Image* drawn = sheet.get();
  Cls();
  for (int i = 0; i < 1000; ++i) DrawImage(sheet, float(i), 0, i % 2);
  DrawImage(other, 0, 0);
  DrawImage(sheet, 5, 5, 1);
  EXPECT_EQ(sheet.use_count(), 2) << "the caller's reference and the list's one";
  sheet.reset();
  ASSERT_EQ(PendingDrawList().size(), 1003u);
  EXPECT_EQ(PendingDrawList()[1002].image, drawn);
  EXPECT_EQ(PendingDrawList()[1002].image->frames.size(), 2u) << "alive while the list is";
  Flip(0);
  ASSERT_EQ(h->lastframe.size(), 1003u);
  EXPECT_EQ(h->lastframe[999].frame, 0);
  EXPECT_EQ(h->lastframe[1002].image->Width(), 8) << "the copy keeps the image";
  std::weak_ptr<Image> gone = other;
  other.reset();
  EXPECT_FALSE(gone.expired()) << "held by the backend's copy of the frame";
  Cls();
  Flip(0);
  EXPECT_TRUE(gone.expired()) << "let go with the last list naming it";
}

TEST_F(Graphics, FocusChangeClearsKeysButtonsAndCharactersButNotTheWheel) {
  h->SetKey(65, true);
  h->SetButton(1, true);
  h->Type(u"ab");
  h->Wheel(3);
  h->SetMouse(10, 20);
  SampleInput();
  EXPECT_EQ(KeyDown(65), 1);
  EXPECT_EQ(MouseZ(), 3);
  h->ChangeFocus();
  SampleInput();
  EXPECT_EQ(KeyDown(65), 0);
  EXPECT_EQ(MouseDown(1), 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(MouseZ(), 3) << "the wheel did not turn";
  EXPECT_EQ(MouseX(), 10) << "the cursor position stays";
}

TEST_F(Graphics, CharacterQueueHolds256AndCloseReportsOnce) {
  for (int i = 0; i < 300; ++i) h->Type(String(1, static_cast<char16_t>(u'a' + i % 26)));
  SampleInput();
  int n = 0;
  while (GetChar()) ++n;
  EXPECT_EQ(n, 256);
  EXPECT_EQ(KeyDown(0), 0);
  EXPECT_EQ(KeyDown(256), 0);
  EXPECT_EQ(CloseRequested(), 0);
  h->RequestClose();
  SampleInput();
  EXPECT_EQ(CloseRequested(), 1);
  EXPECT_EQ(CloseRequested(), 0);
  h->RequestClose();
  SampleInput();
  SampleInput();
  EXPECT_EQ(CloseRequested(), 1) << "kept until it is read";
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
  h->canopen = false;
  EXPECT_FALSE(OpenGraphics(10, 10));
}

// ---- the drawing scale ----------------------------------------------------------------------------

// ORBIVANE_SCALE set for one test, and put back as it was.
class ScaleEnvironment {
 public:
  explicit ScaleEnvironment(const char* value) {
    if (const char* old = std::getenv("ORBIVANE_SCALE")) old_ = old;
    if (value) {
      setenv("ORBIVANE_SCALE", value, 1);
    } else {
      unsetenv("ORBIVANE_SCALE");
    }
  }
  ~ScaleEnvironment() {
    if (old_.empty()) {
      unsetenv("ORBIVANE_SCALE");
    } else {
      setenv("ORBIVANE_SCALE", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

// Which scale wins: SetGraphicsScale, then ORBIVANE_SCALE (when it is a scale), then the desktop's.
TEST_F(Graphics, ScaleComesFromTheCallThenTheEnvironmentThenTheDesktop) {
  struct Row {
    int set;          // SetGraphicsScale before opening; 0: none
    const char* env;  // ORBIVANE_SCALE; nullptr: unset
    int desktop;      // what the backend says
    int scale;
  } rows[] = {
      {0, nullptr, 1, 1}, {0, nullptr, 2, 2}, {0, nullptr, 9, 4}, {0, nullptr, 0, 1}, {0, "3", 2, 3},
      {0, " 2 ", 1, 2},   {0, "0", 2, 2},     {0, "5", 2, 2},     {0, "2x", 1, 1},   {0, "", 2, 2},
      {0, "-1", 3, 3},    {1, "3", 2, 1},     {4, nullptr, 1, 4}, {7, nullptr, 1, 4},
  };
  for (const Row& row : rows) {
    ScaleEnvironment env(row.env);
    h = &InstallHeadless();
    h->displayscale = row.desktop;
    if (row.set) SetGraphicsScale(row.set);
    const std::string what = "set " + std::to_string(row.set) + ", ORBIVANE_SCALE " +
                             (row.env ? row.env : "unset") + ", desktop " + std::to_string(row.desktop);
    ASSERT_TRUE(OpenGraphics(100, 60)) << what;
    EXPECT_EQ(GraphicsScale(), row.scale) << what;
    // The window is the logical screen that many times larger; the program still sees 100 x 60.
    EXPECT_EQ(h->windoww, 100 * row.scale) << what;
    EXPECT_EQ(h->windowh, 60 * row.scale) << what;
    EXPECT_EQ(GraphicsWidth(), 100) << what;
    EXPECT_EQ(GraphicsHeight(), 60) << what;
  }
}

TEST(ScaleForDpi, RoundsDpiOver96WithinOneToFour) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::pair<double, int> rows[] = {{96, 1}, {100, 1}, {143.9, 1}, {144, 2}, {192, 2}, {240, 3},
                                         {288, 3}, {384, 4}, {960, 4}, {inf, 4}, {47, 1}, {0, 1},
                                         {-192, 1}, {nan, 1}};
  for (auto [dpi, scale] : rows) EXPECT_EQ(ScaleForDpi(dpi), scale) << dpi;
}

// Drawing stays logical (the recorded frame is what scale 1 records), the frame is shown at the
// scale, and the mouse, in window pixels, is divided back, rounding down also left of the window.
TEST_F(Graphics, FramesStayLogicalAndTheMouseIsMappedBack) {
  for (int scale : {1, 2, 3}) {
    h = &InstallHeadless();
    SetGraphicsScale(scale);
    ASSERT_TRUE(OpenGraphics(200, 100));
    Cls();
    DrawRect(10, 20, 30, 40);
    Flip(0);
    ASSERT_EQ(h->lastframe.size(), 2u);
    EXPECT_EQ(h->lastframe[1].x, 10);
    EXPECT_EQ(h->lastframe[1].w, 30);
    EXPECT_EQ(h->lastscale, scale);
    const std::pair<int, int> window_to_logical[] = {
        {0, 0}, {scale - 1, 0}, {scale, 1}, {7 * scale + scale - 1, 7}, {-1, -1}, {-scale, -1}, {-scale - 1, -2}};
    for (auto [real, logical] : window_to_logical) {
      h->SetMouse(real, real);
      SampleInput();
      EXPECT_EQ(MouseX(), logical) << "scale " << scale << ", window pixel " << real;
      EXPECT_EQ(MouseY(), logical) << "scale " << scale << ", window pixel " << real;
    }
  }
}

// A scale changed on an open window keeps the window; the logical screen is what fits in it. So
// does a window that a backend reports changed. Each change moves the screen generation on.
TEST_F(Graphics, AScaleChangedOnAnOpenWindowKeepsTheWindow) {
  SetGraphicsScale(1);
  ASSERT_TRUE(OpenGraphics(1001, 600));
  uint32_t generation = ScreenGeneration();
  SetGraphicsScale(2);
  EXPECT_NE(ScreenGeneration(), generation);
  EXPECT_EQ(h->windoww, 1001);
  EXPECT_EQ(GraphicsWidth(), 500);
  EXPECT_EQ(GraphicsHeight(), 300);
  generation = ScreenGeneration();
  WindowChanged(900, 1600);
  EXPECT_NE(ScreenGeneration(), generation);
  EXPECT_EQ(GraphicsWidth(), 450);
  EXPECT_EQ(GraphicsHeight(), 800);
  SetGraphicsScale(0);  // back to the desktop's, which is 1 here
  EXPECT_EQ(GraphicsScale(), 1);
  EXPECT_EQ(GraphicsWidth(), 900);
}

// The desktop's scale is asked again after a backend reported a change of its window (the page
// moved to another screen), but never overrides a scale that was set.
TEST_F(Graphics, AChangedWindowAsksTheDesktopAgain) {
  ScaleEnvironment env(nullptr);
  ASSERT_TRUE(OpenGraphics(400, 300));
  EXPECT_EQ(GraphicsScale(), 1);
  h->displayscale = 3;
  EXPECT_EQ(GraphicsScale(), 1) << "asked once, not every time";
  WindowChanged(1200, 900);
  EXPECT_EQ(GraphicsScale(), 3);
  EXPECT_EQ(GraphicsWidth(), 400);
  SetGraphicsScale(2);
  WindowChanged(1200, 900);
  EXPECT_EQ(GraphicsScale(), 2);
}

TEST_F(Graphics, AWindowTooLargeAtTheScaleIsRefused) {
  SetGraphicsScale(4);
  EXPECT_FALSE(OpenGraphics(std::numeric_limits<int>::max() / 4 + 1, 10));
  EXPECT_EQ(h->windoww, 0) << "the backend was never asked";
  EXPECT_TRUE(OpenGraphics(1000, 10));
}

}  // namespace
}  // namespace orbivane
