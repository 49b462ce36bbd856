// Compositing throughput: the default mode over a 1920 x 1080 pixmap (whole-pixmap path, the
// per-pixel blendargb loop and blendpixel) against pixman's OVER operator on the same pixels,
// blendadd against pixman's ADD, and
// every catalogue mode in million pixels per second, with and without the vector kernels; after
// the usual report, a table of the modes, slowest first.
//
//   build-bench/bench/colour/bench_colour --benchmark_filter=BM_Mode/     # every mode
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "colour/blend.h"
#include "image/pixmap.h"

namespace orbivane {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kModeSide = 256;  // the per-mode area: 65536 pixels a pass

// Deterministic pixels with every alpha from 1 to 255, so the mode always runs and no pixel is
// trivially opaque or empty.
void Fill(const Ref<Pixmap>& p, uint32_t seed) {
  uint32_t x = seed;
  for (int y = 0; y < p->Height(); ++y) {
    uint8_t* row = p->Row(y);
    for (int i = 0; i < p->Width() * 4; i += 4) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      uint32_t v = (x >> 24) == 0 ? x | 0x01000000u : x;
      std::memcpy(row + i, &v, 4);
    }
  }
}

struct Scene {
  Ref<Pixmap> src = CreatePixmap(kWidth, kHeight, PixelFormat::BGRA8888);
  Ref<Pixmap> dst = CreatePixmap(kWidth, kHeight, PixelFormat::BGRA8888);
  Scene() {
    Fill(src, 1);
    Fill(dst, 2);
  }
};

// pixman's view of a BGRA pixmap (a8r8g8b8 is B, G, R, A in memory on little-endian machines).
pixman_image_t* PixmanView(const Ref<Pixmap>& p) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, p->Width(), p->Height(),
                                  reinterpret_cast<uint32_t*>(p->Row(0)), p->Pitch());
}

void SetPixels(benchmark::State& state, double pixels) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
  state.counters["Mpix"] = benchmark::Counter(state.iterations() * pixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_NormalPixmap(benchmark::State& state) {
  ResetBlendModule();
  Scene scene;
  for (auto _ : state) {
    blendpixmap(scene.dst, 0, 0, scene.src, 255);
    benchmark::ClobberMemory();
  }
  SetPixels(state, double{kWidth} * kHeight);
}
BENCHMARK(BM_NormalPixmap)->Unit(benchmark::kMillisecond);

void BM_PixmanOver(benchmark::State& state) {
  Scene scene;
  pixman_image_t* s = PixmanView(scene.src);
  pixman_image_t* d = PixmanView(scene.dst);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetPixels(state, double{kWidth} * kHeight);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);

// CPU time of this thread, so that other work on a shared machine does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Both in one run, alternating pass by pass (thread CPU time); "ratio" is our throughput over
// pixman's.
void BM_NormalAgainstPixman(benchmark::State& state) {
  ResetBlendModule();
  Scene ours, theirs;
  pixman_image_t* s = PixmanView(theirs.src);
  pixman_image_t* d = PixmanView(theirs.dst);
  double oursSeconds = 0, theirSeconds = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    blendpixmap(ours.dst, 0, 0, ours.src, 255);
    benchmark::ClobberMemory();
    double t1 = ThreadSeconds();
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
    double t2 = ThreadSeconds();
    oursSeconds += t1 - t0;
    theirSeconds += t2 - t1;
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  const double pixels = double{kWidth} * kHeight * state.iterations();
  state.counters["ours_Mpix/s"] = pixels / oursSeconds / 1e6;
  state.counters["pixman_Mpix/s"] = pixels / theirSeconds / 1e6;
  state.counters["ratio"] = theirSeconds / oursSeconds;
}
BENCHMARK(BM_NormalAgainstPixman)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// blendadd against pixman's ADD on the same pixels, in one run as above. Their operators differ
// (pixman adds premultiplied colours and alphas and saturates; ours mixes min(255, s + d) over the
// destination by the source's alpha, unpremultiplied), but each is its library's adding mode.
void BM_AddAgainstPixman(benchmark::State& state) {
  ResetBlendModule();
  setblendmode(blendadd, 15);
  Scene ours, theirs;
  pixman_image_t* s = PixmanView(theirs.src);
  pixman_image_t* d = PixmanView(theirs.dst);
  double oursSeconds = 0, theirSeconds = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    blendpixmap(ours.dst, 0, 0, ours.src, 255);
    benchmark::ClobberMemory();
    double t1 = ThreadSeconds();
    pixman_image_composite32(PIXMAN_OP_ADD, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
    double t2 = ThreadSeconds();
    oursSeconds += t1 - t0;
    theirSeconds += t2 - t1;
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  ResetBlendModule();
  const double pixels = double{kWidth} * kHeight * state.iterations();
  state.counters["ours_Mpix/s"] = pixels / oursSeconds / 1e6;
  state.counters["pixman_Mpix/s"] = pixels / theirSeconds / 1e6;
  state.counters["ratio"] = theirSeconds / oursSeconds;
}
BENCHMARK(BM_AddAgainstPixman)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The plain per-pixel interface: blendargb on every pixel of the rows, no batching.
void BM_NormalBlendargb(benchmark::State& state) {
  ResetBlendModule();
  Scene scene;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* s = scene.src->Row(y);
      uint8_t* d = scene.dst->Row(y);
      for (int x = 0; x < kWidth * 4; x += 4) {
        uint32_t sp, dp;
        std::memcpy(&sp, s + x, 4);
        std::memcpy(&dp, d + x, 4);
        dp = blendargb(sp, dp, 255, -1);
        std::memcpy(d + x, &dp, 4);
      }
    }
    benchmark::ClobberMemory();
  }
  SetPixels(state, double{kWidth} * kHeight);
}
BENCHMARK(BM_NormalBlendargb)->Unit(benchmark::kMillisecond);

