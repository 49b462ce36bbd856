/*
 * Polls the held modifier keys into one shared mask and, independently of that mask, maps key
 * codes to characters.
 */
#include "input/modifiers.h"

#include "platform/graphics.h"
#include "platform/keycodes.h"

namespace orbivane {

// ---- modifier state ----------------------------------------------------------------------------

ModifierState& modifiers() {
  static ModifierState state;
  return state;
}

void ResetModifiers() { modifiers() = ModifierState{}; }

// KeyDown pumps pending events first, so two calls within a frame can differ.
int32_t ctrldown() { return (KeyDown(kKeyLeftCtrl) == 1 || KeyDown(kKeyRightCtrl) == 1) ? 1 : 0; }
int32_t shiftdown() { return (KeyDown(kKeyLeftShift) == 1 || KeyDown(kKeyRightShift) == 1) ? 1 : 0; }
int32_t altdown() { return (KeyDown(kKeyLeftAlt) == 1 || KeyDown(kKeyRightAlt) == 1) ? 1 : 0; }

void updatemodifiers() {
  // Ctrl and Shift without Alt give 4 | 2 | 0 = 6.
  modifiers().keymodifiers = ctrldown() * 4 | shiftdown() * 2 | altdown();
}

// ---- typed characters --------------------------------------------------------------------------

String keychar(int32_t code) {
  if (code >= 48 && code <= 57) return CharToString(code);
  // 65 becomes 97, "a", even while Shift is held.
  if (code >= 65 && code <= 90) return CharToString(code + 32);
  return String();
}

}  // namespace orbivane
