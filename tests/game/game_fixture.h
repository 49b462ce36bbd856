// Shared set-up for the game tests: a fresh headless backend with an 800 x 600 window, a small
// synthetic default font whose glyph frames spell the text back, and hand-built galaxies.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "font/font.h"
#include "game/camera.h"
#include "game/galaxy.h"
#include "game/app.h"
#include "game/program.h"
#include "game/seedprompt.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "backends/headless/headless.h"
#include "runtime/random.h"

namespace orbivane::testing {

// Every glyph advances 6 pixels, so one drawtext call is a run of images 6 pixels apart.
constexpr int kGlyphAdvance = 6;

inline Ref<Font> TestFont() {
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(CreatePixmap(16 * 4, 16 * 4, PixelFormat::RGBA8888), 4, 4, 0, 256, 0);
  f->charw.assign(256, kGlyphAdvance);
  f->charh = 8;
  f->maxw = 4;
  return f;
}

// One drawtext call as the drawing list shows it.
struct TextRun {
  String text;
  float x = 0, y = 0;
  int r = 0, g = 0, b = 0;
};

inline std::vector<TextRun> TextRuns(const DrawList& list) {
  std::vector<TextRun> runs;
  const DrawCommand* prev = nullptr;
  for (const DrawCommand& c : list) {
    if (c.kind != DrawKind::Image) {
      prev = nullptr;
      continue;
    }
    bool same = prev && c.y == prev->y && c.x == prev->x + kGlyphAdvance &&
                c.state.r == prev->state.r && c.state.g == prev->state.g &&
                c.state.b == prev->state.b;
    if (!same) runs.push_back({u"", c.x, c.y, c.state.r, c.state.g, c.state.b});
    runs.back().text += static_cast<char16_t>(c.frame);
    prev = &c;
  }
  return runs;
}

inline std::vector<DrawCommand> OfKind(const DrawList& list, DrawKind kind) {
  std::vector<DrawCommand> out;
  for (const DrawCommand& c : list)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// ---- hand-built galaxies ----
inline Ref<world> AddWorld(map& m, double x, double y, int32_t color, int32_t basecost = 30) {
  auto w = std::make_shared<world>();
  w->x = x;
  w->y = y;
  w->color = color;
  w->basecost = basecost;
  m.worlds.AddLast(w);
  return w;
}

// Links a and b through their first empty slots.
inline void Link(const Ref<world>& a, const Ref<world>& b) {
  for (auto& s : a->connected)
    if (!s) { s = b; break; }
  for (auto& s : b->connected)
    if (!s) { s = a; break; }
}

// A prism: triangles 0-1-2 (100 units from the centre) and 3-4-5 (200 units) with links i to
// i + 3, worlds coloured R G B R G B, in list order 0..5.
inline std::vector<Ref<world>> Prism(map& m) {
  std::vector<Ref<world>> w;
  const double pos[6][2] = {{0, -100}, {-87, 50}, {87, 50}, {0, -200}, {-173, 100}, {173, 100}};
  for (int i = 0; i < 6; ++i) w.push_back(AddWorld(m, pos[i][0], pos[i][1], i % 3));
  Link(w[0], w[1]), Link(w[1], w[2]), Link(w[2], w[0]);
  Link(w[3], w[4]), Link(w[4], w[5]), Link(w[5], w[3]);
  for (int i = 0; i < 3; ++i) Link(w[i], w[i + 3]);
  return w;
}

// A game on a prism whose player owns every world but world 5, which joins by itself at the first
// tick, so the second frame sees the victory; `late` ms pass on the clock before the first frame.
inline Ref<game> NearlyWonGame(HeadlessBackend& h, int32_t late = 0) {
  auto galaxy = std::make_shared<map>();
  std::vector<Ref<world>> w = Prism(*galaxy);
  auto g = std::make_shared<game>(galaxy);
  for (int i = 0; i < 5; ++i) w[i]->owner = g->you;
  h.clock += late;
  return g;
}

// One frame of a game as the platform runs it: the frame, then Flip and the pacing.
inline void Frame(game& g) {
  StepFrame([&g] {
    g.frame();
    return true;
  });
}

// Frames until the game is won, then `after` frames more; false when it is never won.
inline bool PlayToVictory(game& g, int after = 20) {
  for (int i = 0; i < 100 && !g.won; ++i) Frame(g);
  for (int i = 0; i < after; ++i) Frame(g);
  return g.won;
}

// A seed prompt pre-filled with text, run frame by frame until Enter confirms it (the confirming
// frame is not shown); its text then. Fails the test after `limit` frames.
inline String AskSeed(const String& prefill, int limit = 10000) {
  seedprompt prompt(prefill);
  bool confirmed = false;
  for (int i = 0; i < limit && !confirmed; ++i) {
    StepFrame([&] {
      prompt.RunFrame();
      confirmed = prompt.confirmed();
      return !confirmed;
    });
  }
  EXPECT_TRUE(confirmed) << "the prompt was still up after " << limit << " frames";
  return prompt.text();
}

// The whole program (the prompt, then games) run until its window is closed; false when it was
// still running after `limit` frames.
inline bool RunApp(int limit = 100000) {
  App app;
  int steps = 0;
  RunFrames([&] { return ++steps <= limit && app.Step(); });
  return steps <= limit;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h = &InstallHeadless();
    ASSERT_TRUE(OpenGraphics(800, 600, 0, 60, 0));
    ResetMouse();
    ResetModifiers();
    ResetProgram();
    ResetFontModule();
    setfont(TestFont());
  }
  void TearDown() override { ResetFontModule(); }

  // Samples the scripted input, as the platform does before a frame; the mouse state follows.
  void Sample() { SampleInput(); }

  HeadlessBackend* h = nullptr;
};

}  // namespace orbivane::testing
