/*
 * Counts every attempt to open, refused ones included, and writes the reason only where the caller
 * gave a string.
 */
#include "backends/headless/recording_audio.h"

#include <memory>

namespace orbivane {

bool RecordingAudio::Open(std::string* why) {
  ++opens;
  if (!canopen && why) *why = whynot;
  return canopen;
}

RecordingAudio& InstallRecordingAudio() {
  return static_cast<RecordingAudio&>(SetAudioBackend(std::make_unique<RecordingAudio>()));
}

}  // namespace orbivane
