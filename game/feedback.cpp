// Events to sounds and buzzes, and the mute.
#include "game/feedback.h"

#include <algorithm>
#include <string>

#include "game/program.h"
#include "game/settings.h"
#include "game/sounds.h"

namespace orbivane {

namespace {

// Borrowed, not owned: the stream has to outlive every later ToggleMute. Null until StartSound has
// run.
Messages* complaints = nullptr;  // StartSound's

// The volume does not follow the flag by itself, so this is called after each change of it.
void ApplyVolume() { SetAudioVolume(program().muted ? 0.0f : kSoundVolume); }

}  // namespace

const Cue& CueOf(GameEvent event) {
  // All four cues are built on the first call, whatever the event, and the references stay valid
  // afterwards.
  static const Cue bought{BoughtSound(), {25}};
  static const Cue refused{RefusedSound(), {}};
  static const Cue joined{JoinedSound(), {}};
  static const Cue won{WonSound(), {60, 50, 60, 50, 160}};
  switch (event) {
    case GameEvent::Bought: return bought;
    case GameEvent::Refused: return refused;
    case GameEvent::Joined: return joined;
    case GameEvent::Won: break;
  }
  return won;
}

void StartSound(Messages& messages) {
  complaints = &messages;
  // Only ever mutes: a kept mute=0 does not undo --mute.
  if (Setting("mute") == "1") program().muted = true;
  ApplyVolume();
  if (std::string why; !OpenAudio(&why)) messages << "orbivane: no sound: " << why << "\n";
}

void PlayEvents(const std::vector<GameEvent>& events) {
  if (program().muted) return;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Searches the events before this one: Joined, Joined, Bought starts two sounds, not three.
    if (std::find(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(i), events[i]) !=
        events.begin() + static_cast<std::ptrdiff_t>(i))
      continue;  // one of its kind already started this frame
    const Cue& cue = CueOf(events[i]);
    PlaySound(cue.sound);
    if (!cue.buzz.empty()) Vibrate(cue.buzz);
  }
}

void ToggleMute() {
  program().muted = !program().muted;
  ApplyVolume();
  // Before StartSound there is no stream for complaints, so the change is not kept.
  if (complaints) KeepSetting("mute", program().muted ? "1" : "0", *complaints);
}

}  // namespace orbivane
