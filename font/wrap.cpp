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

namespace orbivane {
namespace {

// The module's sets (fixed when it starts) and its state: the records wraptext leaves behind.
const std::vector<int32_t> spacechars{32};
const std::vector<int32_t> hyphenchars{45};
const std::vector<int32_t> newlinechars{10, 255};
constexpr int32_t hyphenchar = 45;  // the first of hyphenchars
constexpr int32_t defaultlookback = 9;

struct WrapModule {
  std::vector<linedata> wrappedlines;
};
WrapModule& wrapmodule() {
  static WrapModule m;
  return m;
}

// The same sets as above, for the inner loop.
inline bool IsSpace(char16_t c) { return c == 32; }
inline bool IsHyphen(char16_t c) { return c == 45; }
inline bool IsLineEnd(char16_t c) { return c == 10 || c == 255; }

bool IsHyphenBreak(std::u16string_view text, int64_t k) {
  const int64_t n = static_cast<int64_t>(text.size());
  if (k < 1 || k >= n - 1 || !IsHyphen(text[k])) return false;
  auto ordinary = [](char16_t c) { return !IsHyphen(c) && !IsSpace(c) && !IsLineEnd(c); };
  return ordinary(text[k - 1]) && ordinary(text[k + 1]);
}

// The wrapping itself; cw(code) gives a character's width as int64. Replaces the records in lines
// (keeping its capacity) and, when out is given, adds their texts (with the suffix) to out.
template <class Width>
void Wrap(std::u16string_view text, int32_t width, const Width& cw, int32_t lookback,
          int32_t hyphenate, const String& suffix, std::vector<linedata>& lines,
          ObjectList<String>* out) {
  lines.clear();
  if (lookback == -1) lookback = defaultlookback;
  const int64_t n = static_cast<int64_t>(text.size());
  const int64_t hy = cw(hyphenchar);

  // Emits text[from, to), a hyphen when asked, then the suffix.
  auto emit = [&](int64_t from, int64_t to, bool hyphen, int64_t w) {
    String s(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    if (hyphen) s.push_back(char16_t(hyphenchar));
    s += suffix;
    if (out) out->AddLast(s);
    lines.push_back(linedata{std::move(s), static_cast<int32_t>(w), static_cast<int32_t>(from)});
  };

  int64_t i = 0, start = 0, w = 0;  // w: width of text[start..i]
  for (;;) {
    if (i >= n) {  // the end of the text ends the last line (empty after a final line end)
      emit(start, n, false, w);
      return;
    }
    const int64_t wi = cw(text[i]);
    w += wi;
    if (IsLineEnd(text[i])) {  // the line end stays on its line
      emit(start, i + 1, false, w);
      start = i + 1, i = start, w = 0;
      continue;
    }
    if (w <= width) {
      ++i;
      continue;
    }

    // The character at i does not fit: the line ends at j (inclusive).
    int64_t j = i;
    int64_t linew = wi;
    bool hyphen = false;
    int64_t skip = 0;
    if (i > start) {
      // Look back for a space or an inner hyphen, never at the line's first character.
      bool found = false;
      int64_t removed = 0;  // widths of text[j + 1 .. i - 1]
      for (j = i - 1; j > start && i - j < lookback; --j) {
        if (IsSpace(text[j]) || IsHyphenBreak(text, j)) {
          found = true;
          break;
        }
        removed += cw(text[j]);
      }
      if (!found) {
        removed = 0;
        j = i - 1;
        if (hyphenate != 0) {
          // Take characters off until they make room for a hyphen, keeping the first one.
          int64_t extra = 0, m = 0;
          while (extra < hy && j > start) extra += cw(text[j--]), ++m;
          if (m <= 1 && IsSpace(text[i])) {
            j += m, skip = 1;  // the space that did not fit is dropped
          } else if (extra >= hy) {
            hyphen = true, removed = extra;
          } else {
            // Only the first character is left: keep the longest start of the line that still
            // fits with a hyphen, else end the line before i without one.
            const int64_t kept = w - wi;
            for (j = i - 1; j > start && kept - removed + hy > width; --j) removed += cw(text[j]);
            if (kept - removed + hy <= width) hyphen = true;
            else j = i - 1, removed = 0;
          }
        }
      }
      linew = w - wi - removed + (hyphen ? hy : 0);
    }
    emit(start, j + 1, hyphen, linew);
    start = j + 1 + skip, i = start, w = 0;
  }
}

// A code's width from a table of 256, by its low 8 bits.
struct TableWidth {
  const std::array<int32_t, 256>& widths;
  int64_t operator()(int32_t c) const { return widths[uint32_t(c) & 255u]; }
};
// A code's width from the caller's function.
struct FnWidth {
  const CharWidthFn& cw;
  int64_t operator()(int32_t c) const { return cw(c); }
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
