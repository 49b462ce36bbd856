// One frame of a text field (update, then draw) on the headless backend with the embedded font:
// the seed prompt's one-line field, and a multi-line field holding 100 000 characters of wrapped
// text while typing in its middle (every frame changes the text, so every frame wraps again the
// lines the change touched). The field at editor scale, against Dear ImGui: editor_bench.cpp.
#include <benchmark/benchmark.h>

#include "font/font.h"
#include "input/modifiers.h"
#include "input/mouse.h"
#include "backends/headless/headless.h"
#include "widgets/textfield.h"

namespace orbivane {
namespace {

constexpr int kBackspace = 8;

struct Scene {
  HeadlessBackend* h;
  Ref<textfield> tf;
  int64_t frame = 0;

  Scene() {
    h = &InstallHeadless();
    OpenGraphics(1728, 952, 0, 60, 0);
    ResetModifiers();
    ResetMouse();
    ResetTextFieldModule();
    ResetFontModule();
    RegisterEmbeddedFont();
    loadfont(u"incbin::vemofont.ift");
  }

  // Even frames type a letter, odd frames press Backspace: the text changes every frame and its
  // length stays put.
  void Frame() {
    const bool type = frame % 2 == 0;
    h->SetKey(kBackspace, !type);
    if (type) h->Type(u"q");
    SampleInput();  // the frame's input, as the platform takes it before a frame step
    Cls();
    tf->update();
    SetColor(255, 255, 255);
    tf->draw();
    h->clock += 16;
    ++frame;
  }
};

void BM_SeedPromptFrame(benchmark::State& state) {
  Scene s;
  s.tf = textfield::Create(GraphicsWidth() / 2 - 60, GraphicsHeight() / 2 + 10, 120, 40, nullptr);
  s.tf->allowmouse = 0;
  s.tf->linelimit = 1;
  s.tf->text = u"galaxy";
  s.tf->pos = static_cast<int32_t>(s.tf->text.size());
  for (auto _ : state) s.Frame();
  benchmark::DoNotOptimize(s.tf->text);
}
BENCHMARK(BM_SeedPromptFrame)->Unit(benchmark::kMicrosecond);

void BM_LargeFieldTypingFrame(benchmark::State& state) {
  Scene s;
  s.tf = textfield::Create(20, 20, 1600, 900, nullptr);
  const char16_t* words[] = {u"the ", u"quick ", u"brown ", u"fox ", u"jumps ", u"over ",
                             u"a ", u"lazy ", u"dog, ", u"again ", u"and ", u"again. "};
  String text;
  for (int i = 0; text.size() < 100000; ++i) text += words[(i * 7) % 12];
  text.resize(100000);
  s.tf->text = text;
  s.tf->pos = 50000;
  for (auto _ : state) s.Frame();
  state.counters["lines"] = s.tf->lines->Count();
  benchmark::DoNotOptimize(s.tf->text);
}
BENCHMARK(BM_LargeFieldTypingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orbivane
