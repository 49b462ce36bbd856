// Word wrapping: the worked examples, the line records, break places, and widths too narrow for
// the text (every line takes at least one character and the call ends).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "font/wrap.h"

namespace orbivane {
namespace {

// Lines as byte strings, one byte per code (the texts here are Latin-1).
std::vector<std::string> Narrow(const ObjectList<String>& lines) {
  std::vector<std::string> out;
  for (const String& l : lines) out.push_back(std::string(l.begin(), l.end()));
  return out;
}

int32_t Unit(int32_t) { return 1; }

// Records as (text, width, start), the text as UTF-8.
std::vector<std::tuple<std::string, int32_t, int32_t>> Records(const std::vector<linedata>& lines) {
  std::vector<std::tuple<std::string, int32_t, int32_t>> out;
  for (const linedata& l : lines) out.emplace_back(ToUtf8(l.text), l.width, l.charstart);
  return out;
}

// Widths by character, 1 for any other.
CharWidthFn Widths(std::map<char16_t, int32_t> w, int32_t other = 1) {
  return [w, other](int32_t c) {
    auto it = w.find(char16_t(c));
    return it == w.end() ? other : it->second;
  };
}

TEST(Wrap, WorkedExamples) {
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"the quick brown fox", 10, {"the quick ", "brown fox"}},
      {"extraordinarily", 6, {"extra-", "ordin-", "arily"}},
      {"a well-known word", 8, {"a well-", "known ", "word"}},
      {"abc def", 3, {"abc", "def"}},
      {"line one\nline two", 20, {"line one\n", "line two"}},
      // The space 18 characters back is out of the look-back's reach: the word is split.
      {"a abcdefghijklmnopqrst", 19, {"a abcdefghijklmnop-", "qrst"}},
      {"ends here\n", 20, {"ends here\n", ""}},
      {"", 5, {""}},
      {"a\rb", 5, {"a\rb"}},  // 13 is an ordinary character here
      {"x\xff" "y", 5, {"x\xff", "y"}},
  };
  for (const Case& c : cases) {
    String text = Str(c.text);
    EXPECT_EQ(Narrow(wraptext(text, c.width, Unit, 15, 1, u"")), c.lines) << c.text;
    // The width-table form gives the same lines.
    std::array<int32_t, 256> ones;
    ones.fill(1);
    EXPECT_EQ(Narrow(wraptext(text, c.width, ones, 15, 1, u"")), c.lines) << c.text << " (table)";
  }
}

TEST(Wrap, LookBackDefaultsToNine) {
  // The space is 10 characters back from the overflow: look-back 15 finds it, the default does not.
  String text = Str("abc defghijklm");
  EXPECT_EQ(Narrow(wraptext(text, 13, Unit, 15)), (std::vector<std::string>{"abc ", "defghijklm"}));
  EXPECT_EQ(Narrow(wraptext(text, 13, Unit, -1)), (std::vector<std::string>{"abc defghijk-", "lm"}));
}

TEST(Wrap, RecordsHoldOwnWidthAndStart) {
  // Widths 2 for letters, 1 for space and hyphen: a recorded width is the line's own characters
  // (an added hyphen included), never the running width that still held the overflowing one.
  auto cw = Widths({{u' ', 1}, {u'-', 1}}, 2);
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::tuple<std::string, int32_t, int32_t>> records;
  } cases[] = {
      {"a well-known word", 16, {{"a well-", 12, 0}, {"known ", 11, 7}, {"word", 8, 13}}},
      {"extraordinary", 11, {{"extr-", 9, 0}, {"aord-", 9, 4}, {"inary", 10, 8}}},
      {"abc def", 6, {{"abc", 6, 0}, {"def", 6, 4}}},
      {"ab\ncd", 20, {{"ab\n", 6, 0}, {"cd", 4, 3}}},
  };
  for (const Case& c : cases) {
    wraptext(Str(c.text), c.width, cw, 15, 1, u"");
    EXPECT_EQ(Records(wrappedlines()), c.records) << c.text;
    EXPECT_EQ(Records(WrapLines(Str(c.text), c.width, cw, 15)), c.records) << c.text << " (returned)";
  }
}

// Mend: the records came only through wrappedlines(), which the next call replaces, so what a
// caller read depended on the calls in between. WrapLines returns them and leaves that list alone.
TEST(Wrap, WrapLinesReturnsItsRecordsAndLeavesTheListAlone) {
  wraptext(Str("ab\ncd"), 20, Unit, 15, 1, u"");
  const auto before = Records(wrappedlines());
  std::array<int32_t, 256> ones;
  ones.fill(1);
  const std::vector<linedata> lines = WrapLines(Str("abc def"), 3, ones, 15);
  using R = std::tuple<std::string, int32_t, int32_t>;
  EXPECT_EQ(Records(lines), (std::vector<R>{{"abc", 3, 0}, {"def", 3, 4}}));
  EXPECT_EQ(Records(wrappedlines()), before) << "the list still holds the wraptext call's records";
}

TEST(Wrap, SuffixOnEveryLine) {
  ObjectList<String> lines = wraptext(Str("ab cd\n"), 3, Unit, 15, 1, u"|");
  EXPECT_EQ(Narrow(lines), (std::vector<std::string>{"ab |", "cd\n|", "|"}));
  EXPECT_EQ(ToUtf8(wrappedlines().back().text), "|");
}

