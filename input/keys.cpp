#include "input/keys.h"

#include <algorithm>
#include <cmath>

#include "input/modifiers.h"
#include "platform/graphics.h"
#include "runtime/arith.h"

namespace orbivane {

static_assert(kRepeatStepMillis == kMinFrameMillis, "the repeat step is the frame time the library is paced to");

// ---- control_key -------------------------------------------------------------------------------

Ref<control_key> control_key::Create(int32_t code, int32_t kind) {
  auto c = std::make_shared<control_key>();
  c->num = static_cast<uint8_t>(code & 255);
  c->modkind = kind;
  return c;
}

int32_t control_key::get(int32_t delay) {
  const int32_t now = ClockMillis();
  // NOTE: an armed control counts the modifiers held as its key went down, so a combination fires
  // whatever order its keys came in, even all within one frame; a held one, the frame's.
  const int32_t held = init == 1 ? ModifiersAtPress(num) : modifiers().keymodifiers;
  const bool active = KeyDown(num) == 1 && (modkind == held || modkind == Key::any);
  if (!active) {
    init = 1;
    lastms = now;
    return 0;
  }
  const int32_t waited = SubWrap(now, lastms);
  // NOTE: an armed control always takes its initial hit first, even when it was not polled while
  // its key was up (its binding sat behind another that acted). lastms is then stale: restart the
  // wait from now, so the next hit is a real repeat a full interval later. A fresh lastms (the last
  // poll saw the key up) is kept, so the first repeat still comes `delay` ms after that poll.
  // Without repeats (delay below 0) nothing waits on lastms, so it is kept for downtime.
  if (init == 1) {
    init = 0;
    if (delay >= 0 && (waited < 0 || waited >= delay)) lastms = now;
    pressms = lastms;
    repeats = 0;
    return 1;
  }
  if (delay >= 0 && waited >= delay) {
    // Due times follow one another, so the repeats keep their pace between frames; one still due
    // after this hit (frames longer than the interval) is not made up.
    lastms = AddWrap(lastms, delay);
    if (SubWrap(now, lastms) >= delay) lastms = now;
    repeats = AddWrap(repeats, 1);
    return 1;
  }
  return 0;
}

int32_t control_key::down() const { return KeyDown(num) == 1 ? 1 : 0; }

void control_key::flush() { lastms = ClockMillis(); }

int32_t control_key::write(Stream& s) const {
  s.WriteByte(num);
  s.WriteByte(modkind);
  return 0;
}

Ref<control_key> control_key::read(Stream& s) {
  const int32_t code = s.ReadByte();
  const int32_t kind = s.ReadByte();
  return Create(code, kind);
}

// ---- Key: building -----------------------------------------------------------------------------

Ref<Key> Key::Create(int32_t k1, int32_t m1, int32_t k2, int32_t m2, int32_t k3, int32_t m3,
                     int32_t k4, int32_t m4) {
  auto k = std::make_shared<Key>();
  const int32_t pairs[4][2] = {{k1, m1}, {k2, m2}, {k3, m3}, {k4, m4}};
  for (const auto& p : pairs)
    if (p[0] >= 0) k->AddKey(p[0] & 255, p[1]);
  return k;
}

Ref<control_key> Key::AddKey(int32_t code, int32_t kind) {
  Ref<control_key> c = control_key::Create(code, kind);
  keys.AddLast(c);
  return c;
}

int32_t Key::RemoveKey(int32_t code, int32_t kind) {
  const uint8_t num = static_cast<uint8_t>(code & 255);
  int32_t removed = 0;
  auto* l = keys.FirstLink();
  while (l) {
    auto* next = l->NextLink();
    const Ref<control_key>& c = l->Value();
    if (c->num == num && (kind == -1 || c->modkind == kind)) {
      keys.RemoveLink(l);
      removed = 1;
    }
    l = next;
  }
  return removed;
}

void Key::setmod(int32_t kind) {
  for (auto& c : keys) c->modkind = kind;
}

// ---- Key: polling ------------------------------------------------------------------------------

int32_t Key::RepeatDelay(const control_key& c) const {
  if (keydelay < 0) return -1;
  if (c.init == 1 || c.repeats == 0) return keydelay;
  const int32_t held = std::max(0, SubWrap(c.lastms, c.pressms));
  double next = keydelay * std::pow(delaymod, held / double{kRepeatStepMillis});
  if (!(next > mindelay)) next = mindelay;  // also catches a NaN factor
  return TruncSat(next);
}

int32_t Key::get() {
  int32_t hit = 0;
  bool noneheld = true;
  int32_t inforce = keydelay;
  // NOTE: a binding that has never seen its keys up (currentdelay still -1) cannot tell when a key
  // held at its first poll went down: its controls then poll with 0, so that key takes its initial
  // hit and waits a full keydelay from there.
  const bool fresh = currentdelay < 0 && keydelay >= 0;
  for (auto& c : keys) {
    const int32_t delay = fresh && c->init == 1 ? 0 : RepeatDelay(*c);
    if (hit == 0 && c->get(delay) == 1) hit = 1;
    if (noneheld && c->down() == 1) {
      noneheld = false;
      inforce = RepeatDelay(*c);
    }
    if (hit == 1 && !noneheld) break;  // the remaining controls are not polled this frame
  }
  currentdelay = noneheld ? keydelay : inforce;
  return hit;
}

int32_t Key::down() const {
  for (const auto& c : keys)
    if (c->down() == 1) return 1;
  return 0;
}

int32_t Key::downtime() const {
  const int32_t now = ClockMillis();
  bool anydown = false;
  int32_t longest = 0;
  for (const auto& c : keys) {
    if (c->down() != 1) continue;
    const int32_t t = SubWrap(now, c->lastms);
    if (!anydown || t > longest) longest = t;
    anydown = true;
  }
  return anydown ? longest : 0;
}

void Key::flush() {
  for (auto& c : keys) c->flush();
}

// ---- Key: record -------------------------------------------------------------------------------

int32_t Key::write(Stream& s) const {
  s.WriteInt(keydelay);
  s.WriteInt(keys.Count());
  for (const auto& c : keys) c->write(s);
  return 0;
}

Ref<Key> Key::read(Stream& s) {
  auto k = std::make_shared<Key>();
  k->keydelay = s.ReadInt();
  // The count is outside data: taken as unsigned and never used to reserve, so every control
  // costs two bytes of real input and a bad count ends in the stream's read error.
  const uint32_t n = static_cast<uint32_t>(s.ReadInt());
  for (uint32_t i = 0; i < n; ++i) k->keys.AddLast(control_key::read(s));
  return k;
}

Ref<Key> repeatkey(int32_t code, int32_t modkind, int32_t keydelay, double delaymod) {
  auto k = std::make_shared<Key>();
  k->AddKey(code & 255, modkind);
  k->keydelay = keydelay;
  k->delaymod = delaymod;
  return k;
}

}  // namespace orbivane
