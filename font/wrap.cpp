// Word wrapping: lines no wider than a width, broken after a space or an inner hyphen when one lies
// within the look-back, else split with a hyphen; 10 and 255 always end a line.
//
// NOTE: widths too narrow for the text are handled so that every line takes at least one character
// and the call always ends at the text's end:
//   - a line whose first character alone is wider than the width holds just that character;
//   - the hyphen split never takes the line's first character off (so no hyphen-only lines);
//     when taking characters off cannot make room for the hyphen that way, the line keeps the
//     longest start that fits with a hyphen, or else ends before the overflowing character
//     without one;
//   - with hyphenation off and no break place, the line ends before the overflowing character,
//     without a hyphen;
//   - the end of the text always ends the last line, whatever the width (negative included).
// Running widths are summed in 64 bits, so huge character widths cannot wrap around.
#include "font/wrap.h"

#include <string_view>

#include "font/wrap_internal.h"

namespace orbivane {
namespace {

using namespace wrapping;

// The module's sets (fixed when it starts) and its state: the records wraptext leaves behind.
const std::vector<int32_t> spacechars{32};
const std::vector<int32_t> hyphenchars{45};
const std::vector<int32_t> newlinechars{10, 255};

struct WrapModule {
  std::vector<linedata> wrappedlines;
};
WrapModule& wrapmodule() {
  static WrapModule m;
  return m;
}

// A code's width from the caller's function.
struct FnWidth {
  const CharWidthFn& cw;
  int64_t Code(int32_t c) const { return cw(c); }
  int64_t Advance(std::u16string_view text, int64_t i, int64_t) const { return cw(text[i]); }
  bool Joined(std::u16string_view, int64_t) const { return false; }
};

}  // namespace

std::vector<linedata> WrapLines(std::u16string_view text, int32_t width,
                                const std::array<int32_t, 256>& widths, int32_t lookback,
                                int32_t hyphenate, const String& suffix) {
  std::vector<linedata> lines;
  Wrap(text, width, TableWidth{widths}, lookback, hyphenate, suffix, lines, nullptr);
  return lines;
}

std::vector<linedata> WrapLines(std::u16string_view text, int32_t width, const CharWidthFn& cw,
                                int32_t lookback, int32_t hyphenate, const String& suffix) {
  std::vector<linedata> lines;
  Wrap(text, width, FnWidth{cw}, lookback, hyphenate, suffix, lines, nullptr);
  return lines;
}

// NOTE: the records go into the module's list in place, so a run of calls reuses its memory.
ObjectList<String> wraptext(const String& text, int32_t width, const CharWidthFn& cw,
                            int32_t lookback, int32_t hyphenate, const String& suffix) {
  ObjectList<String> out;
  Wrap(text, width, FnWidth{cw}, lookback, hyphenate, suffix, wrapmodule().wrappedlines, &out);
  return out;
}

ObjectList<String> wraptext(const String& text, int32_t width, const std::array<int32_t, 256>& widths,
                            int32_t lookback, int32_t hyphenate, const String& suffix) {
  ObjectList<String> out;
  Wrap(text, width, TableWidth{widths}, lookback, hyphenate, suffix, wrapmodule().wrappedlines,
       &out);
  return out;
}

const std::vector<linedata>& wrappedlines() { return wrapmodule().wrappedlines; }

int32_t charinset(int32_t c, const std::vector<int32_t>& set) {
  for (int32_t e : set)
    if (e == c) return 1;
  return 0;
}

int32_t ishyphenbreak(const String& text, int32_t k) {
  const int64_t n = static_cast<int64_t>(text.size());
  if (k < 1 || k >= n - 1) return 0;
  if (!charinset(text[k], hyphenchars)) return 0;
  auto ordinary = [](int32_t c) {
    return !charinset(c, hyphenchars) && !charinset(c, spacechars) && !charinset(c, newlinechars);
  };
  return ordinary(text[k - 1]) && ordinary(text[k + 1]) ? 1 : 0;
}

int32_t isnewline(int32_t c) { return c == 10 || c == 13 || c == 255 ? 1 : 0; }

}  // namespace orbivane
