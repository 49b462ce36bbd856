// modifiers: the per-frame modifier state that every key binding is matched against, and the
// character a letter or digit key types.
// Not here: key bindings (keys.h), the typed character queue (GetChar in platform/), the string
// helpers of text editing (insertstring, removerange, countstring, padleft, ...: runtime/strings.h,
// which this header includes, so code that found them here still does).
//
//   updatemodifiers();                              // once per frame, before any binding is polled
//   if (modifiers().keymodifiers == Key::ctrl) ...
//   String k = keychar('A');                        // "a"
#pragma once

#include <cstdint>

#include "../runtime/strings.h"

namespace orbivane {

// ---- modifier state ----------------------------------------------------------------------------
struct ModifierState {
  // Ctrl 4 | Shift 2 | Alt 1; changes only in updatemodifiers, so a frame sees one value.
  int32_t keymodifiers = 0;
};
ModifierState& modifiers();
// Back to the state at program start (for tests).
void ResetModifiers();

// 1 while the left or right Ctrl key (kKeyLeftCtrl, kKeyRightCtrl: platform/keycodes.h) is held.
int32_t ctrldown();
// 1 while the left or right Shift key (kKeyLeftShift, kKeyRightShift) is held.
int32_t shiftdown();
// 1 while the left or right Alt key (kKeyLeftAlt, kKeyRightAlt) is held.
int32_t altdown();
// keymodifiers = ctrldown * 4 | shiftdown * 2 | altdown.
void updatemodifiers();

// ---- typed characters --------------------------------------------------------------------------
// "0".."9" for codes 48..57, "a".."z" for 65..90, else "".
String keychar(int32_t code);

}  // namespace orbivane
