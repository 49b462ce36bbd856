// modifiers: the per-frame modifier state that every key binding is matched against, the character
// a letter or digit key types, and the small string helpers of the text handling (inserting and
// removing characters, counting occurrences, padding).
// Not here: key bindings (keys.h), typed character queue (GetChar in platform/).
//
//   updatemodifiers();                              // once per frame, before any binding is polled
//   if (modifiers().keymodifiers == Key::ctrl) ...
//   String t = insertstring(u"abc", u"X", 1);       // "aXbc"
//   String hundredths = padleft(u"5", u"0", 2);     // "05"
//
// Positions are 0-based gaps unless a helper says 1-based. No helper reads outside its strings,
// whatever the arguments.
#pragma once

#include <cstdint>

#include "runtime/strings.h"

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

// ---- string helpers ----------------------------------------------------------------------------
// s with ins inserted before index at (ins + s when at < 1, s + ins when at >= length).
String insertstring(const String& s, const String& ins, int32_t at);
// s without the count characters from 0-based start, clamped to the string.
String removerange(const String& s, int32_t start, int32_t count);
// The same with a 1-based start.
String removerange1(const String& s, int32_t start, int32_t count);
// Occurrences of sub at 1-based positions start .. length(s) - length(sub) + 1, overlaps counted;
// an empty sub matches at every position from start to length(s) + 1 (saturated to int32).
int32_t countstring(const String& s, const String& sub, int32_t start);
// Prepends the whole pad until the length reaches width (may overshoot); an empty pad changes nothing.
String padleft(const String& s, const String& pad, int32_t width);
// Appends the whole pad until the length reaches width (may overshoot); an empty pad changes nothing.
String padright(const String& s, const String& pad, int32_t width);

}  // namespace orbivane
