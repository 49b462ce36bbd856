// keycodes: what the window backends share of the Windows virtual-key codes that KeyDown speaks.
#pragma once

namespace orbivane {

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
