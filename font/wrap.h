// wrap: breaking text into lines no wider than a width, measured through a caller's width function.
// Prefers to break after a space or after a hyphen between two ordinary characters (looking back a
// limited number of characters), else splits the word with a hyphen; 10 and 255 always end a line.
// Every emitted line consumes at least one character, whatever the width (0 and negative included).
//
//   ObjectList<String> lines = wraptext(text, 120, fontcharwidth, 12, 1, u"");
//   for (const linedata& l : wrappedlines()) ...    // the same lines with widths and start indexes
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/list.h"
#include "runtime/strings.h"

namespace orbivane {

struct linedata {
  String text;            // the line as returned (suffix included)
  int32_t width = 0;      // sum of the line's own characters' widths (an added hyphen included)
  int32_t charstart = 0;  // index in the wrapped text of the line's first character
  static linedata Create(const String& text, int32_t width, int32_t charstart) {
    return linedata{text, width, charstart};
  }
};

using CharWidthFn = std::function<int32_t(int32_t)>;

// Wraps text at width; lookback -1 means the default (9). Also fills wrappedlines().
ObjectList<String> wraptext(const String& text, int32_t width, const CharWidthFn& cw,
                            int32_t lookback = -1, int32_t hyphenate = 1, const String& suffix = u"");
// The same with a width table: code c measures widths[c & 255] (no call per character).
ObjectList<String> wraptext(const String& text, int32_t width, const std::array<int32_t, 256>& widths,
                            int32_t lookback = -1, int32_t hyphenate = 1, const String& suffix = u"");
// The records of the most recent wraptext call.
const std::vector<linedata>& wrappedlines();

// 1 when c is an element of set.
int32_t charinset(int32_t c, const std::vector<int32_t>& set);
// 1 when text[k] is a hyphen between two ordinary characters.
int32_t ishyphenbreak(const String& text, int32_t k);
// 1 for 10, 13 and 255.
int32_t isnewline(int32_t c);

}  // namespace orbivane
