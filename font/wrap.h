// wrap: breaking text into lines no wider than a width, measured through a caller's width function.
// Prefers to break after a space or after a hyphen between two ordinary characters (looking back a
// limited number of characters), else splits the word with a hyphen; 10 and 255 always end a line.
// Every emitted line consumes at least one character, whatever the width (0 and negative included).
//
//   for (const linedata& l : WrapLines(text, 120, AdvanceTable(*font), 12)) ...  // with starts
//   ObjectList<String> lines = wraptext(text, 120, fontcharwidth, 12, 1, u"");  // the texts only
//
// NOTE: wraptext also leaves its records in wrappedlines() for the next caller to read, so its
// result depends on the call before; WrapLines returns them instead, and is what the library uses.
// Threads: wraptext and wrappedlines share the module's records: one thread. WrapLines keeps
// nothing (it calls only the width table or function it is given): any thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "../runtime/list.h"
#include "../runtime/strings.h"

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

// The lines of text wrapped at width, with their widths and start indexes; lookback -1 means the
// default (9). Code c measures widths[c & 255].
std::vector<linedata> WrapLines(std::u16string_view text, int32_t width,
                                const std::array<int32_t, 256>& widths, int32_t lookback = -1,
                                int32_t hyphenate = 1, const String& suffix = u"");
// The same through a width function.
std::vector<linedata> WrapLines(std::u16string_view text, int32_t width, const CharWidthFn& cw,
                                int32_t lookback = -1, int32_t hyphenate = 1,
                                const String& suffix = u"");

// The texts of the WrapLines lines; also leaves the records in wrappedlines().
ObjectList<String> wraptext(const String& text, int32_t width, const CharWidthFn& cw,
                            int32_t lookback = -1, int32_t hyphenate = 1, const String& suffix = u"");
// The same with a width table (no call per character).
ObjectList<String> wraptext(const String& text, int32_t width, const std::array<int32_t, 256>& widths,
                            int32_t lookback = -1, int32_t hyphenate = 1, const String& suffix = u"");
// The records of the most recent wraptext call (WrapLines leaves them alone).
const std::vector<linedata>& wrappedlines();

// 1 when c is an element of set.
int32_t charinset(int32_t c, const std::vector<int32_t>& set);
// 1 when text[k] is a hyphen between two ordinary characters.
int32_t ishyphenbreak(const String& text, int32_t k);
// 1 for 10, 13 and 255.
int32_t isnewline(int32_t c);

}  // namespace orbivane
