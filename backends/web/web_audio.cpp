// Web Audio: the graph, made on the page's first gesture, and the sounds copied to it by number.
#include "backends/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace orbivane {

namespace {

// Sets up globalThis.orbivaneAudio and waits for the first gesture to make the context: the
// volume, then a limiter (a compressor with a hard knee), then the speakers. 0 without Web Audio.
EM_JS(int, orbivane_audio_open, (double volume), {
  var Context = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!Context) return 0;
  var a = globalThis.orbivaneAudio = { context: null, started: 0, volume: volume, sounds: [], master: null };
  // NOTE: these are the events a browser counts as the player's activation (a touchstart is not).
  var kinds = ["keydown", "mousedown", "pointerdown", "pointerup", "touchend", "click"];
  function wake() {
    try {
      if (!a.context) {
        a.context = new Context();
        a.master = a.context.createGain();
        a.master.gain.value = a.volume;
        var limiter = a.context.createDynamicsCompressor();
        limiter.threshold.value = -1;
        limiter.knee.value = 0;
        limiter.ratio.value = 20;
        limiter.attack.value = 0.001;
        limiter.release.value = 0.05;
        a.master.connect(limiter);
        limiter.connect(a.context.destination);
      }
      if (a.context.state === "suspended") a.context.resume();
    } catch (e) {
      console.error("orbivane: no sound: " + e);
    }
    if (a.context && a.context.state !== "suspended")
      kinds.forEach(function (k) { removeEventListener(k, wake, true); });
  }
  kinds.forEach(function (k) { addEventListener(k, wake, true); });
  return 1;
});

// Copies n samples to the page; the sound's number.
EM_JS(int, orbivane_audio_sound, (const float* samples, int n, int rate), {
  var a = globalThis.orbivaneAudio;
  a.sounds.push({ samples: HEAPF32.slice(samples >> 2, (samples >> 2) + n), rate: rate, buffer: null });
  return a.sounds.length - 1;
});

EM_JS(void, orbivane_audio_play, (int id, double gain), {
  var a = globalThis.orbivaneAudio;
  var s = a.sounds[id];
  if (!a.context || a.context.state !== "running" || !s) return;
  if (!s.buffer) {
    s.buffer = a.context.createBuffer(1, s.samples.length, s.rate);
    s.buffer.copyToChannel(s.samples, 0);
  }
  var source = a.context.createBufferSource();
  source.buffer = s.buffer;
  var g = a.context.createGain();
  g.gain.value = gain;
  source.connect(g);
  g.connect(a.master);
  source.start();
  a.started++;
});

EM_JS(void, orbivane_audio_volume, (double volume), {
  var a = globalThis.orbivaneAudio;
  if (!a) return;
  a.volume = volume;
  // NOTE: a short glide, not a jump, so that muting mid-sound does not click.
  if (a.master) a.master.gain.setTargetAtTime(volume, a.context.currentTime, 0.01);
});

EM_JS(void, orbivane_vibrate, (const int* pattern, int n), {
  if (!navigator.vibrate) return;
  try {
    navigator.vibrate(Array.from(HEAP32.subarray(pattern >> 2, (pattern >> 2) + n)));
  } catch (e) {
  }
});

class WebAudio : public AudioBackend {
 public:
  bool Open(std::string* why) override {
    open_ = orbivane_audio_open(volume_) != 0;
    if (!open_ && why) *why = "this browser has no Web Audio";
    return open_;
  }

  void Play(const Ref<const Sound>& sound, float gain) override {
    if (!open_) return;
    auto [it, added] = ids_.try_emplace(sound.get(), 0);
    if (added) {
      const std::size_t n = std::min(sound->samples.size(), static_cast<std::size_t>(kMaxSoundSamples));
      it->second = orbivane_audio_sound(sound->samples.data(), static_cast<int>(n), kAudioRate);
      kept_.push_back(sound);  // NOTE: the number stays its sound's only while the sound lives
    }
    orbivane_audio_play(it->second, gain);
  }

  void SetVolume(float volume) override {
    volume_ = volume;
    if (open_) orbivane_audio_volume(volume);
  }

  void Vibrate(const std::vector<int>& pattern) override {
    orbivane_vibrate(pattern.data(), static_cast<int>(pattern.size()));
  }

 private:
  bool open_ = false;
  float volume_ = 1;
  std::unordered_map<const Sound*, int> ids_;
  std::vector<Ref<const Sound>> kept_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeWebAudio() { return std::make_unique<WebAudio>(); }

}  // namespace orbivane
