// audio: sound through the platform seam, as the window is. A Sound is mono samples a program makes
// itself; PlaySound starts one at once, mixed with those already playing, and the volume scales
// them all. Each target has its backend: SDL2's audio on the desktop (backends/sdl/sdl_audio.h),
// Web Audio in the page (backends/web/web_audio.h), and one for tests that records what it was
// asked (backends/headless/recording_audio.h). Vibrate asks a phone for a short buzz; elsewhere it
// does nothing. Without SetAudioBackend there is no device: OpenAudio says so and PlaySound does
// nothing, so a program without sound runs as it always did.
//
//   SetAudioBackend(MakeSdlAudio());
//   std::string why;
//   if (!OpenAudio(&why)) std::fprintf(stderr, "no sound: %s\n", why.c_str());   // plays on, silent
//   auto beep = std::make_shared<const Sound>(Sound{samples});   // kAudioRate samples a second
//   PlaySound(beep, 0.5f);    // starts within one device buffer (about 11 ms on the desktop)
//   SetAudioVolume(0);        // silence from the next buffer on
//   SetAudioBackend(nullptr); // closes the device; before main returns
//
// Errors: OpenAudio is the only call that can fail, with a one-line reason; everything else does
// nothing while no device is open. Gains and volumes are clamped to 0..1 (NaN counts as 0).
// Threads: the installed audio backend and the volume are module state: call everything here from
// one thread (the one that runs the frames). A device mixes on a thread of its own behind these
// calls; a Sound is shared with it read-only, so it never changes once made.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../runtime/list.h"

namespace orbivane {

// ---- sounds ---------------------------------------------------------------------------------
// Samples a second of every Sound and of every device the backends open.
constexpr int kAudioRate = 48000;
// The longest sound played: 10 seconds. The samples beyond it are never played.
constexpr int kMaxSoundSamples = 10 * kAudioRate;

// One sound: mono samples from -1 to 1 at kAudioRate, shared by reference and never changed once
// made (a backend may keep its own copy of the samples the first time it plays it).
struct Sound {
  std::vector<float> samples;
};

// ---- the seam -------------------------------------------------------------------------------
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Opens the device (mono, kAudioRate); false with a one-line reason when there is none.
  virtual bool Open(std::string* why) = 0;
  // Starts the sound at gain (0..1) times the volume. Only called once Open succeeded.
  virtual void Play(const Ref<const Sound>& sound, float gain) = 0;
  // The volume (0..1) of every sound, playing or to come. Also called before Open.
  virtual void SetVolume(float volume) = 0;
  // A buzz: on and off times in milliseconds, on first. Does nothing unless the target vibrates.
  virtual void Vibrate(const std::vector<int>& pattern) { (void)pattern; }
};

// Installs a backend; nullptr installs none. The one installed before is destroyed here, closing
// its device: a program puts its backend away with SetAudioBackend(nullptr) before it ends. The
// volume in force is handed to the new backend. Returns the installed backend.
AudioBackend& SetAudioBackend(std::unique_ptr<AudioBackend> backend);
AudioBackend& CurrentAudioBackend();

// ---- the service ----------------------------------------------------------------------------
// Opens the installed backend's device, once (later calls answer as the first did, until the next
// SetAudioBackend); false, with a one-line reason, when there is no device.
bool OpenAudio(std::string* why = nullptr);
// True while a device is open.
bool AudioIsOpen();
// Starts a sound at gain (0..1) times the volume, mixed with what plays; nothing without an open
// device or a sound.
void PlaySound(const Ref<const Sound>& sound, float gain = 1.0f);
// The volume of every sound, 0 (silence) to 1; 1 to begin with. Kept across SetAudioBackend.
void SetAudioVolume(float volume);
float AudioVolume();
// A buzz on a phone: on and off times in milliseconds (each 1 to 10 000; at most 16 of them),
// on first. Sent whether or not a device is open; a pattern out of those bounds is not sent.
void Vibrate(const std::vector<int>& pattern);

}  // namespace orbivane
