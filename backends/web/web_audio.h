// web_audio: sound in the page through Web Audio, and a phone's buzz through navigator.vibrate.
// Browsers let a page make sound only after the player touched it, so the AudioContext is made on
// the first key, tap or click on the page (never before); a sound started before that is dropped,
// as it would go unheard. Each sound's samples are copied to the page once, the first time it
// plays, and every play is a buffer source through its own gain into the volume, a limiter and the
// speakers. The page keeps each sound it was given for as long as it is open: make a sound once and
// play it again, rather than making a new one each time. For tests the page holds the state as globalThis.orbivaneAudio: its `context` (null
// until the first gesture) and `started`, the count of sounds the graph has started.
//
//   SetAudioBackend(MakeWebAudio());
//   OpenAudio();                          // false only where the browser has no Web Audio
#pragma once

#include <memory>

#include "../../platform/audio.h"

namespace orbivane {

// The page's Web Audio as an audio backend (opened by OpenAudio).
std::unique_ptr<AudioBackend> MakeWebAudio();

}  // namespace orbivane
