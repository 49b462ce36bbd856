// Game benchmarks: galaxy generation over many seeds (median and worst per galaxy), generation of
// galaxies of 36 to 20 000 worlds (time and the most heap in use), and one whole frame of the game
// on the headless backend.
//
//   cmake -S . -B build -DORBIVANE_BENCH=ON && cmake --build build --target game_bench
//   build/bench/game/game_bench                         # the SDL frame needs a display:
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/game/game_bench
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <new>
#include <vector>

#include "game/program.h"
#include "backends/headless/headless.h"
#include "runtime/random.h"
#ifdef ORBIVANE_HAVE_WINDOW
#include "backends/sdl/sdl_backend.h"
#endif

// ---- heap in use ------------------------------------------------------------------------------
// Every allocation through operator new is counted with its usable size, so that a benchmark can
// read the most heap its code had in use at once.
namespace {
std::atomic<int64_t> g_heaplive{0}, g_heappeak{0};
void CountHeap(int64_t bytes) {
  const int64_t live = g_heaplive.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_heappeak.load(std::memory_order_relaxed);
  while (live > peak && !g_heappeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  CountHeap(static_cast<int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  CountHeap(-static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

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
// worst single galaxy in CPU milliseconds: median_ms and worst_ms as the last pass measured each
// galaxy, best_median_ms and best_worst_ms over each galaxy's fastest pass. A galaxy's work is the
// same every pass, so its fastest pass leaves out what a shared host adds now and then (another
// guest's load, an interrupt), which otherwise lands on whichever galaxy it meets.
void BM_GenerateThousandSeeds(benchmark::State& state) {
  InstallHeadless();
  std::vector<double> ms(1000), best(1000, std::numeric_limits<double>::infinity());
  for (auto _ : state) {
    for (int32_t seed = 1; seed <= 1000; ++seed) {
      const double t0 = ThreadCpuMs();
      SeedRandom(seed);
      map m;
      m.generate(36, 1200.0, 240.0, 2048);
      benchmark::DoNotOptimize(m.worlds.Count());
      ms[seed - 1] = ThreadCpuMs() - t0;
      best[seed - 1] = std::min(best[seed - 1], ms[seed - 1]);
    }
  }
  std::sort(ms.begin(), ms.end());
  std::sort(best.begin(), best.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["worst_ms"] = ms.back();
  state.counters["best_median_ms"] = best[best.size() / 2];
  state.counters["best_worst_ms"] = best.back();
}
BENCHMARK(BM_GenerateThousandSeeds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Galaxies of 36, 1 000 and 20 000 worlds at the game's density (the radius grows with the square
// root of the count; minimum distance 240) with 1 attempt (one position set and its linking
// passes) or the game's 2048: CPU time per call and the most heap in use at once during it. A
// galaxy of thousands of worlds is rarely accepted (three links each seldom join them all), so with
// 2048 attempts it would run all 2048 sets.
void BM_GenerateWorlds(benchmark::State& state) {
  HeadlessBackend& h = InstallHeadless();
  const auto count = static_cast<int32_t>(state.range(0));
  const auto attempts = static_cast<int32_t>(state.range(1));
  const double radius = 1200.0 * std::sqrt(count / 36.0);
  map().generate(36, 1200.0, 240.0, 1);  // what the first call sets up once (the message box)
  int64_t peak = 0;
  int32_t left = 0;
  for (auto _ : state) {
    h.notes.clear();  // the headless backend keeps every message a failed generation shows
    SeedRandom(1);
    const int64_t before = g_heaplive.load();
    g_heappeak.store(before);
    {
      map m;
      m.generate(count, radius, 240.0, attempts);
      left = m.worlds.Count();
    }
    peak = std::max(peak, g_heappeak.load() - before);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["worlds_left"] = left;
}
BENCHMARK(BM_GenerateWorlds)
    ->Args({36, 1})
    ->Args({36, 2048})
    ->Args({1000, 1})
    ->Args({1000, 2048})
    ->Args({20000, 1})
    ->Unit(benchmark::kMillisecond);

// One frame of a game in progress (rules, mouse, camera, drawing, display, flip) with the cursor
// over a world, on the headless backend (its virtual clock makes the pacing free).
void BM_HeadlessFrame(benchmark::State& state) {
  HeadlessBackend& h = InstallHeadless();
  std::string why;
  if (!StartUp(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Ref<game> g = StartGame(u"benchmark");
  Ref<world> w = g->galaxy->worlds.First();
  h.SetMouse(static_cast<int>(g->view->originx() + w->x), static_cast<int>(g->view->originy() + w->y));
  for (auto _ : state) StepFrame([&g] { g->frame(); return true; });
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
  // The game as the prompt would start it, without the prompt (no keyboard to press Enter on).
  Ref<game> g = StartGame(u"benchmark");
  for (auto _ : state) StepFrame([&g] { g->frame(); return true; });
  SetBackend(nullptr);
}
BENCHMARK(BM_SdlFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);
#endif

}  // namespace
}  // namespace orbivane
