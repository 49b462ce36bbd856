// recording_audio: an audio backend for tests. It plays nothing and keeps what it was asked: every
// sound started, with its gain and the volume in force, every volume set and every buzz. A test
// can also make it a machine without a device (canopen).
//
//   auto& a = InstallRecordingAudio();        // a fresh one, installed with SetAudioBackend
//   ASSERT_TRUE(OpenAudio());
//   PlaySound(beep, 0.5f);
//   EXPECT_EQ(a.played.size(), 1u);
//   EXPECT_EQ(a.played[0].sound, beep);
// Threads: as platform/audio.h: one thread, the one that runs the frames.
#pragma once

#include <string>
#include <vector>

#include "../../platform/audio.h"

namespace orbivane {

class RecordingAudio : public AudioBackend {
 public:
  // ---- what tests set ----
  bool canopen = true;                    // false: Open fails with `whynot`
  std::string whynot = "no audio device";

  // ---- what tests read ----
  struct Played {
    Ref<const Sound> sound;
    float gain = 0;    // as PlaySound passed it on
    float volume = 0;  // the volume at the time
  };
  std::vector<Played> played;
  std::vector<std::vector<int>> buzzes;  // every Vibrate pattern
  float volume = 1;                      // the last volume set
  int opens = 0;                         // Open calls

  // ---- AudioBackend ----
  bool Open(std::string* why) override;
  void Play(const Ref<const Sound>& sound, float gain) override { played.push_back({sound, gain, volume}); }
  void SetVolume(float v) override { volume = v; }
  void Vibrate(const std::vector<int>& pattern) override { buzzes.push_back(pattern); }
};

// Installs a fresh recording backend (SetAudioBackend) and returns it.
RecordingAudio& InstallRecordingAudio();

}  // namespace orbivane
