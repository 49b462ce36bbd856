// Font sets against a one-page font: 1 MB of Latin text (words with Latin-1 accents) measured,
// wrapped and drawn with DejaVu Sans at 16 px (tests/data/fonts: its Latin-1 record alone, and the
// same record as a set with Latin Extended-A, General Punctuation, the euro sign and the face's
// kerning pairs); and loading a set of about 7 000 generated glyphs (28 pages).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

#include "font/font.h"
#include "platform/graphics.h"
#include "backends/headless/headless.h"
#include "tools/face.h"

namespace orbivane {
namespace {

// About n characters of words of Latin letters (one in eight accented) and spaces, a line end
// every 60 words.
String LatinWords(std::size_t n) {
  static const char16_t kAccented[] = u"éèàçüöñßøåÉÀÇ";
  String s;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int word = 1; s.size() < n; ++word) {
    for (uint32_t k = 0, len = 1 + next() % 10; k < len; ++k)
      s.push_back(next() % 8 == 0 ? kAccented[next() % 13] : char16_t((k == 0 && next() % 4 == 0 ? 'A' : 'a') + next() % 26));
    s.push_back(word % 60 == 0 ? u'\n' : u' ');
  }
  s.resize(n);
  return s;
}

const String& Megabyte() {
  static const String text = LatinWords(1 << 20);
  return text;
}

// DejaVu Sans at 16 px as a set (argument 1) or as its one-page record alone (argument 0).
Ref<Font> DejaVu(bool set) {
  static const Ref<Font> built = [] {
    std::ifstream in(ORBIVANE_FACES_DIR "/dejavu-sans-subset.ttf", std::ios::binary);
    const std::string face((std::istreambuf_iterator<char>(in)), {});
    FaceOptions o;
    o.size = 16;
    return FontFromFace(face, o);
  }();
  auto f = std::make_shared<Font>(*built);
  if (!set) f->set = nullptr;
  return f;
}

const char* Label(const benchmark::State& state) { return state.range(0) ? "set, kerned" : "one page"; }

// Size without a box: every line's width.
void BM_Measure1MB(benchmark::State& state) {
  Ref<Font> f = DejaVu(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(f->Size(Megabyte()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte().size()));
  state.SetLabel(Label(state));
}
BENCHMARK(BM_Measure1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Size wrapped at 600 pixels: the word wrap measures every character (and its kerning).
void BM_MeasureWrapped1MB(benchmark::State& state) {
  Ref<Font> f = DejaVu(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(f->Size(Megabyte(), Vector::Create(600, 0, 0)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte().size()));
  state.SetLabel(Label(state));
}
BENCHMARK(BM_MeasureWrapped1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Draw wrapped at 600 pixels onto the headless backend, 16 KB at a time (each piece's drawing is
// cleared after it, as a frame would be).
void BM_Draw1MB(benchmark::State& state) {
  InstallHeadless();
  Ref<Font> f = DejaVu(state.range(0) != 0);
  const std::u16string_view all = Megabyte();
  constexpr std::size_t kPiece = 16 * 1024;
  for (auto _ : state) {
    for (std::size_t at = 0; at < all.size(); at += kPiece) {
      benchmark::DoNotOptimize(f->Draw(String(all.substr(at, kPiece)), 0, 0, Font::LALIGN, Vector::Create(600, 0, 0)));
      Cls();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(all.size()));
  state.SetLabel(Label(state));
}
BENCHMARK(BM_Draw1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A record of 16 x 16 cells whose glyphs are generated strokes (one bit: white or clear).
Ref<Font> GeneratedPage(uint32_t seed) {
  Ref<Pixmap> sheet = CreatePixmap(16 * 16, 16 * 16, PixelFormat::RGBA8888);
  for (int cell = 0; cell < 256; ++cell) {
    uint32_t r = seed * 2654435761u + uint32_t(cell) * 40503u;
    const int ox = (cell % 16) * 16, oy = (cell / 16) * 16;
    for (int stroke = 0; stroke < 5; ++stroke) {
      r = r * 1664525u + 1013904223u;
      const bool across = r & 1;
      const int at = 2 + int(r >> 8) % 12, from = 1 + int(r >> 16) % 6, to = 9 + int(r >> 24) % 6;
      for (int k = from; k <= to; ++k) sheet->WritePixel(ox + (across ? k : at), oy + (across ? at : k), 0xFFFFFFFFu);
    }
  }
  auto f = std::make_shared<Font>();
  f->image = LoadAnimImage(sheet, 16, 16, 0, 256, 0);
  f->charw.assign(256, 16);
  f->charh = 16, f->maxw = 16;
  return f;
}

// About 7 000 glyphs: 28 pages of CJK blocks, 250 glyphs each, with an indexed sheet as the tool
// writes them.
const std::vector<uint8_t>& SevenThousand() {
  static const std::vector<uint8_t> bytes = [] {
    Ref<Font> f = GeneratedPage(0);
    f->set = std::make_shared<FontSet>();
    for (int32_t k = 0; k < 28; ++k) {
      FontPage p;
      p.block = 0x4E + k;
      p.glyphs = GeneratedPage(uint32_t(k + 1));
      for (int c = 0; c < 250; ++c) p.Cover(c);
      f->set->AddPage(p);
    }
    MemoryStream s;
    f->Write(s, Font::Sheet::Indexed);
    return s.Bytes();
  }();
  return bytes;
}

void BM_LoadSevenThousandGlyphs(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = SevenThousand();
  for (auto _ : state) {
    MemoryStream in(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(Font::Read(in));
  }
  state.counters["glyphs"] = 28 * 250 + 256;
  state.counters["file_kb"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_LoadSevenThousandGlyphs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbivane
