// sdl_audio: sound on the desktop through SDL2's own audio: a mono float device at kAudioRate with
// buffers of 512 samples (about 11 ms), filled by the Mixer (platform/mixer.h) on SDL's audio
// thread. A sound started between two buffers begins with the next one. It needs no window: it
// runs beside any window backend, the headless one included. SDL picks the device as it always
// does (SDL_AUDIODRIVER chooses the driver; "disk" writes the samples to SDL_DISKAUDIOFILE).
//
//   SetAudioBackend(MakeSdlAudio());
//   std::string why;
//   if (!OpenAudio(&why)) ...            // no device: why says what SDL said
//   ...
//   SetAudioBackend(nullptr);            // closes the device; before SetBackend(nullptr)
// Threads: as platform/audio.h: called from one thread; the mixing runs on SDL's audio thread under
// the device's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "../../platform/audio.h"
#include "../../platform/mixer.h"

namespace orbivane {

class SdlAudio : public AudioBackend {
 public:
  static constexpr int kBufferSamples = 512;

  ~SdlAudio() override;
  bool Open(std::string* why) override;
  void Play(const Ref<const Sound>& sound, float gain) override;
  void SetVolume(float volume) override;

  // Samples handed to the device so far (0 before Open).
  uint64_t SamplesPlayed();

 private:
  static void Fill(void* self, uint8_t* stream, int bytes);

  Mixer mixer_;
  uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 while closed
  bool subsystem_ = false;
};

// SDL2's audio as an audio backend (opened by OpenAudio).
std::unique_ptr<AudioBackend> MakeSdlAudio();

}  // namespace orbivane
