// Text rendered into pixmaps against SDL_ttf's TTF_RenderText_Blended (Debian's libsdl2-ttf-dev),
// in one run, on the same text and size: tests/data/fonts/latin.ttf at 16 px (ours built from it
// as orbivane-font build does, anti-aliased), 1 MB of prose.
//   Lines    every line of the prose into a new transparent RGBA pixmap of its size (ours: Draw),
//            against TTF_RenderText_Blended making a surface for it
//   Wrapped  paragraphs of about 700 characters wrapped at 560 px (ours: Draw with a box), against
//            TTF_RenderText_Blended_Wrapped
// Thread CPU time of each side over the whole text, alternating side by side pass by pass.
//
//   build-bench/bench/font/font_pixmap_text_bench        # ours_ms, sdl_ttf_ms, ratio (ours / theirs)
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "font/font.h"
#include "tools/face.h"

namespace orbivane {
namespace {

constexpr int kSize = 16, kWrapWidth = 560;

double ThreadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

const std::string& Face() {
  static const std::string bytes = [] {
    std::ifstream in(ORBIVANE_FACES_DIR "/latin.ttf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

// Prose of about bytes bytes, as lines of at most 72 characters; every ten lines a paragraph.
std::vector<std::string> ProseLines(std::size_t bytes) {
  static const char* words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,",
                                "again", "and", "again.", "Orbits", "vane", "slowly", "past", "worlds"};
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0, total = 0; total < bytes; ++i) {
    const std::string w = words[(i * 7 + i / 13) % 17];
    if (line.size() + w.size() + 1 > 72) {
      total += line.size() + 1;
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  return lines;
}

std::vector<std::string> Paragraphs(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); i += 10) {
    std::string p;
    for (std::size_t k = i; k < std::min(lines.size(), i + 10); ++k) p += (p.empty() ? "" : " ") + lines[k];
    out.push_back(p);
  }
  return out;
}

struct Sides {
  Ref<Font> ours;
  TTF_Font* theirs = nullptr;
  Sides() {
    FaceOptions o;
    o.size = kSize;
    ours = FontFromFace(Face(), o);
    TTF_Init();
    theirs = TTF_OpenFontRW(SDL_RWFromConstMem(Face().data(), int(Face().size())), 1, kSize);
  }
  ~Sides() {
    TTF_CloseFont(theirs);
    TTF_Quit();
  }
};

// One line (or, with a width, one wrapped paragraph) into a new pixmap, as orbivane-font render does.
void Ours(Font& f, const std::string& utf8, int width) {
  const String text = FromUtf8(utf8);
  const std::optional<Vector> box = width > 0 ? std::optional<Vector>(Vector::Create(width, 0, 0)) : std::nullopt;
  const Vector size = f.Size(text, box);
  Ref<Pixmap> p = CreatePixmap(width > 0 ? width : std::max(size.x, 1), std::max(size.y, 1), PixelFormat::RGBA8888);
  f.Draw(text, 0, 0, Font::LALIGN, box, 1, 1, p);
  benchmark::DoNotOptimize(p->Row(0));
}

void Theirs(TTF_Font* font, const std::string& utf8, int width) {
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = width > 0 ? TTF_RenderText_Blended_Wrapped(font, utf8.c_str(), white, Uint32(width))
                             : TTF_RenderText_Blended(font, utf8.c_str(), white);
  benchmark::DoNotOptimize(s);
  SDL_FreeSurface(s);
}

void Compare(benchmark::State& state, const std::vector<std::string>& texts, int width) {
  Sides sides;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double t0 = ThreadMillis();
    for (const std::string& t : texts) Ours(*sides.ours, t, width);
    const double t1 = ThreadMillis();
    for (const std::string& t : texts) Theirs(sides.theirs, t, width);
    const double t2 = ThreadMillis();
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["sdl_ttf_ms"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
}

void BM_PixmapTextLines(benchmark::State& state) { Compare(state, ProseLines(1 << 20), 0); }
BENCHMARK(BM_PixmapTextLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PixmapTextWrapped(benchmark::State& state) { Compare(state, Paragraphs(ProseLines(1 << 20)), kWrapWidth); }
BENCHMARK(BM_PixmapTextWrapped)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace orbivane
