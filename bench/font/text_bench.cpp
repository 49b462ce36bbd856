// Throughput of word wrapping and of the single-pass layout (characters per second over a text of
// words), and the cost of laying out and drawing a 10-line block.
#include <benchmark/benchmark.h>

#include "font/font.h"
#include "font/wrap.h"
#include "backends/headless/headless.h"

namespace orbivane {
namespace {

// About n characters of words (1 to 10 letters) separated by spaces, a line end every 60 words.
String Words(std::size_t n) {
  String s;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int word = 1; s.size() < n; ++word) {
    for (uint32_t k = 0, len = 1 + next() % 10; k < len; ++k) s.push_back(char16_t('a' + next() % 26));
    s.push_back(word % 60 == 0 ? u'\n' : u' ');
  }
  s.resize(n);
  return s;
}

// A font with widths 5 to 9 and spacing 1, like the game's.
Ref<Font> BenchFont() {
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(CreatePixmap(16 * 12, 16 * 18, PixelFormat::RGBA8888), 12, 18, 0, 256, 0);
  for (int c = 0; c < 256; ++c) f->charw[c] = 5 + c % 5;
  f->charh = 18, f->maxw = 12, f->hspacing = 1, f->vspacing = -1;
  return f;
}

const String& Text() {
  static const String text = Words(100 * 1024);
  return text;
}

void BM_WrapTextTable(benchmark::State& state) {
  Ref<Font> f = BenchFont();
  std::array<int32_t, 256> widths;
  for (int c = 0; c < 256; ++c) widths[c] = f->charw[c] + f->hspacing;
  for (auto _ : state) benchmark::DoNotOptimize(wraptext(Text(), 400, widths, 12, 1, u""));
  state.SetItemsProcessed(state.iterations() * int64_t(Text().size()));
}
BENCHMARK(BM_WrapTextTable);

void BM_WrapTextFontCharWidth(benchmark::State& state) {
  setfont(BenchFont());
  for (auto _ : state) benchmark::DoNotOptimize(wraptext(Text(), 400, fontcharwidth, 12, 1, u""));
  state.SetItemsProcessed(state.iterations() * int64_t(Text().size()));
  ResetFontModule();
}
BENCHMARK(BM_WrapTextFontCharWidth);

void BM_DrawOldMeasure(benchmark::State& state) {
  Ref<Font> f = BenchFont();
  for (auto _ : state)
    benchmark::DoNotOptimize(f->DrawOld(Text(), 0, 0, Font::LALIGN, Vector{400, 0, 0}, 0));
  state.SetItemsProcessed(state.iterations() * int64_t(Text().size()));
}
BENCHMARK(BM_DrawOldMeasure);

// Ten wrapped lines of about 60 characters, laid out and drawn (recorded by the headless backend).
void BM_Draw10Lines(benchmark::State& state) {
  InstallHeadless();
  Ref<Font> f = BenchFont();
  const String block = Text().substr(0, 600);
  int calls = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f->Draw(block, 0, 0, Font::LALIGN, Vector{440, 0, 0}));
    if (++calls % 64 == 0) Cls();
  }
}
BENCHMARK(BM_Draw10Lines);

}  // namespace
}  // namespace orbivane
