// Real replays for the board's tests: games won by the scripted player (tests/game/autoplay.h) on
// the headless backend, recorded by the game itself as a player's would be; and variants of one:
// the pointer a few pixels off in a frame where no button is held, so another game with the same
// win and the same verified time.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/app.h"
#include "game/gamescreen.h"
#include "game/replay.h"
#include "tests/game/autoplay.h"
#include "tests/game/game_fixture.h"

namespace orbivane::testing {

struct RecordedWin {
  std::string bytes;    // the replay file
  int32_t elapsed = 0;  // the time the game's clock stopped at
};

// Fresh headless state for a game: a desktop's logical screen, the tests' font, a reset program
// (which drops any board: open one after this).
inline HeadlessBackend& FreshGameState() {
  HeadlessBackend& h = InstallHeadless();
  EXPECT_TRUE(OpenGraphics(1728, 952, 0, 60, 0));
  ResetMouse();
  ResetModifiers();
  ResetProgram();
  ResetFontModule();
  setfont(TestFont());
  return h;
}

// Plays seed to its win as the program plays it (laid out on its screen) under the scripted
// player; frames go through app, whose game is the one won.
inline RecordedWin PlayWin(HeadlessBackend& h, App& app) {
  EXPECT_TRUE(StepFrame([&app] { return app.Step(); }));
  const Ref<game> g = app.current();
  if (!g) {
    ADD_FAILURE() << "no game up";
    return {};
  }
  Autoplay bot(h, *g);
  EXPECT_TRUE(bot.PlayToWin(20000, [&app] { return app.Step(); }));
  return {g->replay(), g->elapsed};
}

inline RecordedWin RecordWin(const String& seed) {
  HeadlessBackend& h = FreshGameState();
  App app(PlayScreen(seed));
  return PlayWin(h, app);
}

// n variants of a won replay, each another game (the pointer moved in one idle frame) with the same
// verified time.
inline std::vector<std::string> Variants(const std::string& bytes, int n) {
  std::optional<Replay> r = ReadReplay(bytes, nullptr);
  if (!r) {
    ADD_FAILURE() << "the replay does not read";
    return {};
  }
  std::vector<std::size_t> idle;  // frames with no button held, pressed or let go, buying nothing
  for (std::size_t i = 1; i + 1 < r->frames.size(); ++i) {
    const ReplayFrame& f = r->frames[i];
    if (!f.held && !f.hit && !f.released && f.bought < 0 && !f.layout && f.mousex > 8) idle.push_back(i);
  }
  std::vector<std::string> out;
  for (int v = 0; v < n && !idle.empty(); ++v) {
    Replay changed = *r;
    changed.frames[idle[static_cast<std::size_t>(v) % idle.size()]].mousex -= 1 + v / static_cast<int>(idle.size());
    out.push_back(WriteReplay(changed));
  }
  EXPECT_EQ(out.size(), static_cast<std::size_t>(n)) << "idle frames to vary";
  return out;
}

}  // namespace orbivane::testing
