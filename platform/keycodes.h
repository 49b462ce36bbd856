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
// Every key a window backend reports (backends/sdl/sdl_keys.cpp, backends/web/web_keys.cpp) has a
// name here; a key with no name gives no code at all.
constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyClear = 12, kKeyEnter = 13, kKeyPause = 19,
              kKeyCapsLock = 20, kKeyEscape = 27, kKeySpace = 32;
// The editing and moving keys.
constexpr int kKeyPageUp = 33, kKeyPageDown = 34, kKeyEnd = 35, kKeyHome = 36, kKeyLeft = 37, kKeyUp = 38,
              kKeyRight = 39, kKeyDown = 40, kKeySelect = 41, kKeyExecute = 43, kKeyPrintScreen = 44,
              kKeyInsert = 45, kKeyDelete = 46, kKeyHelp = 47;
// The system keys: left and right Windows (or Command, Super) key, the menu key, Sleep.
constexpr int kKeyLeftMeta = 91, kKeyRightMeta = 92, kKeyMenu = 93, kKeySleep = 95;
// The numeric keypad (its Enter is kKeyEnter).
constexpr int kKeyNumpad0 = 96, kKeyNumpad1 = 97, kKeyNumpad2 = 98, kKeyNumpad3 = 99, kKeyNumpad4 = 100,
              kKeyNumpad5 = 101, kKeyNumpad6 = 102, kKeyNumpad7 = 103, kKeyNumpad8 = 104, kKeyNumpad9 = 105;
constexpr int kKeyMultiply = 106, kKeyAdd = 107, kKeySeparator = 108, kKeySubtract = 109, kKeyDecimal = 110,
              kKeyDivide = 111, kKeyNumLock = 144, kKeyScrollLock = 145;
// The function keys F1 to F24.
constexpr int kKeyF1 = 112, kKeyF2 = 113, kKeyF3 = 114, kKeyF4 = 115, kKeyF5 = 116, kKeyF6 = 117,
              kKeyF7 = 118, kKeyF8 = 119, kKeyF9 = 120, kKeyF10 = 121, kKeyF11 = 122, kKeyF12 = 123,
              kKeyF13 = 124, kKeyF14 = 125, kKeyF15 = 126, kKeyF16 = 127, kKeyF17 = 128, kKeyF18 = 129,
              kKeyF19 = 130, kKeyF20 = 131, kKeyF21 = 132, kKeyF22 = 133, kKeyF23 = 134, kKeyF24 = 135;
// The modifiers, left and right apart.
constexpr int kKeyLeftShift = 160, kKeyRightShift = 161, kKeyLeftCtrl = 162, kKeyRightCtrl = 163,
              kKeyLeftAlt = 164, kKeyRightAlt = 165;
// The browser and media keys.
constexpr int kKeyBrowserBack = 166, kKeyBrowserForward = 167, kKeyBrowserRefresh = 168,
              kKeyBrowserStop = 169, kKeyBrowserSearch = 170, kKeyBrowserFavorites = 171,
              kKeyBrowserHome = 172, kKeyVolumeMute = 173, kKeyVolumeDown = 174, kKeyVolumeUp = 175,
              kKeyMediaNext = 176, kKeyMediaPrevious = 177, kKeyMediaStop = 178, kKeyMediaPlayPause = 179,
              kKeyLaunchMail = 180, kKeyLaunchMedia = 181, kKeyLaunchApp1 = 182, kKeyLaunchApp2 = 183;
// The punctuation keys, by what they type unshifted on a US keyboard; kKeyIntlBackslash is the
// key between the left Shift and Z that ISO keyboards have.
constexpr int kKeySemicolon = 186, kKeyEquals = 187, kKeyComma = 188, kKeyMinus = 189, kKeyPeriod = 190,
              kKeySlash = 191, kKeyBackquote = 192, kKeyLeftBracket = 219, kKeyBackslash = 220,
              kKeyRightBracket = 221, kKeyQuote = 222, kKeyIntlBackslash = 226;

// ---- punctuation -------------------------------------------------------------------------------
// The punctuation keys of a US keyboard, by the character they type unshifted; 0 for any other.
constexpr int UsPunctuationKey(char32_t c) {
  switch (c) {
    case U';': return kKeySemicolon;
    case U'=': return kKeyEquals;
    case U',': return kKeyComma;
    case U'-': return kKeyMinus;
    case U'.': return kKeyPeriod;
    case U'/': return kKeySlash;
    case U'`': return kKeyBackquote;
    case U'[': return kKeyLeftBracket;
    case U'\\': return kKeyBackslash;
    case U']': return kKeyRightBracket;
    case U'\'': return kKeyQuote;
    default: return 0;
  }
}

}  // namespace orbivane
