// The game's sounds: a few notes each, with a quick attack and a decay, summed and scaled.
#include "game/sounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

namespace orbivane {

namespace {

struct Note {
  double hz;      // the pitch
  double at;      // its start, in seconds from the sound's start
  double length;  // seconds
  double bright;  // the weight of the second and third harmonics: 0 pure, 1 buzzy
};

constexpr double kAttack = 0.004;  // seconds to full level
constexpr double kFade = 0.006;    // the last seconds of a note fade to silence

// One note's sample at t seconds into it.
double NoteAt(const Note& n, double t) {
  if (t < 0 || t >= n.length) return 0;
  const double w = 2 * std::numbers::pi * n.hz * t;
  const double wave = std::sin(w) + n.bright * (0.5 * std::sin(2 * w) + 0.3 * std::sin(3 * w));
  const double envelope = std::min(1.0, t / kAttack) * std::exp(-4.0 * t / n.length) *
                          std::min(1.0, (n.length - t) / kFade);
  return wave * envelope;
}

// The notes summed over `seconds`, scaled so that the loudest sample is `peak`.
Ref<const Sound> Render(std::initializer_list<Note> notes, double seconds, float peak) {
  auto sound = std::make_shared<Sound>();
  const auto n = static_cast<std::size_t>(seconds * kAudioRate);
  sound->samples.resize(n);
  double loudest = 0;
  std::vector<double> mix(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kAudioRate;
    for (const Note& note : notes) mix[i] += NoteAt(note, t - note.at);
    loudest = std::max(loudest, std::fabs(mix[i]));
  }
  for (std::size_t i = 0; i < n; ++i) sound->samples[i] = static_cast<float>(mix[i] * peak / loudest);
  return sound;
}

}  // namespace

const Ref<const Sound>& BoughtSound() {
  static const Ref<const Sound> s = Render({{659.3, 0, 0.07, 0.3}, {987.8, 0.06, 0.11, 0.3}}, 0.17, kSoundPeak);
  return s;
}

const Ref<const Sound>& RefusedSound() {
  static const Ref<const Sound> s =
      Render({{220.0, 0, 0.08, 0.9}, {174.6, 0.07, 0.11, 0.9}}, 0.18, kSoundPeak * 0.8f);
  return s;
}

const Ref<const Sound>& JoinedSound() {
  static const Ref<const Sound> s = Render({{1174.7, 0, 0.26, 0.1}}, 0.26, kSoundPeak * 0.7f);
  return s;
}

const Ref<const Sound>& WonSound() {
  static const Ref<const Sound> s = Render(
      {{523.3, 0, 0.12, 0.2}, {659.3, 0.1, 0.12, 0.2}, {784.0, 0.2, 0.12, 0.2}, {1046.5, 0.3, 0.45, 0.2}}, 0.75,
      kSoundPeak);
  return s;
}

}  // namespace orbivane
