// Replay benchmarks: re-simulating a replay as `orbivane --verify` and a shared board do (no window,
// no drawing), for a three-minute game of a scripted player and for a game played in the desktop
// window; and, to see where the time goes, the reader alone and the galaxy's generation alone.
// Counters: frames and bytes of the replay, and the game's length in seconds.
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBIVANE_BENCH=ON
//   cmake --build build-bench --target replay_bench
//   taskset -c 0 build-bench/bench/game/replay_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "autoplay.h"
#include "backends/headless/headless.h"
#include "font/font.h"
#include "game/program.h"
#include "game/replay.h"
#include "game/replay_check.h"

namespace {

using namespace orbivane;

// A replay and the length of its game.
struct Game {
  std::string bytes;
  int32_t ms = 0;
};

// The scripted player's game of atlas2 on a desktop's logical screen, resting between purchases so
// that it lasts about three minutes.
const Game& ThreeMinuteGame() {
  static const Game g = [] {
    HeadlessBackend& h = InstallHeadless();
    OpenGraphics(1728, 952);
    LoadGameFont();
    const Ref<game> played = testing::PlayedWin(h, u"atlas2", 40000, 280);
    Game out{played && played->won ? played->replay() : std::string(), played ? played->elapsed : 0};
    SetBackend(nullptr);
    return out;
  }();
  return g;
}

const Game& DesktopGame() {
  static const Game g = [] {
    std::ifstream in(ORBIVANE_REPLAYS_DIR "/atlas2-desktop.replay", std::ios::binary);
    Game out{std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), 0};
    out.ms = VerifyReplay(out.bytes).ms;
    return out;
  }();
  return g;
}

void Counters(benchmark::State& state, const Game& g, int64_t frames) {
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["bytes"] = static_cast<double>(g.bytes.size());
  state.counters["game_s"] = g.ms / 1000.0;
}

void Verify(benchmark::State& state, const Game& g) {
  if (g.bytes.empty()) return state.SkipWithError("no replay to check");
  int64_t frames = 0;
  for (auto _ : state) {
    const ReplayVerdict v = VerifyReplay(g.bytes);
    if (!v.won) return state.SkipWithError(v.reason.c_str());
    frames = v.frames;
    benchmark::DoNotOptimize(v.ms);
  }
  Counters(state, g, frames);
}

void BM_VerifyThreeMinuteGame(benchmark::State& state) { Verify(state, ThreeMinuteGame()); }
BENCHMARK(BM_VerifyThreeMinuteGame)->Unit(benchmark::kMillisecond);

void BM_VerifyDesktopGame(benchmark::State& state) { Verify(state, DesktopGame()); }
BENCHMARK(BM_VerifyDesktopGame)->Unit(benchmark::kMillisecond);

// The reader alone: every frame of the three-minute game decoded.
void BM_ReadThreeMinuteGame(benchmark::State& state) {
  const Game& g = ThreeMinuteGame();
  int64_t frames = 0;
  for (auto _ : state) {
    ReplayReader in;
    in.Open(g.bytes);
    ReplayFrame f;
    frames = 0;
    while (in.Next(f)) ++frames;
    benchmark::DoNotOptimize(f);
  }
  Counters(state, g, frames);
}
BENCHMARK(BM_ReadThreeMinuteGame)->Unit(benchmark::kMillisecond);

// The galaxy every check generates first.
void BM_GenerateTheReplaysGalaxy(benchmark::State& state) {
  ReplayReader in;
  in.Open(ThreeMinuteGame().bytes);
  for (auto _ : state) benchmark::DoNotOptimize(GenerateGalaxy(in.header().seedvalue));
}
BENCHMARK(BM_GenerateTheReplaysGalaxy)->Unit(benchmark::kMillisecond);

}  // namespace
