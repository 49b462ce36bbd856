// keys: logical key bindings with accelerating auto-repeat. A Key is a list of physical keys, each
// paired with the exact modifier combination (Ctrl, Shift, Alt) under which it counts. Polled once
// per frame, a binding hits when one of its keys goes down, then keeps hitting while it stays held:
// the first repeat `keydelay` ms after the press, later ones at an interval that shrinks by the
// factor `delaymod` for every kRepeatStepMillis the key has been held, down to `mindelay`. The
// timing is the clock's, not the frames': it comes out the same at any frame rate, each repeat
// within one frame of when it is due. Bindings have a small stream record.
// Not here: the modifier state itself (modifiers.h), typed characters (GetChar in platform/).
//
//   Ref<Key> back = Key::Create(kKeyBackspace, Key::none, kKeyBackspace, Key::shift);  // +-Shift
//   Ref<Key> save = Key::Create('S', Key::ctrl);                   // codes: platform/keycodes.h
//   if (back->get()) ...                                           // at most once per frame
//   back->write(*stream);  Ref<Key> again = Key::read(*stream);
//
// Repeats: with the key held since time p, repeat 1 is due at p + keydelay, and each next one is
// due I(t) after the one before, t its due time less p, with the interval
//   I(t) = max(mindelay, keydelay x delaymod ^ (t / kRepeatStepMillis)).
// p is the last poll that saw the key up, so a repeat comes at most one frame early or late. A
// poll reports at most one hit; a repeat still due after one (frames longer than the interval) is
// not made up later. A negative keydelay never repeats (-1 is the usual way to say so).
// Modifiers: a key that went down in this frame counts the modifiers held as it went down
// (ModifiersAtPress, modifiers.h); a key held from before, the frame's keymodifiers.
// Times are ClockMillis values compared by wrapping 32-bit subtraction.
// Error convention: read lets StreamError("Error reading from stream") out when the record ends
// early. The stored count is never trusted for allocation: controls are read one at a time, so a
// negative or absurd count reads until the stream runs out and then throws.
// Threads: a binding polls the keyboard, the clock and the modifier state of the window layer: poll
// on the thread that runs the frames. Each Key from one thread at a time; read and write from any
// thread.
#pragma once

#include <cstdint>

#include "../runtime/list.h"
#include "../runtime/stream.h"

namespace orbivane {

// The acceleration's step: the repeat interval shrinks by delaymod once for every this many ms a
// key is held. It is the frame time the library is paced to (kMinFrameMillis, graphics.h), so in
// such a loop the interval shrinks once a frame.
constexpr int32_t kRepeatStepMillis = 30;

// One physical key inside a binding.
struct control_key {
  uint8_t num = 0;       // Windows virtual-key code, as KeyDown understands it
  int32_t lastms = 0;    // when the last repeat was due, or the last poll that found it inactive
  int32_t init = 1;      // 1 = armed: the next active poll reports the initial hit
  int32_t modkind = 0;   // required modifier kind (Key::none .. Key::any)
  int32_t pressms = 0;   // the press its repeats count from: lastms at the initial hit
  int32_t repeats = 0;   // repeat hits since the initial hit

  // A new armed control for key code and modifier kind.
  static Ref<control_key> Create(int32_t code, int32_t kind);
  // Polls for a hit with the given repeat interval (negative: no repeats); 1 = hit. A repeat is due
  // delay ms after the one before was due (after the press for the first).
  int32_t get(int32_t delay);
  // 1 while the key is physically held, whatever the modifiers.
  int32_t down() const;
  // Restarts the waiting time: lastms = now.
  void flush();
  // Record: num, then modkind, one byte each (low 8 bits).
  int32_t write(Stream& s) const;
  static Ref<control_key> read(Stream& s);
};

// A logical key binding.
struct Key {
  // ---- modifier kinds: Ctrl 4 | Shift 2 | Alt 1, or any; every spelling of a combination ----
  static constexpr int32_t none = 0;
  static constexpr int32_t alt = 1;
  static constexpr int32_t shift = 2;
  static constexpr int32_t shiftalt = 3, altshift = 3;
  static constexpr int32_t ctrl = 4;
  static constexpr int32_t ctrlalt = 5, altctrl = 5;
  static constexpr int32_t ctrlshift = 6, shiftctrl = 6;
  static constexpr int32_t ctrlaltshift = 7, ctrlshiftalt = 7, altshiftctrl = 7, altctrlshift = 7,
                           shiftctrlalt = 7, shiftaltctrl = 7;
  static constexpr int32_t any = 8;  // the modifier state is not looked at

  ObjectList<Ref<control_key>> keys;  // polled in list order
  int32_t keydelay = 210;     // ms from the press to the first repeat; -1 = never repeats
  int32_t currentdelay = -1;  // repeat interval in force (ms): keydelay while nothing is held
  int32_t mindelay = 8;       // floor of the interval (ms)
  double delaymod = 1.0;      // factor on the interval for every kRepeatStepMillis held

  // ---- building ----
  // A binding with defaults and one control for each pair whose code is 0 or more (code & 255).
  static Ref<Key> Create(int32_t k1, int32_t m1, int32_t k2 = -1, int32_t m2 = 0, int32_t k3 = -1,
                         int32_t m3 = 0, int32_t k4 = -1, int32_t m4 = 0);
  // Appends a control (code & 255, kind) and returns it.
  Ref<control_key> AddKey(int32_t code, int32_t kind);
  // Removes every control with that code and kind (kind -1: any kind); 1 when one was removed.
  int32_t RemoveKey(int32_t code, int32_t kind);
  // Sets the modifier kind of every control.
  void setmod(int32_t kind);

  // ---- polling ----
  // The per-frame poll, 1 = hit. Every call advances the repeat state: at most once per frame.
  int32_t get();
  // The interval a control of this binding waits for its next repeat: keydelay up to its first
  // repeat, then I(t) of the top of this file; negative when the binding never repeats.
  int32_t RepeatDelay(const control_key& c) const;
  // 1 while any of its keys is physically held.
  int32_t down() const;
  // The longest time since lastms over the controls that are held; 0 when none is.
  int32_t downtime() const;
  // Postpones the next repeat of every control by a full interval.
  void flush();

  // ---- record: keydelay (int32), n (int32), then n control records: 8 + 2n bytes ----
  int32_t write(Stream& s) const;
  // keydelay and controls from the record; currentdelay, mindelay and delaymod get their defaults.
  static Ref<Key> read(Stream& s);
};

// A binding with the one control (code & 255, modkind) and the given keydelay and delaymod.
Ref<Key> repeatkey(int32_t code, int32_t modkind, int32_t keydelay, double delaymod);

}  // namespace orbivane
