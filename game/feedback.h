// feedback: what a player hears and feels of a game. Each event of a frame (events.h) starts its
// sound (sounds.h), once a frame whatever how many of it there were; a buy and the win also buzz a
// phone. The mute silences both: S switches it during a game, --mute (?mute=1 in the page) starts
// muted, and the choice is kept in the settings (settings.h, the key `mute`). Sounds observe the
// game; they change nothing in it.
// Not here: the device (platform/audio.h), the sounds themselves (sounds.h).
//
//   OpenSettings(std::cerr);
//   StartSound(std::cerr);            // the device, and the mute of --mute or the settings
//   playing->frame();
//   PlayEvents(playing->events);      // App::Step does both
//   ToggleMute();                     // S in a game
#pragma once

#include <vector>

#include "game/events.h"
#include "game/records.h"
#include "platform/audio.h"

namespace orbivane {

// The volume of the game's sounds: quiet, under whatever else plays.
constexpr float kSoundVolume = 0.5f;

// What an event gives: its sound and, on a phone, its buzz (on and off milliseconds; empty: none).
struct Cue {
  Ref<const Sound> sound;
  std::vector<int> buzz;
};
const Cue& CueOf(GameEvent event);

// Mutes when the settings say so (program().muted may already be set by --mute), sets the volume
// and opens the audio device; when there is none, one line on messages, and the game plays on
// silently. Later complaints (a mute that could not be kept) go to the same messages.
void StartSound(Messages& messages);
// Starts the cue of each kind of event in events, in the order of its first, unless muted.
void PlayEvents(const std::vector<GameEvent>& events);
// Mutes or unmutes at once (the volume follows) and keeps the choice in the settings.
void ToggleMute();

}  // namespace orbivane
