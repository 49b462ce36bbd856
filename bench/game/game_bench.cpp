// Game benchmarks: galaxy generation over many seeds (median and worst per galaxy) and one whole
// frame of the game on the headless backend.
//
//   cmake -S . -B build -DORBIVANE_BENCH=ON && cmake --build build --target game_bench
//   build/bench/game/game_bench                         # the SDL frame needs a display:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/game/game_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "game/program.h"
#include "backends/headless/headless.h"
#include "runtime/random.h"
#ifdef ORBIVANE_HAVE_WINDOW
#include "backends/sdl/sdl_backend.h"
#endif

namespace orbivane {
namespace {

// CPU time of this thread in milliseconds (the machine may be shared, so wall time would measure
// the neighbours too).
double ThreadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Each iteration generates the galaxies of seeds 1..1000; the counters give the median and the
// worst single galaxy in CPU milliseconds.
void BM_GenerateThousandSeeds(benchmark::State& state) {
  InstallHeadless();
  std::vector<double> ms(1000);
  for (auto _ : state) {
    for (int32_t seed = 1; seed <= 1000; ++seed) {
      const double t0 = ThreadCpuMs();
      SeedRandom(seed);
      map m;
      m.generate(36, 1200.0, 240.0, 2048);
      benchmark::DoNotOptimize(m.worlds.Count());
      ms[seed - 1] = ThreadCpuMs() - t0;
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_GenerateThousandSeeds)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame of a game in progress (rules, mouse, camera, drawing, display, flip) with the cursor
// over a world, on the headless backend (its virtual clock makes the pacing free).
void BM_HeadlessFrame(benchmark::State& state) {
  HeadlessBackend& h = InstallHeadless();
  std::string why;
  if (!StartUp(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  program().seedtext = u"benchmark";
  h.SetKey(13, true);  // Enter held: the seed prompt takes the pre-filled seed at once
  Ref<game> g = NewGame();
  h.SetKey(13, false);
  Ref<world> w = g->galaxy->worlds.First();
  h.SetMouse(static_cast<int>(g->view->originx() + w->x), static_cast<int>(g->view->originy() + w->y));
  for (auto _ : state) g->frame();
  state.counters["frames"] = static_cast<double>(h.frames);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

#ifdef ORBIVANE_HAVE_WINDOW
// The same frame in the real SDL/OpenGL window. The frame waits for the 60 Hz schedule and sleeps
// to 30 ms, so wall time is the frame budget itself; the CPU time is the frame's cost.
void BM_SdlFrame(benchmark::State& state) {
  std::string why;
  auto backend = MakeSdlBackend(&why);
  if (!backend) {
    state.SkipWithError(why.c_str());
    return;
  }
  SetBackend(std::move(backend));
  if (!StartUp(&why)) {
    SetBackend(nullptr);
    state.SkipWithError(why.c_str());
    return;
  }
  // The game as the game loop builds it, without the prompt (no keyboard to press Enter on).
  program().seedtext = u"benchmark";
  SeedRandom(seedfromtext(program().seedtext));
  auto galaxy = std::make_shared<map>();
  galaxy->generate(36, 1200.0, 240.0, 2048);
  game g(galaxy);
  for (auto _ : state) g.frame();
  SetBackend(nullptr);
}
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);
#endif

}  // namespace
}  // namespace orbivane
