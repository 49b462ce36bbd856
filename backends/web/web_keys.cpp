// Browser key events to virtual-key codes and typed characters; the same rules as the desktop
// backend's (backends/sdl/sdl_keys.cpp), spoken in the DOM's names.
#include "backends/web/web_keys.h"

#include <cstdint>

#include "platform/keycodes.h"
#include "runtime/strings.h"

namespace orbivane {

namespace {

// Turns one DOM key event into a virtual-key code and, separately, into the UTF-16 units it types.
// The two functions share no state, so either may be called alone and in any order. The key code
// comes from a chain of rules in which the first match wins: physical position for digits, keypad
// and modifiers, then the character or name the layout gives, then position again as a fallback.
// The tables feed that chain, and 0 means that no rule matched.
struct Named {
  std::string_view name;
  int code;
};

// Keys that type nothing, by their `key` name.
constexpr Named kNamedKeys[] = {
    {"Backspace", 8}, {"Tab", 9}, {"Clear", 12}, {"Enter", 13}, {"Pause", 19}, {"CapsLock", 20},
    {"Escape", 27}, {"PageUp", 33}, {"PageDown", 34}, {"End", 35}, {"Home", 36}, {"ArrowLeft", 37},
    {"ArrowUp", 38}, {"ArrowRight", 39}, {"ArrowDown", 40}, {"Select", 41}, {"Execute", 43},
    {"PrintScreen", 44}, {"Insert", 45}, {"Delete", 46}, {"Help", 47}, {"ContextMenu", 93},
    {"NumLock", 144}, {"ScrollLock", 145}, {"BrowserBack", 166}, {"BrowserForward", 167},
    {"BrowserRefresh", 168}, {"BrowserStop", 169}, {"BrowserSearch", 170}, {"BrowserFavorites", 171},
    {"BrowserHome", 172}, {"AudioVolumeMute", 173}, {"AudioVolumeDown", 174}, {"AudioVolumeUp", 175},
    {"MediaTrackNext", 176}, {"MediaTrackPrevious", 177}, {"MediaStop", 178}, {"MediaPlayPause", 179},
    {"LaunchMail", 180}, {"LaunchMediaPlayer", 181}, {"LaunchApplication1", 182},
    {"LaunchApplication2", 183}};

// Keys known by their position, by `code`: the keypad and the modifiers' sides.
constexpr Named kCodeKeys[] = {
    {"Numpad0", 96}, {"Numpad1", 97}, {"Numpad2", 98}, {"Numpad3", 99}, {"Numpad4", 100},
    {"Numpad5", 101}, {"Numpad6", 102}, {"Numpad7", 103}, {"Numpad8", 104}, {"Numpad9", 105},
    {"NumpadMultiply", 106}, {"NumpadAdd", 107}, {"NumpadComma", 108}, {"NumpadSubtract", 109},
    {"NumpadDecimal", 110}, {"NumpadDivide", 111}, {"NumpadEnter", 13}, {"ShiftLeft", 160},
    {"ShiftRight", 161}, {"ControlLeft", 162}, {"ControlRight", 163}, {"AltLeft", 164},
    {"AltRight", 165}, {"MetaLeft", 91}, {"MetaRight", 92}, {"OSLeft", 91}, {"OSRight", 92}};

// The code of the key at this position on a US keyboard.
constexpr Named kUsPositions[] = {
    {"Semicolon", 186}, {"Equal", 187}, {"Comma", 188}, {"Minus", 189}, {"Period", 190},
    {"Slash", 191}, {"Backquote", 192}, {"BracketLeft", 219}, {"Backslash", 220},
    {"BracketRight", 221}, {"Quote", 222}, {"IntlBackslash", 226}, {"Space", 32}};

// Returns the first exact match. Since 0 stands for not found and callers test it as false, no
// table entry may carry code 0.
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
  // Must come before the character rules: Numpad1 reports key "1", which would otherwise give 49
  // instead of 97.
  if (int vk = Find(kCodeKeys, code)) return vk;
  if (key == "Shift" || key == "Control" || key == "Alt") {
    const int left = key == "Shift" ? 160 : key == "Control" ? 162 : 164;
    // Each right-hand code is its left one plus 1, so Control at location 2 gives 163; any other
    // location counts as left.
    return location == 2 ? left + 1 : left;
  }
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') return c;
    if (c >= '0' && c <= '9') return c;  // a layout that types digits elsewhere
    if (c == ' ') return 32;
    if (int vk = UsPunctuationKey(static_cast<unsigned char>(c))) return vk;
  }
  // The size test leaves a plain "F" to the letter rule above. "F5" gives 111 + 5 = 116, while
  // "F25" falls through.
  if (key.size() > 1 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    int n = 0;
    for (char d : key.substr(1)) n = n * 10 + (d - '0');
    if (n >= 1 && n <= 24) return 111 + n;
  }
  if (int vk = Find(kNamedKeys, key)) return vk;
  // Reached when the layout's character is not ASCII: a Cyrillic letter on KeyZ still gives 90.
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
  return Find(kUsPositions, code);
}

std::u16string TypedFromDom(std::string_view key, bool ctrl, bool alt, bool meta) {
  if (meta || (ctrl && !alt)) return {};
  const std::u16string units = FromUtf8(key);
  // A character beyond U+FFFF arrives as two units led by a high surrogate; "F5" also has two
  // units but fails that test.
  const bool one = units.size() == 1 || (units.size() == 2 && units[0] >= 0xD800 && units[0] < 0xDC00);
  if (!one) return {};  // a key name, or a dead key's "Dead"
  const char16_t c = units[0];
  // Drops the control characters, 0 to 31 and 127 to 159.
  if (c < 32 || (c >= 127 && c < 160)) return {};
  return units;
}

}  // namespace orbivane
