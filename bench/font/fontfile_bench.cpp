// Loading the embedded font, rendering a 10 KB text into a pixmap, and exporting the font.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "colour/blend.h"
#include "font/font.h"

namespace orbivane {
namespace {

// About n characters of words (1 to 10 letters) separated by spaces.
String Words(std::size_t n) {
  String s;
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  while (s.size() < n) {
    for (uint32_t k = 0, len = 1 + next() % 10; k < len; ++k) s.push_back(char16_t('a' + next() % 26));
    s.push_back(u' ');
  }
  s.resize(n);
  return s;
}

Ref<Font> Embedded() {
  RegisterEmbeddedFont();
  Ref<Stream> s = ReadStream(u"incbin::vemofont.ift");
  return Font::Read(*s);
}

// loadfont from the embedded block: open, decode both PNGs, cut the 256 glyph frames.
void BM_LoadEmbeddedFont(benchmark::State& state) {
  RegisterEmbeddedFont();
  for (auto _ : state) benchmark::DoNotOptimize(loadfont(u"incbin::vemofont.ift"));
}
BENCHMARK(BM_LoadEmbeddedFont)->Unit(benchmark::kMicrosecond);

// 10 KB of words wrapped to 800 pixels and drawn into a fresh transparent pixmap.
void BM_RenderTextToPixmap(benchmark::State& state) {
  ResetBlendModule();
  Ref<Font> f = Embedded();
  const String text = Words(10 * 1024);
  const Vector box = Vector::Create(800, 0, 0);
  Vector size = f->Draw(text, 0, 0, Font::LALIGN, box, 0, 1);
  for (auto _ : state) {
    Ref<Pixmap> p = CreatePixmap(800, size.y, PixelFormat::RGBA8888);
    f->Draw(text, 0, 0, Font::LALIGN, box, 1, 1, p);
    benchmark::DoNotOptimize(p->Row(0));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["pixels"] = benchmark::Counter(double(size.y) * 800 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTextToPixmap)->Unit(benchmark::kMillisecond);

// Font::Export of the embedded font over the files of the last export (in the temporary folder):
// the sheet and the metrics each written beside the old file, synced to the disk and renamed over.
void BM_ExportEmbeddedFont(benchmark::State& state) {
  Ref<Font> f = Embedded();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("orbivane-export-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const String path = FromUtf8((dir / "vemofont.ift").string());
  for (auto _ : state)
    if (f->Export(path) != 0) return state.SkipWithError("the export failed");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportEmbeddedFont)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orbivane
