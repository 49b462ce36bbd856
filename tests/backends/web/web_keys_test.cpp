// The browser's key events in virtual-key codes and typed characters, with the desktop backend's
// rules: letters by layout, the digit row by position, sides of the modifiers, US punctuation.
#include <gtest/gtest.h>

#include "backends/web/web_keys.h"

namespace orbivane {
namespace {

TEST(WebKeys, VirtualKeysFollowTheDesktopRules) {
  struct Row {
    const char *key, *code;
    int location, vk;
  } rows[] = {
      {"z", "KeyY", 0, 'Z'},            // QWERTZ: the key that types z
      {"Z", "KeyZ", 0, 'Z'},            // shifted letters too
      {"&", "Digit1", 0, '1'},          // AZERTY's digit row is still 1
      {"1", "Numpad1", 3, 97},          // the keypad by position
      {"Enter", "NumpadEnter", 3, 13},
      {"Enter", "Enter", 0, 13},
      {"Escape", "Escape", 0, 27},
      {" ", "Space", 0, 32},
      {"Shift", "ShiftLeft", 1, 160},
      {"Shift", "ShiftRight", 2, 161},
      {"Control", "ControlRight", 2, 163},
      {"Alt", "AltLeft", 1, 164},
      {"AltGraph", "AltRight", 2, 165},
      {"Backspace", "Backspace", 0, 8},
      {"Delete", "Delete", 0, 46},
      {"ArrowLeft", "ArrowLeft", 0, 37},
      {"Home", "Home", 0, 36},
      {"F1", "F1", 0, 112},
      {"F24", "F24", 0, 135},
      {";", "Semicolon", 0, 186},
      {":", "Semicolon", 0, 186},       // shifted punctuation: the key's US place
      {"ß", "Minus", 0, 189},           // a letter with no code of its own: its US place
      {",", "KeyM", 0, 188},            // AZERTY's comma types a comma
      {"й", "KeyQ", 0, 'Q'},            // Cyrillic: the US letter at that place
      {"Dead", "BracketLeft", 0, 219},  // a dead key: its place
      {"Unidentified", "", 0, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(VirtualKeyFromDom(r.key, r.code, r.location), r.vk) << r.key << " / " << r.code;
}

TEST(WebKeys, OnlyPrintableCharactersAreTyped) {
  EXPECT_EQ(TypedFromDom("a", false, false, false), u"a");
  EXPECT_EQ(TypedFromDom("A", false, false, false), u"A");
  EXPECT_EQ(TypedFromDom(" ", false, false, false), u" ");
  EXPECT_EQ(TypedFromDom("é", false, false, false), u"é");
  EXPECT_EQ(TypedFromDom("\xF0\x9F\x98\x80", false, false, false), u"\U0001F600");  // two UTF-16 units
  EXPECT_EQ(TypedFromDom("@", true, true, false), u"@");  // AltGr reports Ctrl and Alt
  for (const char* key : {"Enter", "Backspace", "Tab", "Dead", "Shift", "F5", "\x7F", "\xC2\x85"})
    EXPECT_EQ(TypedFromDom(key, false, false, false), u"") << key;
  EXPECT_EQ(TypedFromDom("c", true, false, false), u"");  // Ctrl+C is the field's copy
  EXPECT_EQ(TypedFromDom("v", false, false, true), u"");
}

}  // namespace
}  // namespace orbivane
