// sounds: the game's sounds, made in code (no sample files): a buy, a refused buy, a world joining
// by itself and the win. Each is short (at most 0.8 s), starts and ends at silence (no click), and
// peaks at kSoundPeak or below, so that all four at once at full volume stay within the mixer's
// ceiling before its limiter has anything to do.
// Not here: which event starts which sound, and the mute (feedback.h).
//
//   PlaySound(BoughtSound());
#pragma once

#include "platform/audio.h"

namespace orbivane {

constexpr float kSoundPeak = 0.25f;

// Two quick rising notes, bright.
const Ref<const Sound>& BoughtSound();
// Two low falling notes, buzzy: not for you yet.
const Ref<const Sound>& RefusedSound();
// One soft high chime.
const Ref<const Sound>& JoinedSound();
// A rising arpeggio of four notes, the last one held.
const Ref<const Sound>& WonSound();

}  // namespace orbivane