// blendpixel on every pixel: one ReadPixel and one WritePixel each.
void BM_NormalBlendpixel(benchmark::State& state) {
  ResetBlendModule();
  Scene scene;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) blendpixel(scene.dst, x, y, scene.src->ReadPixel(x, y), 255);
    }
    benchmark::ClobberMemory();
  }
  SetPixels(state, double{kWidth} * kHeight);
}
BENCHMARK(BM_NormalBlendpixel)->Unit(benchmark::kMillisecond);

// Every catalogue mode installed with all flags, composited over a 256 x 256 area; the second
// argument 0 keeps to the one-pixel-at-a-time kernels.
void BM_Mode(benchmark::State& state) {
  const BlendModeEntry& entry = blendmodes()[static_cast<std::size_t>(state.range(0))];
  const bool simd = state.range(1) != 0;
  state.SetLabel(std::string(entry.name) + (simd ? "" : " (scalar)"));
  auto src = CreatePixmap(kModeSide, kModeSide, PixelFormat::BGRA8888);
  auto dst = CreatePixmap(kModeSide, kModeSide, PixelFormat::BGRA8888);
  Fill(src, 3);
  Fill(dst, 4);
  setblendmode(entry.mode, 15);
  blendmodule().simd = simd;
  blendpixmap(dst, 0, 0, src, 255);  // builds the mode's tables before the timing starts
  for (auto _ : state) {
    blendpixmap(dst, 0, 0, src, 255);
    benchmark::ClobberMemory();
  }
  ResetBlendModule();
  SetPixels(state, double{kModeSide} * kModeSide);
}
BENCHMARK(BM_Mode)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(kBlendModeCount) - 1, 1), {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.1);

// The console report, then one line per mode run, slowest first.
class ModeTable : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      auto mpix = r.counters.find("Mpix");
      if (r.run_name.function_name == "BM_Mode" && r.run_type == Run::RT_Iteration && mpix != r.counters.end() &&
          !r.error_occurred) {
        modes_.push_back({r.report_label, mpix->second.value});
      }
    }
  }
  void Finalize() override {
    std::sort(modes_.begin(), modes_.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (!modes_.empty()) std::printf("\nBlend modes through blendpixmap, slowest first (million pixels per CPU second):\n");
    for (const auto& [name, mpix] : modes_) std::printf("  %-32s %9.1f\n", name.c_str(), mpix);
    ConsoleReporter::Finalize();
  }

 private:
  std::vector<std::pair<std::string, double>> modes_;
};

}  // namespace
}  // namespace orbivane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  orbivane::ModeTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