TEST(Wrap, HyphenBreakPlaces) {
  struct Case {
    const char* text;
    int32_t k;
    int32_t expected;
  } cases[] = {
      {"a-b", 1, 1},   {"-ab", 0, 0},  {"ab-", 2, 0},  {"a -b", 2, 0}, {"a- b", 1, 0},
      {"a--b", 1, 0},  {"a\n-b", 2, 0}, {"a-b", -1, 0}, {"a-b", 3, 0},  {"abc", 1, 0},
      {"\xff-b", 1, 0}, {"\r-b", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ishyphenbreak(Str(c.text), c.k), c.expected) << c.text << " at " << c.k;
}

TEST(Wrap, SetsAndLineEnds) {
  EXPECT_EQ(charinset(45, {45}), 1);
  EXPECT_EQ(charinset(32, {45}), 0);
  EXPECT_EQ(charinset(32, {}), 0);
  for (int32_t c : {10, 13, 255}) EXPECT_EQ(isnewline(c), 1) << c;
  for (int32_t c : {0, 9, 11, 32, 254, 256, 266, 511}) EXPECT_EQ(isnewline(c), 0) << c;
}

// ---- widths too narrow for the text ----------------------------------------------------------

TEST(Wrap, HyphenSplitKeepsAFirstCharacter) {
  // Two characters of width 7, a hyphen of width 3, width 12: the split must not leave a
  // hyphen-only line behind (which would never move on).
  auto cw = Widths({{u'-', 3}}, 7);
  EXPECT_EQ(Narrow(wraptext(Str("ab"), 12, cw, 15)), (std::vector<std::string>{"a-", "b"}));
  EXPECT_EQ(wrappedlines()[0].width, 10);
  // Exactly one character wide: no room for a hyphen, so the line ends without one.
  EXPECT_EQ(Narrow(wraptext(Str("abc"), 7, cw, 15)), (std::vector<std::string>{"a", "b", "c"}));
  // Zero-width characters before the overflow: the line keeps them and gets its hyphen.
  auto zero = Widths({{u'z', 0}, {u'W', 10}, {u'-', 3}});
  EXPECT_EQ(Narrow(wraptext(Str("zzzW"), 5, zero, 15)), (std::vector<std::string>{"zzz-", "W", ""}));
}

TEST(Wrap, NoHyphenationBreaksBeforeTheOverflow) {
  EXPECT_EQ(Narrow(wraptext(Str("abcdef"), 4, Unit, 15, 0)), (std::vector<std::string>{"abcd", "ef"}));
  EXPECT_EQ(wrappedlines()[0].width, 4);
  // A break place still wins.
  EXPECT_EQ(Narrow(wraptext(Str("ab cdef"), 5, Unit, 15, 0)),
            (std::vector<std::string>{"ab ", "cdef"}));
}

TEST(Wrap, WidthBelowOneCharacter) {
  for (int32_t width : {0, -1, INT32_MIN}) {
    EXPECT_EQ(Narrow(wraptext(Str("ab c"), width, Unit, 15)),
              (std::vector<std::string>{"a", "b", " ", "c", ""}))
        << width;
    EXPECT_EQ(Narrow(wraptext(u"", width, Unit, 15)), (std::vector<std::string>{""})) << width;
  }
}

// For many widths and width sets, the lines cover the text in order: each line's own characters
// are the next stretch of the text (only a dropped space between two lines), every line but the
// last takes at least one, and each record's width is the sum of its line's widths.
TEST(Wrap, LinesCoverTheTextAtEveryWidth) {
  const std::vector<std::pair<const char*, CharWidthFn>> sets = {
      {"unit", Unit},
      {"wide", Widths({{u'-', 3}}, 7)},
      {"zeros", Widths({{u'a', 0}, {u' ', 0}, {u'-', 2}}, 3)},
      {"zero hyphen", Widths({{u'-', 0}}, 2)},
      {"negative", Widths({{u'e', -2}, {u'-', 1}}, 2)},
  };
  const String texts[] = {Str("a well-known word, and extraordinarily long-winded text"),
                          Str("aaaa bbbb-cccc  dd\nee\xff" "ff - gg"), Str("-a- -"), Str("  ")};
  for (const auto& [name, cw] : sets)
    for (const String& text : texts)
      for (int32_t width = -3; width <= 30; ++width)
        for (int32_t hyphenate : {1, 0}) {
          const std::string note = std::string(name) + " width " + std::to_string(width) + " in '" +
                                   ToUtf8(text) + "' hyphenate " + std::to_string(hyphenate);
          wraptext(text, width, cw, 12, hyphenate);
          const std::vector<linedata>& lines = wrappedlines();
          std::size_t pos = 0;
          for (std::size_t k = 0; k < lines.size(); ++k) {
            const String& t = lines[k].text;
            const std::string row = note + " line " + std::to_string(k);
            ASSERT_EQ(std::size_t(lines[k].charstart), pos) << row;
            int32_t sum = 0;
            for (char16_t c : t) sum += cw(c);
            EXPECT_EQ(lines[k].width, sum) << row;
            if (k + 1 == lines.size()) {
              ASSERT_EQ(t, text.substr(pos)) << row;
              pos = text.size();
              break;
            }
            const std::size_t next = std::size_t(lines[k + 1].charstart), m = t.size();
            const bool own = text.compare(pos, m, t) == 0 &&
                             (next == pos + m || (next == pos + m + 1 && text[pos + m] == u' '));
            const bool hyphenated = m >= 1 && t.back() == u'-' && next == pos + m - 1 &&
                                    text.compare(pos, m - 1, t, 0, m - 1) == 0;
            ASSERT_TRUE(own || hyphenated) << row;
            ASSERT_GE(own ? m : m - 1, 1u) << row << ": a line without a character of its own";
            pos = next;
          }
          EXPECT_EQ(pos, text.size()) << note;
        }
}

}  // namespace
}  // namespace orbivane
