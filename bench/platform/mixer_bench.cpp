// The audio thread's cost of the mix: one device buffer (512 samples, about 11 ms of sound) with
// 1, 4 and 16 sounds playing, through the Mixer (volume ramp and limiter included), beside SDL's
// own SDL_MixAudioFormat adding the same sounds into a float buffer (clamping, no limiter).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/mixer.h"

namespace {

using namespace orbivane;

constexpr int kBuffer = 512;

Ref<const Sound> Tone(int i) {
  auto s = std::make_shared<Sound>();
  s->samples.resize(kAudioRate);  // a second: every voice plays through the run
  for (std::size_t t = 0; t < s->samples.size(); ++t)
    s->samples[t] = 0.2f * static_cast<float>(std::sin(0.03 * static_cast<double>(t) * (i + 1)));
  return s;
}

void BM_Mixer(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<Ref<const Sound>> sounds;
  for (int i = 0; i < voices; ++i) sounds.push_back(Tone(i));
  std::vector<float> out(kBuffer);
  Mixer m;
  int done = kAudioRate;
  for (auto _ : state) {
    if (done + kBuffer > kAudioRate) {  // start them again before they end
      state.PauseTiming();
      m = Mixer();
      for (const auto& s : sounds) m.Start(s, 1.0f);
      done = 0;
      state.ResumeTiming();
    }
    m.Mix(out.data(), kBuffer);
    done += kBuffer;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBuffer);
}
BENCHMARK(BM_Mixer)->Arg(1)->Arg(4)->Arg(16);

void BM_SdlMixAudioFormat(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  std::vector<Ref<const Sound>> sounds;
  for (int i = 0; i < voices; ++i) sounds.push_back(Tone(i));
  std::vector<float> out(kBuffer);
  std::size_t at = 0;
  for (auto _ : state) {
    if (at + kBuffer > static_cast<std::size_t>(kAudioRate)) at = 0;
    SDL_memset(out.data(), 0, kBuffer * sizeof(float));
    for (const auto& s : sounds)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(s->samples.data() + at),
                         AUDIO_F32SYS, kBuffer * sizeof(float), SDL_MIX_MAXVOLUME);
    at += kBuffer;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBuffer);
}
BENCHMARK(BM_SdlMixAudioFormat)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
