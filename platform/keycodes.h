// keycodes: names for the Windows virtual-key codes that KeyDown speaks, the codes the library, the
// game and every window backend share. Letter and digit keys are their upper-case ASCII codes
// ('A' is 65, '0' is 48); the keys that type no letter or digit have the names below.
//
//   if (KeyDown(kKeyEscape)) ...
//   Ref<Key> save = Key::Create('S', Key::ctrl);
// Threads: constants: any thread.
#pragma once

namespace orbivane {

// ---- named keys --------------------------------------------------------------------------------
constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32;
constexpr int kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39, kKeyDown = 40;
constexpr int kKeyDelete = 46;
// The modifiers, left and right apart.
constexpr int kKeyLeftShift = 160, kKeyRightShift = 161, kKeyLeftCtrl = 162, kKeyRightCtrl = 163,
              kKeyLeftAlt = 164, kKeyRightAlt = 165;

// ---- punctuation -------------------------------------------------------------------------------
// The punctuation keys of a US keyboard, by the character they type unshifted; 0 for any other.
constexpr int UsPunctuationKey(char32_t c) {
  switch (c) {
    case U';': return 186;
    case U'=': return 187;
    case U',': return 188;
    case U'-': return 189;
    case U'.': return 190;
    case U'/': return 191;
    case U'`': return 192;
    case U'[': return 219;
    case U'\\': return 220;
    case U']': return 221;
    case U'\'': return 222;
    default: return 0;
  }
}

}  // namespace orbivane
