// The text field's undo and redo histories and the program's own clipboard.
#include <algorithm>

#include "widgets/textfield_internal.h"

namespace orbivane {

Ref<textfieldstate> textfield::makestate() const {
  return std::make_shared<textfieldstate>(textfieldstate{text, pos, shiftpos});
}

void textfield::applystate(const Ref<textfieldstate>& state) {
  text = state->text;
  pos = state->pos;
  shiftpos = state->shiftpos;
}

void textfield::addundo(const Ref<textfieldstate>& state, int32_t clearredo) {
  if (clearredo != 0) redobuffer.Clear();
  undobuffer.AddLast(state ? state : makestate());
  // NOTE: trimmed down to the capacity however it was set: a capacity lowered below the present
  // count, or negative, must not let the history grow without bound.
  const int32_t cap = std::max(0, maxundobuffersize);
  while (undobuffer.Count() > cap) undobuffer.RemoveFirst();
  numundo = undobuffer.Count();
}

int32_t textfield::undo() {
  if (undobuffer.IsEmpty()) return 0;
  redobuffer.AddLast(makestate());
  applystate(undobuffer.RemoveLast());
  numundo = undobuffer.Count();
  return 1;
}

int32_t textfield::redo() {
  if (redobuffer.IsEmpty()) return 0;
  addundo(makestate(), 0);
  applystate(redobuffer.RemoveLast());
  return 1;
}

void textfield::SendToClipboard(const String& s) { textfieldmodule().clipboardtext = s; }

String textfield::GetFromClipboard() { return textfieldmodule().clipboardtext; }

void textfield::UpdateClipboard() {}

}  // namespace orbivane
