// Records benchmarks: what recording a win costs the frame that sees the victory, what the seed
// prompt's lookup costs per change of the text, and opening the file at start-up. A real file in a
// temporary folder on disk (TMPDIR, /tmp by default), wall time (a write may wait for the disk).
//
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DORBIVANE_BENCH=ON
//   cmake --build build-bench --target records_bench && build-bench/bench/game/records_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "game/records.h"

namespace orbivane {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one benchmark's records file, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string templ = (fs::temp_directory_path() / "orbivane-records-bench-XXXXXX").string();
    path_ = mkdtemp(templ.data()) ? templ : "";
  }
  ~Folder() {
    if (!path_.empty()) fs::remove_all(path_);
  }
  fs::path file() const { return path_ / "records.sqlite"; }

 private:
  fs::path path_;
};

Win ExampleWin(int i) {
  return {"seed " + std::to_string(i % 1000), i, 60000 + i, NowUtcMillis(), "1.0.0"};
}

// Milliseconds of wall time of one call.
template <typename F>
double WallMs(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Percentiles(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["worst_ms"] = ms.back();
}

// One win recorded, as the frame that first sees the victory does it; the counters give the
// spread, including the writes that fold the write-ahead log back into the file.
void BM_RecordWin(benchmark::State& state) {
  Folder folder;
  auto records = RecordStore::Open(folder.file(), std::cerr);
  if (!records) return state.SkipWithError("records are off");
  std::vector<double> ms;
  int i = 0;
  for (auto _ : state) {
    ms.push_back(WallMs([&] { benchmark::DoNotOptimize(records->Record(ExampleWin(i++))); }));
  }
  if (records->pending() != 0) state.SkipWithError("wins left waiting");
  Percentiles(state, ms);
}
BENCHMARK(BM_RecordWin)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5000);

// The seed prompt's lookup for the text typed, in a file of 1000 seeds with 5 wins each.
void BM_BestForTypedSeed(benchmark::State& state) {
  Folder folder;
  auto records = RecordStore::Open(folder.file(), std::cerr);
  if (!records) return state.SkipWithError("records are off");
  for (int i = 0; i < 5000; ++i) records->Record(ExampleWin(i));
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(records->Best("seed " + std::to_string(i++ % 1200)));
}
BENCHMARK(BM_BestForTypedSeed)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opening a file of state.range(0) wins at start-up (the whole file is checked then).
void BM_OpenRecords(benchmark::State& state) {
  Folder folder;
  {
    auto records = RecordStore::Open(folder.file(), std::cerr);
    if (!records) return state.SkipWithError("records are off");
    for (int i = 0; i < state.range(0); ++i) records->Record(ExampleWin(i));
  }
  for (auto _ : state) benchmark::DoNotOptimize(RecordStore::Open(folder.file(), std::cerr));
}
BENCHMARK(BM_OpenRecords)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orbivane
