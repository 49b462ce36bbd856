// Browser key events to virtual-key codes and typed characters; the same rules as the desktop
// backend's (backends/sdl/sdl_keys.cpp), spoken in the DOM's names.
#include "backends/web/web_keys.h"

#include <cstdint>

#include "platform/keycodes.h"
#include "runtime/strings.h"

namespace orbivane {

namespace {

// Turns a browser key event into a key code and into typed text, by two functions that share no
// state and can be called in either order. The key code comes from a chain of rules where the
// first match wins: physical position for the digit row, keypad and modifiers, then the character
// or name the layout gives, then position again as a fallback. The constant tables serve that
// chain through Find, whose 0 means no match and passes control on. Typed text uses only the key
// string and the modifier flags.
struct Named {
  std::string_view name;
  int code;
};

// Keys that type nothing, by their `key` name.
constexpr Named kNamedKeys[] = {
    {"Backspace", kKeyBackspace}, {"Tab", kKeyTab}, {"Clear", kKeyClear}, {"Enter", kKeyEnter},
    {"Pause", kKeyPause}, {"CapsLock", kKeyCapsLock}, {"Escape", kKeyEscape}, {"PageUp", kKeyPageUp},
    {"PageDown", kKeyPageDown}, {"End", kKeyEnd}, {"Home", kKeyHome}, {"ArrowLeft", kKeyLeft},
    {"ArrowUp", kKeyUp}, {"ArrowRight", kKeyRight}, {"ArrowDown", kKeyDown}, {"Select", kKeySelect},
    {"Execute", kKeyExecute}, {"PrintScreen", kKeyPrintScreen}, {"Insert", kKeyInsert},
    {"Delete", kKeyDelete}, {"Help", kKeyHelp}, {"ContextMenu", kKeyMenu}, {"Standby", kKeySleep},
    {"NumLock", kKeyNumLock}, {"ScrollLock", kKeyScrollLock}, {"BrowserBack", kKeyBrowserBack},
    {"BrowserForward", kKeyBrowserForward}, {"BrowserRefresh", kKeyBrowserRefresh},
    {"BrowserStop", kKeyBrowserStop}, {"BrowserSearch", kKeyBrowserSearch},
    {"BrowserFavorites", kKeyBrowserFavorites}, {"BrowserHome", kKeyBrowserHome},
    {"AudioVolumeMute", kKeyVolumeMute}, {"AudioVolumeDown", kKeyVolumeDown},
    {"AudioVolumeUp", kKeyVolumeUp}, {"MediaTrackNext", kKeyMediaNext},
    {"MediaTrackPrevious", kKeyMediaPrevious}, {"MediaStop", kKeyMediaStop},
    {"MediaPlayPause", kKeyMediaPlayPause}, {"LaunchMail", kKeyLaunchMail},
    {"LaunchMediaPlayer", kKeyLaunchMedia}, {"LaunchApplication1", kKeyLaunchApp1},
    {"LaunchApplication2", kKeyLaunchApp2}};

// Keys known by their position, by `code`: the keypad and the modifiers' sides.
constexpr Named kCodeKeys[] = {
    {"Numpad0", kKeyNumpad0}, {"Numpad1", kKeyNumpad1}, {"Numpad2", kKeyNumpad2}, {"Numpad3", kKeyNumpad3},
    {"Numpad4", kKeyNumpad4}, {"Numpad5", kKeyNumpad5}, {"Numpad6", kKeyNumpad6}, {"Numpad7", kKeyNumpad7},
    {"Numpad8", kKeyNumpad8}, {"Numpad9", kKeyNumpad9}, {"NumpadMultiply", kKeyMultiply},
    {"NumpadAdd", kKeyAdd}, {"NumpadComma", kKeySeparator}, {"NumpadSubtract", kKeySubtract},
    {"NumpadDecimal", kKeyDecimal}, {"NumpadDivide", kKeyDivide}, {"NumpadEnter", kKeyEnter},
    {"ShiftLeft", kKeyLeftShift}, {"ShiftRight", kKeyRightShift}, {"ControlLeft", kKeyLeftCtrl},
    {"ControlRight", kKeyRightCtrl}, {"AltLeft", kKeyLeftAlt}, {"AltRight", kKeyRightAlt},
    {"MetaLeft", kKeyLeftMeta}, {"MetaRight", kKeyRightMeta}, {"OSLeft", kKeyLeftMeta},
    {"OSRight", kKeyRightMeta}};

// The code of the key at this position on a US keyboard.
constexpr Named kUsPositions[] = {
    {"Semicolon", kKeySemicolon}, {"Equal", kKeyEquals}, {"Comma", kKeyComma}, {"Minus", kKeyMinus},
    {"Period", kKeyPeriod}, {"Slash", kKeySlash}, {"Backquote", kKeyBackquote},
    {"BracketLeft", kKeyLeftBracket}, {"Backslash", kKeyBackslash}, {"BracketRight", kKeyRightBracket},
    {"Quote", kKeyQuote}, {"IntlBackslash", kKeyIntlBackslash}, {"Space", kKeySpace}};

// Linear scan that returns the first match. Since 0 signals a miss, no table entry may carry code
// 0.
int Find(const Named* table, std::size_t n, std::string_view name) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].name == name) return table[i].code;
  return 0;
}

