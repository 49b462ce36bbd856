// mixer: the sounds playing at once, mixed into one stream of samples, for an audio backend that
// is handed buffers to fill (SDL's callback). Plain C++, no device: a backend wraps it, and tests
// mix with it directly. Not thread-safe: a backend calls it under its device's lock.
//
//   Mixer mixer;
//   mixer.Start(sound, 0.5f);           // plays from the next Mix on
//   mixer.SetVolume(0.8f);              // reached smoothly over one block
//   float out[512];
//   mixer.Mix(out, 512);                // from the audio callback
//
// The output never leaves -kMixCeiling..kMixCeiling: when the sounds playing add up to more, a
// limiter lowers the gain for as long as they do (at once, from the block where they would go over)
// and lets it back up over about 50 ms, so several sounds started in one frame never clip.
// Threads: none of its own: one thread at a time (an audio backend calls it under its device's
// lock).
#pragma once

#include <cstdint>
#include <vector>

#include "audio.h"

namespace orbivane {

constexpr float kMixCeiling = 1.0f;

class Mixer {
 public:
  // At most this many sounds play at once; one more replaces the one that has played longest.
  static constexpr int kMaxVoices = 16;
  // Volume and limiter gain change at most once a block of this many samples.
  static constexpr int kBlock = 256;

  // Starts a sound at gain (clamped to 0..1; NaN is 0) from the next sample mixed.
  void Start(const Ref<const Sound>& sound, float gain);
  // The volume of everything (clamped to 0..1), moved to in a straight line over the next block.
  void SetVolume(float volume);
  // Writes the next n samples of the mix to out (n >= 0).
  void Mix(float* out, int n);
  // Sounds still playing.
  int Playing() const { return static_cast<int>(voices_.size()); }
  // Samples mixed since the mixer was made.
  uint64_t Mixed() const { return mixed_; }
  // The limiter's gain now: 1 unless the sounds playing were too loud lately.
  float LimiterGain() const { return limit_; }

 private:
  struct Voice {
    Ref<const Sound> sound;
    float gain = 0;
    std::size_t at = 0;  // the next sample
  };
  void MixBlock(float* out, int n);

  std::vector<Voice> voices_;
  std::vector<float> sum_;
  float volume_ = 1, target_ = 1;
  float limit_ = 1;
  uint64_t mixed_ = 0;
};

}  // namespace orbivane
