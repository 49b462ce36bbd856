#include "input/keys.h"

#include "input/modifiers.h"
#include "platform/graphics.h"
#include "runtime/arith.h"

namespace orbivane {

// ---- control_key -------------------------------------------------------------------------------

Ref<control_key> control_key::Create(int32_t code, int32_t kind) {
  auto c = std::make_shared<control_key>();
  c->num = static_cast<uint8_t>(code & 255);
  c->modkind = kind;
  return c;
}

int32_t control_key::get(int32_t delay) {
  const int32_t now = ClockMillis();
  const bool active =
      KeyDown(num) == 1 && (modkind == modifiers().keymodifiers || modkind == Key::any);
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
    return 1;
  }
  if (delay >= 0 && waited >= delay) {
    lastms = now;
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

int32_t Key::get() {
  int32_t hit = 0;
  bool noneheld = true;
  // NOTE: before its first poll with nothing held a repeating binding has no interval yet (-1).
  // Its controls then poll with 0, so a key already held takes its initial hit and waits a full
  // interval from there; -1 is kept for bindings that never repeat.
  const int32_t delay = (currentdelay < 0 && keydelay != -1) ? 0 : currentdelay;
  for (auto& c : keys) {
    if (hit == 0 && c->get(delay) == 1) hit = 1;
    if (noneheld && c->down() == 1) noneheld = false;
    if (hit == 1 && !noneheld) break;  // the remaining controls are not polled this frame
  }
  if (noneheld) {
    currentdelay = keydelay;
  } else if (keydelay != -1) {
    // NOTE: a binding whose very first poll finds a key held has no interval yet (-1); shrinking
    // from keydelay instead keeps it from repeating on every frame after that first hit.
    const double from = currentdelay < 0 ? keydelay : currentdelay;
    double next = from * delaymod;
    if (!(next > mindelay)) next = mindelay;  // also catches a NaN factor
    currentdelay = TruncSat(next);
  }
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
