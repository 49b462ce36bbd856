// The sounds playing at once, summed a block at a time, with the volume and a limiter on top.
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace orbivane {

namespace {

// Gains and volumes come from callers: clamped, and NaN taken as silence.
float Unit(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

// The limiter's gain climbs back from 0 to 1 in this many samples at most.
constexpr float kReleaseSamples = 0.05f * kAudioRate;

}  // namespace

void Mixer::Start(const Ref<const Sound>& sound, float gain) {
  if (!sound || sound->samples.empty()) return;
  if (voices_.size() >= static_cast<std::size_t>(kMaxVoices)) voices_.erase(voices_.begin());
  voices_.push_back({sound, Unit(gain), 0});
}

void Mixer::SetVolume(float volume) { target_ = Unit(volume); }

void Mixer::Mix(float* out, int n) {
  for (int done = 0; done < n;) {
    const int block = std::min(kBlock, n - done);
    MixBlock(out + done, block);
    done += block;
  }
}

void Mixer::MixBlock(float* out, int n) {
  sum_.assign(static_cast<std::size_t>(n), 0.0f);
  for (Voice& v : voices_) {
    const std::size_t end = std::min(v.sound->samples.size(), static_cast<std::size_t>(kMaxSoundSamples));
    const std::size_t count = std::min(end - v.at, static_cast<std::size_t>(n));
    const float* s = v.sound->samples.data() + v.at;
    for (std::size_t i = 0; i < count; ++i) sum_[i] += v.gain * s[i];
    v.at += count;
  }
  std::erase_if(voices_, [](const Voice& v) {
    return v.at >= std::min(v.sound->samples.size(), static_cast<std::size_t>(kMaxSoundSamples));
  });
  // The volume in a straight line from where it was to where it is asked to be.
  float peak = 0;
  for (int i = 0; i < n; ++i) {
    sum_[i] *= volume_ + (target_ - volume_) * static_cast<float>(i + 1) / static_cast<float>(n);
    peak = std::max(peak, std::fabs(sum_[i]));
  }
  volume_ = target_;
  // NOTE: the gain only ever falls at a block's start and rises across a block to at most what
  // that block allows, so no sample of it goes over the ceiling.
  const float allowed = peak > kMixCeiling ? kMixCeiling / peak : 1.0f;
  const float from = limit_;
  limit_ = allowed < limit_ ? allowed : std::min(allowed, limit_ + static_cast<float>(n) / kReleaseSamples);
  const float start = allowed < from ? limit_ : from;
  for (int i = 0; i < n; ++i) {
    const float g = start + (limit_ - start) * static_cast<float>(i + 1) / static_cast<float>(n);
    out[i] = std::clamp(sum_[i] * g, -kMixCeiling, kMixCeiling);
  }
  mixed_ += static_cast<uint64_t>(n);
}

}  // namespace orbivane
