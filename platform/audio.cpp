// The audio service: the installed backend, whether its device opened, and the volume.
#include "platform/audio.h"

#include <algorithm>

namespace orbivane {

namespace {

// No backend installed: no device.
class NoAudio : public AudioBackend {
 public:
  bool Open(std::string* why) override {
    if (why) *why = "no audio backend";
    return false;
  }
  void Play(const Ref<const Sound>&, float) override {}
  void SetVolume(float) override {}
};

// Everything the service keeps between calls, in one place.
struct AudioModule {
  std::unique_ptr<AudioBackend> backend = std::make_unique<NoAudio>();
  bool tried = false;   // Open was asked of this backend
  bool open = false;    // and it answered yes
  std::string why;      // or why not
  float volume = 1.0f;
};

// NOTE: never destroyed, as the window layer's state: a device closed at exit by a destructor
// may be torn down after the sound system it talks to.
AudioModule& am() {
  static AudioModule& m = *new AudioModule;
  return m;
}

float Unit(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

constexpr int kMaxBuzzes = 16;
constexpr int kMaxBuzzMillis = 10000;

}  // namespace

AudioBackend& SetAudioBackend(std::unique_ptr<AudioBackend> backend) {
  AudioModule& m = am();
  m.backend.reset();  // the old device closes before the new one may open
  m.backend = backend ? std::move(backend) : std::make_unique<NoAudio>();
  m.tried = m.open = false;
  m.why.clear();
  m.backend->SetVolume(m.volume);
  return *m.backend;
}

AudioBackend& CurrentAudioBackend() { return *am().backend; }

bool OpenAudio(std::string* why) {
  AudioModule& m = am();
  if (!m.tried) {
    m.tried = true;
    m.open = m.backend->Open(&m.why);
    if (m.open) m.why.clear();
    else if (m.why.empty()) m.why = "no audio device";
  }
  if (why) *why = m.why;
  return m.open;
}

bool AudioIsOpen() { return am().open; }

void PlaySound(const Ref<const Sound>& sound, float gain) {
  if (am().open && sound && !sound->samples.empty()) am().backend->Play(sound, Unit(gain));
}

void SetAudioVolume(float volume) {
  am().volume = Unit(volume);
  am().backend->SetVolume(am().volume);
}

float AudioVolume() { return am().volume; }

void Vibrate(const std::vector<int>& pattern) {
  if (pattern.empty() || pattern.size() > static_cast<std::size_t>(kMaxBuzzes)) return;
  for (int ms : pattern)
    if (ms < 1 || ms > kMaxBuzzMillis) return;
  am().backend->Vibrate(pattern);
}

}  // namespace orbivane
