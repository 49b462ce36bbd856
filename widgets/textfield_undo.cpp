// The text field's undo and redo histories, and its clipboard: the system's where the backend has
// one, else the program's own.
//
// A history's newest step keeps its text in the field's text (FieldText's undo or redo slot), as
// what differs from the present text, and follows every change of it; an older step keeps what
// differs from the step after it, which no longer changes. Making a step the newest (undoing or
// redoing the one after it) moves its difference into the slot, where it is one from the present
// text again.
#include <algorithm>

#include "platform/graphics.h"
#include "widgets/textfield_internal.h"

namespace orbivane {

namespace {

// The field's text as other programs read it: its line breaks as "\n".
String ToSystemText(String s) {
  std::replace(s.begin(), s.end(), char16_t(kLineBreak), u'\n');
  return s;
}

// Text from another program as a field holds it: "\r\n", "\r" and "\n" become its line break.
String FromSystemText(const String& s) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;  // the \n follows
    out.push_back(s[i] == u'\r' || s[i] == u'\n' ? char16_t(kLineBreak) : s[i]);
  }
  return out;
}

}  // namespace

Ref<textfieldstate> textfield::makestate() const {
  return std::make_shared<textfieldstate>(textfieldstate{text.str(), pos, shiftpos});
}

void textfield::applystate(const Ref<textfieldstate>& state) {
  text = state->text;
  pos = state->pos;
  shiftpos = state->shiftpos;
}

// ---- recording ---------------------------------------------------------------------------------

// The present state becomes the newest undo step.
void textfield::RecordPresent() {
  if (!undobuffer.IsEmpty()) undobuffer.steps_.back().diff = text.Take(FieldText::kUndoTop);
  undobuffer.steps_.push_back({pos, shiftpos, {}});
  text.Remember(FieldText::kUndoTop);
}

// NOTE: trimmed down to the capacity however it was set: a capacity lowered below the present
// count, or negative, must not let the history grow without bound.
void textfield::TrimUndo() {
  const auto cap = static_cast<std::size_t>(std::max(0, maxundobuffersize));
  while (undobuffer.steps_.size() > cap) undobuffer.steps_.pop_front();
  if (undobuffer.IsEmpty()) text.Forget(FieldText::kUndoTop);
  numundo = undobuffer.Count();
}

void textfield::addundo(const Ref<textfieldstate>& state, int32_t clearredo) {
  if (clearredo != 0) {
    redobuffer.steps_.clear();
    text.Forget(FieldText::kRedoTop);
  }
  if (!state) {
    RecordPresent();
  } else {
    // The step before becomes a difference from the given state's text.
    const FieldText::Diff given = text.DiffTo(state->text);
    if (!undobuffer.IsEmpty())
      undobuffer.steps_.back().diff = text.Rebase(text.Take(FieldText::kUndoTop), given);
    undobuffer.steps_.push_back({state->pos, state->shiftpos, {}});
    text.Keep(FieldText::kUndoTop, given);
  }
  TrimUndo();
}

// The state before the frame's key action (the text in the kBefore slot) as the newest step.
void textfield::AddUndoOfBefore(int32_t beforepos, int32_t beforeshiftpos) {
  redobuffer.steps_.clear();
  text.Forget(FieldText::kRedoTop);
  const FieldText::Diff before = text.Take(FieldText::kBefore);
  if (!undobuffer.IsEmpty())
    undobuffer.steps_.back().diff = text.Rebase(text.Take(FieldText::kUndoTop), before);
  undobuffer.steps_.push_back({beforepos, beforeshiftpos, {}});
  text.Keep(FieldText::kUndoTop, before);
  TrimUndo();
}

// ---- undoing and redoing -----------------------------------------------------------------------

int32_t textfield::undo() {
  if (undobuffer.IsEmpty()) return 0;
  // The present state becomes the newest redo step.
  if (!redobuffer.IsEmpty()) redobuffer.steps_.back().diff = text.Take(FieldText::kRedoTop);
  redobuffer.steps_.push_back({pos, shiftpos, {}});
  text.Remember(FieldText::kRedoTop);
  // The newest undo step is put back; the one before it is the newest now.
  TextFieldHistory::Step step = std::move(undobuffer.steps_.back());
  undobuffer.steps_.pop_back();
  text.Restore(text.Take(FieldText::kUndoTop));
  if (!undobuffer.IsEmpty()) text.Keep(FieldText::kUndoTop, std::move(undobuffer.steps_.back().diff));
  pos = step.pos;
  shiftpos = step.shiftpos;
  numundo = undobuffer.Count();
  return 1;
}

int32_t textfield::redo() {
  if (redobuffer.IsEmpty()) return 0;
  RecordPresent();
  TrimUndo();
  TextFieldHistory::Step step = std::move(redobuffer.steps_.back());
  redobuffer.steps_.pop_back();
  text.Restore(text.Take(FieldText::kRedoTop));
  if (!redobuffer.IsEmpty()) text.Keep(FieldText::kRedoTop, std::move(redobuffer.steps_.back().diff));
  pos = step.pos;
  shiftpos = step.shiftpos;
  return 1;
}

// ---- looking at a history ----------------------------------------------------------------------

Ref<textfieldstate> textfield::HistoryState(const TextFieldHistory& history, FieldText::Slot top,
                                            int32_t i) const {
  const auto& steps = history.steps_;
  if (i < 0 || static_cast<std::size_t>(i) >= steps.size()) return nullptr;
  const FieldText::Diff* newest = text.Remembered(top);
  String t = newest ? text.Rebuild(*newest) : text.str();
  for (std::size_t k = steps.size() - 1; k > static_cast<std::size_t>(i); --k)
    t = FieldText::Rebuild(t, steps[k - 1].diff);
  const TextFieldHistory::Step& s = steps[static_cast<std::size_t>(i)];
  return std::make_shared<textfieldstate>(textfieldstate{std::move(t), s.pos, s.shiftpos});
}

Ref<textfieldstate> textfield::UndoState(int32_t i) const { return HistoryState(undobuffer, FieldText::kUndoTop, i); }

Ref<textfieldstate> textfield::RedoState(int32_t i) const { return HistoryState(redobuffer, FieldText::kRedoTop, i); }

// ---- the clipboard -----------------------------------------------------------------------------

void textfield::SendToClipboard(const String& s) {
  textfieldmodule().clipboardtext = s;
  SetClipboardText(ToSystemText(s));
}

String textfield::GetFromClipboard() {
  const String& own = textfieldmodule().clipboardtext;
  if (!HasClipboard()) return own;
  const String system = ClipboardText();
  // What a field put there comes back as it went.
  return system == ToSystemText(own) ? own : FromSystemText(system);
}

void textfield::UpdateClipboard() {}

}  // namespace orbivane
