// fieldtext: FieldText, the text of a text field. It reads as a String and is assigned like one,
// and it counts its changes and keeps track of where they were, so that the field lays out again
// only the lines a change touched and its undo steps hold what changed, not the whole text.
// Not here: the field itself (textfield.h).
//
//   tf->text = u"hello";                     // assigning an equal text changes nothing
//   tf->text.insert(5, u" world");           // every change through it is counted
//   if (tf->text.changes() != seen) ...      // changed since then? no compare of the text
//   String copy = tf->text;  ToUtf8(tf->text);  tf->text.size();  tf->text[0];
//
// Limits: the text holds at most INT32_MAX code units (positions are int32). Assigning costs a
// compare of the old and the new text (to find what changed); every other change costs what it
// removes and inserts.
// Threads: a plain value with no state beyond itself: each from one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "../runtime/strings.h"

namespace orbivane {

class FieldText {
 public:
  using value_type = char16_t;
  using const_iterator = String::const_iterator;
  using iterator = const_iterator;
  static constexpr std::size_t npos = String::npos;

  FieldText() = default;
  FieldText(const String& s) : s_(s) {}
  FieldText(const char16_t* s) : s_(s) {}
  FieldText(const FieldText&) = default;
  // NOTE: the text of another field is assigned as a String: what this field remembers of its
  // own earlier texts stays its own.
  FieldText& operator=(const FieldText& o) { return *this = std::u16string_view(o.s_); }

  // ---- assigning and changing (each change moves changes() on) ----
  // Replaces the text; only the part that differs counts as changed (none: nothing changes).
  FieldText& operator=(std::u16string_view s);
  FieldText& operator=(const String& s) { return *this = std::u16string_view(s); }
  // The same, taking the string over where nothing of the old text is left in the new one.
  FieldText& operator=(String&& s);
  FieldText& operator=(const char16_t* s) { return *this = std::u16string_view(s); }
  FieldText& operator+=(std::u16string_view s);
  FieldText& operator+=(char16_t c) { return *this += std::u16string_view(&c, 1); }
  void push_back(char16_t c) { *this += c; }
  void pop_back();
  void clear();
  // The characters [at, at + count) replaced by s (count and at are clamped to the text).
  void replace(std::size_t at, std::size_t count, std::u16string_view s);
  void insert(std::size_t at, std::u16string_view s) { replace(at, 0, s); }
  void erase(std::size_t at, std::size_t count = npos) { replace(at, count, {}); }

  // How many changes the text has had: it moves on with every change and never back.
  uint64_t changes() const { return changes_; }
  // Keeps the present text as the mark (what a program last saved, say), to ask later whether the
  // text is still that one. Cheap: the mark is kept as what changed since, as the undo steps are.
  void Mark() { Remember(kMarked); }
  // True while the text is the marked one, however it came back to it (an edit and its undo
  // included); false when nothing is marked.
  bool AtMark() const { return Unchanged(kMarked); }

  // ---- reading, as a String ----
  operator const String&() const { return s_; }
  const String& str() const { return s_; }
  std::size_t size() const { return s_.size(); }
  std::size_t length() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  char16_t operator[](std::size_t i) const { return s_[i]; }
  char16_t at(std::size_t i) const { return s_.at(i); }
  char16_t front() const { return s_.front(); }
  char16_t back() const { return s_.back(); }
  const char16_t* data() const { return s_.data(); }
  const char16_t* c_str() const { return s_.c_str(); }
  const_iterator begin() const { return s_.begin(); }
  const_iterator end() const { return s_.end(); }
  String substr(std::size_t at = 0, std::size_t count = npos) const { return s_.substr(at, count); }
  std::size_t find(char16_t c, std::size_t from = 0) const { return s_.find(c, from); }
  std::size_t find(std::u16string_view s, std::size_t from = 0) const { return s_.find(s, from); }

  friend bool operator==(const FieldText& a, const FieldText& b) { return a.s_ == b.s_; }
  friend bool operator==(const FieldText& a, const String& b) { return a.s_ == b; }
  friend bool operator==(const FieldText& a, const char16_t* b) { return a.s_ == b; }
  friend String operator+(const FieldText& a, std::u16string_view b) { return a.s_ + String(b); }
  friend String operator+(std::u16string_view a, const FieldText& b) { return String(a) + b.s_; }
  friend String operator+(const FieldText& a, const String& b) { return a.s_ + b; }
  friend String operator+(const String& a, const FieldText& b) { return a + b.s_; }

 private:
  friend class textfield;
  friend class TextFieldHistory;

  // An earlier text kept as its difference from the present one: unless same, it is
  // present[0, head) + middle + present[size - tail, size).
  struct Diff {
    bool same = true;  // the earlier text is the present one
    int32_t head = 0, tail = 0;
    String middle;
  };
  // The earlier texts kept up to date as the text changes: the one the field last laid out, the
  // newest undo and redo steps, the text before the frame's key action, and the mark.
  enum Slot { kLaidOut, kUndoTop, kRedoTop, kBefore, kMarked, kSlotCount };

  // The one change every other goes through: [at, at + count) becomes s (at + count <= size).
  void Change(std::size_t at, std::size_t count, std::u16string_view s);
  // Brings d up to date with that change, the text not changed yet.
  void Follow(Diff& d, std::size_t at, std::size_t count) const;

  // ---- the slots (for textfield) ----
  void Remember(Slot slot) { slots_[slot] = Diff{}; }
  void Forget(Slot slot) { slots_[slot].reset(); }
  bool Remembers(Slot slot) const { return slots_[slot].has_value(); }
  const Diff* Remembered(Slot slot) const { return slots_[slot] ? &*slots_[slot] : nullptr; }
  // True when the slot remembers a text equal to the present one.
  bool Unchanged(Slot slot) const;
  // The slot's difference, the slot forgotten.
  Diff Take(Slot slot);
  // Keeps d, a difference from the present text, in the slot.
  void Keep(Slot slot, Diff d) { slots_[slot] = std::move(d); }
  // Makes the text the earlier one d describes (one change, followed by the slots that remember).
  void Restore(const Diff& d);
  // The earlier text d describes.
  String Rebuild(const Diff& d) const { return Rebuild(s_, d); }
  // The text d describes as a difference from present.
  static String Rebuild(std::u16string_view present, const Diff& d);
  // The difference from the present text to t.
  Diff DiffTo(std::u16string_view t) const;
  // d, a difference from the present text, as a difference from base's earlier text instead.
  Diff Rebase(const Diff& d, const Diff& base) const;

  String s_;
  uint64_t changes_ = 0;
  std::array<std::optional<Diff>, kSlotCount> slots_;
};

}  // namespace orbivane
