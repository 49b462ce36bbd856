// SDL2's audio: one device, mono float samples, mixed on SDL's audio thread under its lock.
#include "backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

namespace orbivane {

namespace {

// ALSA's library prints its own complaints to standard error (a dozen lines when a machine has no
// sound card) before SDL gets to say one. They go nowhere; SDL's one reason is what the program
// reports.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Quiets the ALSA library SDL is about to load (the same copy: it is loaded here first and stays).
// Looked up, not linked, so machines without ALSA need nothing.
void QuietAlsaLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
}

}  // namespace

SdlAudio::~SdlAudio() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for the audio thread to stop
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open(std::string* why) {
  if (device_) return true;
  if (!subsystem_) {
    QuietAlsaLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (why) *why = std::string("no audio driver: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = [](void* self, Uint8* stream, int bytes) { Fill(self, stream, bytes); };
  want.userdata = this;
  SDL_AudioSpec have{};
  // NOTE: no changes allowed: SDL converts to whatever the device takes, so the mixer always
  // works in the one format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    if (why) *why = std::string("cannot open the audio device: ") + SDL_GetError();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Play(const Ref<const Sound>& sound, float gain) {
  if (!device_) return;
  SDL_LockAudioDevice(device_);
  mixer_.Start(sound, gain);
  SDL_UnlockAudioDevice(device_);
}

void SdlAudio::SetVolume(float volume) {
  if (device_) SDL_LockAudioDevice(device_);
  mixer_.SetVolume(volume);
  if (device_) SDL_UnlockAudioDevice(device_);
}

uint64_t SdlAudio::SamplesPlayed() {
  if (!device_) return 0;
  SDL_LockAudioDevice(device_);
  const uint64_t n = mixer_.Mixed();
  SDL_UnlockAudioDevice(device_);
  return n;
}

void SdlAudio::Fill(void* self, uint8_t* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

std::unique_ptr<AudioBackend> MakeSdlAudio() { return std::make_unique<SdlAudio>(); }

}  // namespace orbivane
