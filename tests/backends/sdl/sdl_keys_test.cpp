// The table from SDL key codes to Windows virtual-key codes, and the browser's table beside it.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "backends/sdl/sdl_backend.h"
#include "backends/web/web_keys.h"
#include "platform/keycodes.h"

namespace orbivane {
namespace {

// One expected translation: a key as SDL reports it, by key code and by scan code, with the number
// VirtualKeyFromSdl must return for that pair. Both halves are needed because neither settles
// every row alone: SDLK_z at scan code Y must give 90, so the key code decides there, while
// SDLK_AMPERSAND at scan code 1 must give 49, so the place decides. Rows are filled by position,
// so the order of the fields is part of the table.
struct KeyCase {
  // Printed when the row fails. The expected number alone would not identify it, since several
  // rows share one, such as 13 for both Enter keys.
  const char* note;
  // What the key means in the current layout. SDL uses the character's own code for a key that
  // types one, which is why 0xE0 and 0x0444 can stand in the table as plain numbers.
  SDL_Keycode key;
  // Where the key sits, named after the US keyboard whatever the layout prints on it.
  SDL_Scancode scan;
  // A literal number instead of a constant from platform/keycodes.h, so a changed constant cannot
  // change the expectation with it; 0 means the key has no code.
  int vk;
};

// Beyond the layout rules, the rows hold distinctions that are easy to lose: keypad digits give 96
// to 105 and not the 48 to 57 of the top row, and left and right modifiers keep separate codes.
TEST(SdlKeys, MapsToVirtualKeyCodes) {
  // Function keys are checked at the ends of two runs, F1 to F12 (112 to 123) and F13 to F24 (124
  // to 135), because SDL's own codes jump between F12 and F13 while the expected ones go straight
  // on.
  const KeyCase cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, 65},
      {"z", SDLK_z, SDL_SCANCODE_Z, 90},
      // QWERTZ: the key labelled Z sits where US keyboards have Y; letters follow the layout.
      {"z on QWERTZ", SDLK_z, SDL_SCANCODE_Y, 90},
      {"y on QWERTZ", SDLK_y, SDL_SCANCODE_Z, 89},
      // AZERTY: the top row types & é " ... yet gives the digit codes, as it does on Windows.
      {"1 on AZERTY", SDLK_AMPERSAND, SDL_SCANCODE_1, 49},
      {"0 on AZERTY", 0xE0 /* à */, SDL_SCANCODE_0, 48},
      {"9", SDLK_9, SDL_SCANCODE_9, 57},
      // A letter of no Latin layout: the key at that place on a US keyboard.
      {"Cyrillic ef", 0x0444, SDL_SCANCODE_A, 65},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
      {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 9},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
      {"End", SDLK_END, SDL_SCANCODE_END, 35},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 36},
      {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
      {"up", SDLK_UP, SDL_SCANCODE_UP, 38},
      {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
      {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
      {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
      {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 112},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 123},
      {"F13", SDLK_F13, SDL_SCANCODE_F13, 124},
      {"F24", SDLK_F24, SDL_SCANCODE_F24, 135},
      {"keypad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
      {"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, 97},
      {"keypad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
      {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 106},
      {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 107},
      {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 109},
      {"keypad .", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 110},
      {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 111},
      {";", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186},
      {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 187},
      {",", SDLK_COMMA, SDL_SCANCODE_COMMA, 188},
      {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
      {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, 190},
      {"/", SDLK_SLASH, SDL_SCANCODE_SLASH, 191},
      {"`", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192},
      {"[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 219},
      {"\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 220},
      {"]", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 221},
      {"'", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222},
      {"ISO key beside left Shift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 226},
      {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 160},
      {"right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 161},
      {"left Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, 162},
      {"right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, 163},
      {"left Alt", SDLK_LALT, SDL_SCANCODE_LALT, 164},
      {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, 165},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
      {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 144},
      {"no virtual key", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
  for (const KeyCase& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.key, c.scan), c.vk) << c.note;
}

// The keys that type nothing, as the desktop and the browser report them: the same key gets the
// same name on both.
TEST(SdlKeys, TheDesktopAndTheBrowserNameEveryKeyAlike) {
  // One key described twice, once per source, with a single expected name for both. A new row
  // needs both descriptions.
  struct Row {
    const char* note;
    SDL_Keycode key;
    SDL_Scancode scan;
    // The browser's key and code strings. They often match but need not: Sleep arrives as
    // "Standby" with code "Sleep", and keypad 3 as "3" with "Numpad3".
    const char *domkey, *domcode;
    // The location follows the DOM's numbering: 0 standard, 1 left, 2 right, 3 keypad.
    int location, name;
  } rows[] = {
      {"F5", SDLK_F5, SDL_SCANCODE_F5, "F5", "F5", 0, kKeyF5},
      {"F13", SDLK_F13, SDL_SCANCODE_F13, "F13", "F13", 0, kKeyF13},
      {"F24", SDLK_F24, SDL_SCANCODE_F24, "F24", "F24", 0, kKeyF24},
      {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, "PageUp", "PageUp", 0, kKeyPageUp},
      {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, "PageDown", "PageDown", 0, kKeyPageDown},
      {"Insert", SDLK_INSERT, SDL_SCANCODE_INSERT, "Insert", "Insert", 0, kKeyInsert},
      {"Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, "Pause", "Pause", 0, kKeyPause},
      {"Print Screen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, "PrintScreen", "PrintScreen", 0, kKeyPrintScreen},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, "CapsLock", "CapsLock", 0, kKeyCapsLock},
      {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, "ScrollLock", "ScrollLock", 0, kKeyScrollLock},
      {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, "NumLock", "NumLock", 0, kKeyNumLock},
      {"keypad 3", SDLK_KP_3, SDL_SCANCODE_KP_3, "3", "Numpad3", 3, kKeyNumpad3},
      {"keypad decimal", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, ".", "NumpadDecimal", 3, kKeyDecimal},
      {"keypad comma", SDLK_KP_COMMA, SDL_SCANCODE_KP_COMMA, ",", "NumpadComma", 3, kKeySeparator},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, "Enter", "NumpadEnter", 3, kKeyEnter},
      {"menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, "ContextMenu", "ContextMenu", 0, kKeyMenu},
      {"left Windows", SDLK_LGUI, SDL_SCANCODE_LGUI, "Meta", "MetaLeft", 1, kKeyLeftMeta},
      {"right Windows", SDLK_RGUI, SDL_SCANCODE_RGUI, "Meta", "MetaRight", 2, kKeyRightMeta},
      {"Sleep", SDLK_SLEEP, SDL_SCANCODE_SLEEP, "Standby", "Sleep", 0, kKeySleep},
      {"Help", SDLK_HELP, SDL_SCANCODE_HELP, "Help", "Help", 0, kKeyHelp},
      {"volume up", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, "AudioVolumeUp", "AudioVolumeUp", 0, kKeyVolumeUp},
      {"play", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, "MediaPlayPause", "MediaPlayPause", 0, kKeyMediaPlayPause},
      {"browser back", SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, "BrowserBack", "BrowserBack", 0, kKeyBrowserBack},
      {"ISO key beside left Shift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, "<", "IntlBackslash", 0,
       kKeyIntlBackslash},
      {"right Alt", SDLK_RALT, SDL_SCANCODE_RALT, "AltGraph", "AltRight", 2, kKeyRightAlt},
  };
  for (const Row& r : rows) {
    // Each side is compared with the expected name and not just with the other, so two tables
    // wrong in the same way still fail.
    EXPECT_EQ(VirtualKeyFromSdl(r.key, r.scan), r.name) << r.note << " on the desktop";
    EXPECT_EQ(VirtualKeyFromDom(r.domkey, r.domcode, r.location), r.name) << r.note << " in the browser";
  }
}

}  // namespace
}  // namespace orbivane
