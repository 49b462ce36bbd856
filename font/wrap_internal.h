// The word wrap itself, as a template over how characters are measured, for the font module's
// own measurers (a width table, a width function, a font's glyphs with their kerning). Not
// installed; the public interface is wrap.h (and font.h's WrapLines of a font).
//
//   Wrap(text, width, TableWidth{widths}, lookback, 1, u"", lines, nullptr);
//
// A measurer M has:
//   int64_t M.Code(int32_t c)                      the width of the code c alone (the hyphen's)
//   int64_t M.Advance(text, i, start)              the width the character at i adds to a line
//                                                  that starts at start (its kerning with the
//                                                  character before it on that line included)
//   bool M.Joined(text, i)                         true when text[i] belongs to the character
//                                                  before it (the low half of a surrogate pair):
//                                                  a line never ends just before it
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "wrap.h"

namespace orbivane::wrapping {

inline constexpr int32_t kHyphenChar = 45;     // the first of hyphenchars
inline constexpr int32_t kDefaultLookback = 9;

inline bool IsSpace(char16_t c) { return c == 32; }
inline bool IsHyphen(char16_t c) { return c == 45; }
inline bool IsLineEnd(char16_t c) { return c == 10 || c == 255; }

inline bool IsHyphenBreak(std::u16string_view text, int64_t k) {
  const int64_t n = static_cast<int64_t>(text.size());
  if (k < 1 || k >= n - 1 || !IsHyphen(text[k])) return false;
  auto ordinary = [](char16_t c) { return !IsHyphen(c) && !IsSpace(c) && !IsLineEnd(c); };
  return ordinary(text[k - 1]) && ordinary(text[k + 1]);
}

// A code's width from a table of 256, by its low 8 bits; no kerning, every unit on its own.
struct TableWidth {
  const std::array<int32_t, 256>& widths;
  int64_t Code(int32_t c) const { return widths[uint32_t(c) & 255u]; }
  int64_t Advance(std::u16string_view text, int64_t i, int64_t) const { return Code(text[i]); }
  bool Joined(std::u16string_view, int64_t) const { return false; }
};

// Wraps text; replaces the records in lines (keeping its capacity) and, when out is given, adds
// their texts (with the suffix) to out. See wrap.cpp for how too narrow widths are handled.
template <class M>
void Wrap(std::u16string_view text, int32_t width, const M& m, int32_t lookback,
          int32_t hyphenate, const String& suffix, std::vector<linedata>& lines,
          ObjectList<String>* out) {
  lines.clear();
  if (lookback == -1) lookback = kDefaultLookback;
  const int64_t n = static_cast<int64_t>(text.size());
  const int64_t hy = m.Code(kHyphenChar);

  // Emits text[from, to), a hyphen when asked, then the suffix.
  auto emit = [&](int64_t from, int64_t to, bool hyphen, int64_t w) {
    String s(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    if (hyphen) s.push_back(char16_t(kHyphenChar));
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
    const int64_t wi = m.Advance(text, i, start);
    w += wi;
    if (IsLineEnd(text[i])) {  // the line end stays on its line
      emit(start, i + 1, false, w);
      start = i + 1, i = start, w = 0;
      continue;
    }
    if (w <= width || m.Joined(text, i)) {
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
        removed += m.Advance(text, j, start);
      }
      if (!found) {
        removed = 0;
        j = i - 1;
        if (hyphenate != 0) {
          // Take characters off until they make room for a hyphen, keeping the first one (and
          // never half of a surrogate pair).
          int64_t extra = 0, taken = 0;
          while ((extra < hy || m.Joined(text, j + 1)) && j > start)
            extra += m.Advance(text, j, start), --j, ++taken;
          if (m.Joined(text, j + 1)) {  // only the first character is left, split from its half
            extra -= m.Advance(text, j + 1, start), ++j, --taken;
          }
          if (taken <= 1 && IsSpace(text[i])) {
            j += taken, skip = 1;  // the space that did not fit is dropped
            removed = 0;
          } else if (extra >= hy) {
            hyphen = true, removed = extra;
          } else {
            // Only the first character is left: keep the longest start of the line that still
            // fits with a hyphen, else end the line before i without one.
            const int64_t kept = w - wi;
            removed = 0;
            for (j = i - 1; j > start && (kept - removed + hy > width || m.Joined(text, j + 1)); --j)
              removed += m.Advance(text, j, start);
            if (kept - removed + hy <= width && !m.Joined(text, j + 1)) hyphen = true;
            else j = i - 1, removed = 0;
          }
        }
      }
      linew = w - wi - removed + (hyphen ? hy : 0);
    } else {
      // The line's first character alone is too wide: it makes the line, with its other half.
      while (j + 1 < n && m.Joined(text, j + 1)) ++j;
    }
    emit(start, j + 1, hyphen, linew);
    start = j + 1 + skip, i = start, w = 0;
  }
}

}  // namespace orbivane::wrapping
