// stopwatch on the headless backend: the pattern for testing a frame loop of your own.
//  1. InstallHeadless() puts a backend without a window in place: a virtual clock that only the
//     frame pacing moves (30 ms a frame here), scripted keys and mouse, each frame's drawing kept as
//     a list of commands.
//  2. StepFrame(step) runs one frame of the program's own step. Between frames the test presses and
//     lets go of keys and reads the program's state or what the frame drew (lastframe).
//  3. Or RunFrames(step) runs the step to the end, as the program does, with onframe scripting
//     what happens after each frame, the close of the window included.
//  4. SetBackend(nullptr) puts the backend away.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "backends/headless/headless.h"
#include "input/modifiers.h"
#include "platform/graphics.h"
#include "stopwatch_app.h"

using namespace orbivane;

namespace {

constexpr int kSpace = 32;

// The texts a frame drew, one per row of glyphs, left to right, and the scale each was drawn at: a
// glyph is frame c of the font's glyph image for the character c (the stopwatch draws no other
// images).
std::map<std::string, float> Texts(const DrawList& frame) {
  std::map<float, std::pair<std::string, float>> rows;
  for (const DrawCommand& c : frame)
    if (c.kind == DrawKind::Image) {
      rows[c.y].first += char(c.frame);
      rows[c.y].second = c.state.scalex;
    }
  std::map<std::string, float> out;
  for (const auto& [y, row] : rows) out[row.first] = row.second;
  return out;
}

class StopwatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModifiers();
    h = &InstallHeadless();
    ASSERT_TRUE(OpenGraphics(Stopwatch::kWidth, Stopwatch::kHeight));
    app = std::make_unique<Stopwatch>();
  }
  void TearDown() override { SetBackend(nullptr); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(StepFrame([this] { return app->Frame(); }));
  }
  // Holds the key for one frame, then lets go.
  void Press(int key) {
    h->SetKey(key, true);
    Frames(1);
    h->SetKey(key, false);
  }
  std::map<std::string, float> Drawn() const { return Texts(h->lastframe); }

  HeadlessBackend* h = nullptr;
  std::unique_ptr<Stopwatch> app;
};

TEST_F(StopwatchTest, TimesOnTheVirtualClockAndDrawsTheTimeScaledUp) {
  Frames(5);
  EXPECT_EQ(Drawn().count("0.00"), 1u);
  Press(kSpace);  // started in this frame
  Frames(49);     // 49 frames of 30 ms later
  EXPECT_TRUE(app->running());
  EXPECT_EQ(app->elapsed(), 1470);
  EXPECT_EQ(Drawn()["1.47"], float(Stopwatch::kDigitScale));
  Press(kSpace);  // stopped, 50 frames after it started
  Frames(30);
  EXPECT_FALSE(app->running());
  EXPECT_EQ(app->elapsed(), 1500);
  EXPECT_EQ(Drawn().count("1.50"), 1u);
}

TEST_F(StopwatchTest, LapsWhileRunningResetOnlyWhenStopped) {
  Press(kSpace);
  Frames(9);
  Press('L');  // 300 ms in
  Frames(4);
  Press('R');  // running: no reset
  EXPECT_EQ(app->laps(), std::vector<int32_t>{300});
  EXPECT_EQ(Drawn().count("lap 1: 0.30 s"), 1u);
  Press(kSpace);
  Press('R');
  EXPECT_EQ(app->elapsed(), 0);
  EXPECT_TRUE(app->laps().empty());
  EXPECT_EQ(Drawn().count("0.00"), 1u);
  EXPECT_EQ(Drawn().count("lap 1: 0.30 s"), 0u);
}

TEST_F(StopwatchTest, RunFramesRunsItUntilTheWindowCloses) {
  h->onframe = [](HeadlessBackend& b) {   // after frame b.frames has been shown
    if (b.frames == 1) b.SetKey(kSpace, true);
    if (b.frames == 2) b.SetKey(kSpace, false);
    if (b.frames == 36) b.RequestClose();
  };
  RunFrames([this] { return app->Frame(); });
  EXPECT_EQ(h->frames, 36) << "the frame that saw the close is not shown";
  EXPECT_EQ(app->elapsed(), 35 * 30) << "started in frame 2, read in frame 37";
}

}  // namespace
