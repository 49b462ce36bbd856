/*
 * Works out one modifier mask from the held keys on the first request after a new input sample,
 * and keeps it in a single static state until the sample count changes.
 */
#include "input/modifiers.h"

#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keycodes.h"

namespace orbivane {

// ---- modifier state ----------------------------------------------------------------------------

namespace {
ModifierState& State() {
  static ModifierState state;
  return state;
}
}  // namespace

ModifierState& modifiers() {
  ModifierState& m = State();
  if (m.sample != InputSampleCount()) {
    m.sample = InputSampleCount();
    // Either key of a pair gives 1, so left Ctrl with right Alt makes 4 | 0 | 1 = 5.
    m.keymodifiers = ctrldown() * 4 | shiftdown() * 2 | altdown();
  }
  return m;
}

void ResetModifiers() { State() = ModifierState{}; }

int32_t ctrldown() { return (KeyDown(kKeyLeftCtrl) == 1 || KeyDown(kKeyRightCtrl) == 1) ? 1 : 0; }
int32_t shiftdown() { return (KeyDown(kKeyLeftShift) == 1 || KeyDown(kKeyRightShift) == 1) ? 1 : 0; }
int32_t altdown() { return (KeyDown(kKeyLeftAlt) == 1 || KeyDown(kKeyRightAlt) == 1) ? 1 : 0; }

void updatemodifiers() { modifiers(); }

int32_t ModifiersAtPress(int32_t code) {
  const std::vector<InputTransition>& ts = CurrentInput().transitions;
  // Newest first: a key pressed twice within one sample reports the modifiers of its later press.
  for (auto t = ts.rbegin(); t != ts.rend(); ++t)
    if (t->kind == InputTransition::Key && t->code == code && t->down) return t->modifiers;
  return modifiers().keymodifiers;
}

// ---- typed characters --------------------------------------------------------------------------

String keychar(int32_t code) {
  if (code >= 48 && code <= 57) return CharToString(code);
  // Shift plays no part: 65 becomes 97, "a".
  if (code >= 65 && code <= 90) return CharToString(code + 32);
  return String();
}

}  // namespace orbivane
