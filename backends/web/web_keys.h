// web_keys: the browser's keyboard events in the terms the polled input speaks. Plain functions of
// a KeyboardEvent's `key`, `code` and `location`, so they are tested without a browser.
//
//   int vk = VirtualKeyFromDom(e.key, e.code, e.location);   // "z", "KeyY", 0 -> 90 (QWERTZ)
//   for (char16_t c : TypedFromDom(e.key, e.ctrlKey, e.altKey, e.metaKey)) in.Type(c);
#pragma once

#include <string>
#include <string_view>

namespace orbivane {

// Windows virtual-key code of a key event, as the desktop backend gives it: letters by layout (the
// key that types z is 90 on any layout), the digit row by position (48..57), named keys by name,
// punctuation by the US key that types it, and anything else by the US key at its position. The
// left and right Shift, Ctrl and Alt are 160..165 (location 1 left, 2 right). 0 when it has none.
int VirtualKeyFromDom(std::string_view key, std::string_view code, int location);

// The UTF-16 code units a key event types: its `key` when that is one printable character (a name
// like "Enter" types nothing), and nothing while Ctrl (without Alt: AltGr reports both) or Meta is
// held.
std::u16string TypedFromDom(std::string_view key, bool ctrl, bool alt, bool meta);

}  // namespace orbivane
