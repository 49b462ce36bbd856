// The text field's undo and redo histories, and its clipboard: the system's where the backend has
// one, else the program's own.
#include <algorithm>

#include "platform/graphics.h"
#include "widgets/textfield_internal.h"

namespace orbivane {

namespace {

constexpr char16_t kLineBreak = 255;

// The field's text as other programs read it: its line breaks as "\n".
String ToSystemText(String s) {
  std::replace(s.begin(), s.end(), kLineBreak, u'\n');
  return s;
}

// Text from another program as a field holds it: "\r\n", "\r" and "\n" become its line break.
String FromSystemText(const String& s) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') continue;  // the \n follows
    out.push_back(s[i] == u'\r' || s[i] == u'\n' ? kLineBreak : s[i]);
  }
  return out;
}

}  // namespace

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
