// modifiers: the per-frame modifier state that every key binding is matched against, and the
// character a letter or digit key types.
// Not here: key bindings (keys.h), the typed character queue (GetChar in platform/), the string
// helpers of text editing (insertstring, removerange, countstring, padleft, ...: runtime/strings.h,
// which this header includes, so code that found them here still does).
//
//   if (modifiers().keymodifiers == Key::ctrl) ...  // follows the frame's input sample by itself
//   ModifiersAtPress(kKeyRight)                     // what was held when Right went down
//   String k = keychar('A');                        // "a"
// Threads: the modifier state is module state, updated from the window layer's keys: the thread
// that runs the frames only.
#pragma once

#include <cstdint>

#include "../runtime/strings.h"

namespace orbivane {

// ---- modifier state ----------------------------------------------------------------------------
struct ModifierState {
  // Ctrl 4 | Shift 2 | Alt 1; changes only when a new input sample is taken (platform/input.h),
  // so a frame sees one value.
  int32_t keymodifiers = 0;
  uint32_t sample = 0;  // the input sample it follows (InputSampleCount)
};
// The modifier state, brought up to the frame's input sample.
ModifierState& modifiers();
// Back to the state at program start (for tests); the next read follows the sample again.
void ResetModifiers();

// 1 while the left or right Ctrl key (kKeyLeftCtrl, kKeyRightCtrl: platform/keycodes.h) is held.
int32_t ctrldown();
// 1 while the left or right Shift key (kKeyLeftShift, kKeyRightShift) is held.
int32_t shiftdown();
// 1 while the left or right Alt key (kKeyLeftAlt, kKeyRightAlt) is held.
int32_t altdown();
// keymodifiers = ctrldown * 4 | shiftdown * 2 | altdown, for the frame's input sample, as any read
// of modifiers() does; a second call for the same sample changes nothing. Kept for loops written
// before the platform sampled.
void updatemodifiers();
// The modifier kind held just after the key went down, when it went down in this frame's sample
// (a modifier key counts itself); keymodifiers when it did not. A combination counts the modifiers
// held when its key went down, whatever order they came in, also within one frame.
int32_t ModifiersAtPress(int32_t code);

// ---- typed characters --------------------------------------------------------------------------
// "0".."9" for codes 48..57, "a".."z" for 65..90, else "".
String keychar(int32_t code);

}  // namespace orbivane