template <std::size_t N>
int Find(const Named (&table)[N], std::string_view name) {
  return Find(table, N, name);
}

}  // namespace

int VirtualKeyFromDom(std::string_view key, std::string_view code, int location) {
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  // Must precede the lookups by key: with NumLock off, keypad 7 reports key "Home" and code
  // "Numpad7", and has to stay kKeyNumpad7.
  if (int vk = Find(kCodeKeys, code)) return vk;
  // Reached when code did not name the side, for instance when it is empty.
  if (key == "Shift" || key == "Control" || key == "Alt") {
    const int left = key == "Shift" ? kKeyLeftShift : key == "Control" ? kKeyLeftCtrl : kKeyLeftAlt;
    // Relies on each right-hand code being its left one plus 1, so Shift at location 2 gives 160 +
    // 1 = 161. Other locations, 0 included, count as left.
    return location == 2 ? left + 1 : left;
  }
  // One byte means ASCII; an accented letter takes several bytes in UTF-8 and falls through to the
  // position rules.
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;  // a layout that types digits elsewhere
    if (c == ' ') return kKeySpace;
    if (int vk = UsPunctuationKey(static_cast<unsigned char>(c))) return vk;
  }
  // "F12" gives n = 12 and kKeyF1 + 11, which needs consecutive F codes. "F0" and "F25" fail the
  // range test and go on to the lookups below.
  if (key.size() > 1 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    int n = 0;
    for (char d : key.substr(1)) n = n * 10 + (d - '0');
    if (n >= 1 && n <= 24) return kKeyF1 + n - 1;
  }
  if (int vk = Find(kNamedKeys, key)) return vk;
  // Gives non-Latin layouts their letter keys: a Cyrillic "я" with code "KeyZ" returns 'Z', 90.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  return Find(kUsPositions, code);
}

std::u16string TypedFromDom(std::string_view key, bool ctrl, bool alt, bool meta) {
  if (meta || (ctrl && !alt)) return {};
  // Length is judged in UTF-16 units, as "é" is two bytes but one unit.
  const std::u16string units = FromUtf8(key);
  // A leading high surrogate admits a character outside the BMP as two units, while a two-letter
  // name such as "F1" is rejected.
  const bool one = units.size() == 1 || (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00);
  if (!one) return {};  // a key name, or a dead key's "Dead"
  const char16_t c = units[0];
  // Drops the control ranges 0 to 31 and 127 to 159; surrogates lie above both.
  if (c < 32 || (c >= 127 && c < 160)) return {};
  return units;
}

}  // namespace orbivane
