// orbivane-font build from a TrueType face at 16 px (tests/data/fonts/latin.ttf: a glyph of curves
// for each of the 190 printable Latin-1 codes): FreeType rendering the glyphs and the font made of
// them, then writing the font file, and loading that file again.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "font/font.h"
#include "tools/face.h"

namespace orbivane {
namespace {

const std::string& Face() {
  static const std::string bytes = [] {
    std::ifstream in(ORBIVANE_FACES_DIR "/latin.ttf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

FaceOptions At16(bool mono) {
  FaceOptions o;
  o.size = 16;
  o.mono = mono;
  return o;
}

// FontFromFace alone: open the face, render 190 glyphs, fit the cells, paint the sheet, cut the
// frames. Argument: 0 anti-aliased, 1 one bit per pixel.
void BM_BuildFromTrueType16(benchmark::State& state) {
  const FaceOptions o = At16(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(FontFromFace(Face(), o));
  state.SetItemsProcessed(int64_t(state.iterations()) * 190);  // glyphs
}
BENCHMARK(BM_BuildFromTrueType16)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The font file as the tool writes it. Argument: 0 truecolour sheet, 1 indexed.
Font::Sheet SheetOf(const benchmark::State& state) {
  return state.range(0) ? Font::Sheet::Indexed : Font::Sheet::Truecolour;
}

void BM_WriteBuiltFont(benchmark::State& state) {
  Ref<Font> f = FontFromFace(Face(), At16(false));
  std::size_t bytes = 0;
  for (auto _ : state) {
    MemoryStream out;
    f->Write(out, SheetOf(state));
    bytes = out.Bytes().size();
  }
  state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_WriteBuiltFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Loading the written file: what loadfont does with it.
void BM_LoadBuiltFont(benchmark::State& state) {
  MemoryStream file;
  FontFromFace(Face(), At16(false))->Write(file, SheetOf(state));
  for (auto _ : state) {
    file.Rewind();
    benchmark::DoNotOptimize(Font::Read(file));
  }
  state.counters["file_bytes"] = double(file.Bytes().size());
}
BENCHMARK(BM_LoadBuiltFont)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbivane
