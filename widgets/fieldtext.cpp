// FieldText: every change goes through Change, which first brings each remembered earlier text up
// to date (a difference from the present text, so it must follow every change of the present),
// then changes the text and counts it.
#include "fieldtext.h"

#include <algorithm>

namespace orbivane {

namespace {

// How many characters a and b share at their start, and then at their end (not overlapping).
std::pair<std::size_t, std::size_t> SharedEnds(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t head = 0;
  while (head < n && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < n - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  return {head, tail};
}

int32_t Int(std::size_t v) { return static_cast<int32_t>(v); }

}  // namespace

// ---- changing ----------------------------------------------------------------------------------

FieldText& FieldText::operator=(std::u16string_view t) {
  const auto [head, tail] = SharedEnds(s_, t);
  if (head == s_.size() && head == t.size()) return *this;
  Change(head, s_.size() - head - tail, t.substr(head, t.size() - head - tail));
  return *this;
}

FieldText& FieldText::operator=(String&& t) {
  const auto [head, tail] = SharedEnds(s_, t);
  if (head == s_.size() && head == t.size()) return *this;
  if (head != 0 || tail != 0) return *this = std::u16string_view(t);
  for (std::optional<Diff>& slot : slots_)
    if (slot) Follow(*slot, 0, s_.size());
  s_ = std::move(t);
  ++changes_;
  return *this;
}

FieldText& FieldText::operator+=(std::u16string_view t) {
  if (!t.empty()) Change(s_.size(), 0, t);
  return *this;
}

void FieldText::pop_back() {
  if (!s_.empty()) Change(s_.size() - 1, 1, {});
}

void FieldText::clear() {
  if (!s_.empty()) Change(0, s_.size(), {});
}

void FieldText::replace(std::size_t at, std::size_t count, std::u16string_view t) {
  at = std::min(at, s_.size());
  count = std::min(count, s_.size() - at);
  if (count == 0 && t.empty()) return;
  Change(at, count, t);
}

void FieldText::Change(std::size_t at, std::size_t count, std::u16string_view t) {
  for (std::optional<Diff>& slot : slots_)
    if (slot) Follow(*slot, at, count);
  s_.replace(at, count, t);
  ++changes_;
}

// The earlier text shares with the present one its first head and last tail characters; after the
// change it shares at most what lay outside [at, at + count) as well. The present characters that
// leave the shared ends join the middle, which is the earlier text's own between them.
void FieldText::Follow(Diff& d, std::size_t at, std::size_t count) const {
  const std::size_t n = s_.size();
  if (d.same) {
    d = Diff{false, Int(at), Int(n - at - count), s_.substr(at, count)};
    return;
  }
  const std::size_t head = std::min<std::size_t>(std::size_t(d.head), at);
  const std::size_t tail = std::min<std::size_t>(std::size_t(d.tail), n - at - count);
  d.middle.insert(0, s_, head, std::size_t(d.head) - head);
  d.middle.append(s_, n - std::size_t(d.tail), std::size_t(d.tail) - tail);
  d.head = Int(head);
  d.tail = Int(tail);
}

// ---- the slots ---------------------------------------------------------------------------------

bool FieldText::Unchanged(Slot slot) const {
  if (!slots_[slot]) return false;
  const Diff& d = *slots_[slot];
  return d.same || s_.compare(std::size_t(d.head), s_.size() - std::size_t(d.head) - std::size_t(d.tail), d.middle) == 0;
}

FieldText::Diff FieldText::Take(Slot slot) {
  Diff d = slots_[slot] ? std::move(*slots_[slot]) : Diff{};
  slots_[slot].reset();
  return d;
}

void FieldText::Restore(const Diff& d) {
  if (d.same) return;
  const std::size_t head = std::size_t(d.head), tail = std::size_t(d.tail);
  if (s_.compare(head, s_.size() - head - tail, d.middle) == 0) return;
  Change(head, s_.size() - head - tail, d.middle);
}

String FieldText::Rebuild(std::u16string_view present, const Diff& d) {
  if (d.same) return String(present);
  String t(present.substr(0, std::size_t(d.head)));
  t += d.middle;
  t += present.substr(present.size() - std::size_t(d.tail));
  return t;
}

FieldText::Diff FieldText::DiffTo(std::u16string_view t) const {
  const auto [head, tail] = SharedEnds(s_, t);
  if (head == s_.size() && head == t.size()) return Diff{};
  return Diff{false, Int(head), Int(tail), String(t.substr(head, t.size() - head - tail))};
}

// Both earlier texts share with the present one their ends, so with each other at least the
// shorter of each: the rest of d's text is made of the present characters between those shorter
// ends and d's own, around d's middle.
FieldText::Diff FieldText::Rebase(const Diff& d, const Diff& base) const {
  if (base.same) return d;
  const std::size_t n = s_.size();
  if (d.same)  // d's text is the present one: what base replaced, put back
    return Diff{false, base.head, base.tail,
                s_.substr(std::size_t(base.head), n - std::size_t(base.head) - std::size_t(base.tail))};
  const std::size_t head = std::min(d.head, base.head), tail = std::min(d.tail, base.tail);
  Diff out{false, Int(head), Int(tail), s_.substr(head, std::size_t(d.head) - head)};
  out.middle += d.middle;
  out.middle.append(s_, n - std::size_t(d.tail), std::size_t(d.tail) - tail);
  return out;
}

}  // namespace orbivane
