/*
 * Checks the string helpers that insert, cut, count and pad, through tables of arguments and
 * expected results. Positions and counts outside the text are clamped, not rejected. The tables
 * therefore include the smallest and largest 32-bit values, where a plain sum or difference would
 * overflow.
 */
#include <gtest/gtest.h>

#include <limits>

#include "runtime/strings.h"

namespace orbivane {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

TEST(StringHelpers, InsertString) {
  struct Case {
    int32_t at;
    const char16_t* expected;
  } cases[] = {{0, u"Xabc"}, {1, u"aXbc"}, {2, u"abXc"}, {3, u"abcX"},
               {4, u"abcX"}, {-1, u"Xabc"}, {kMin, u"Xabc"}, {kMax, u"abcX"}};
  for (const Case& c : cases) EXPECT_EQ(insertstring(u"abc", u"X", c.at), c.expected) << "at " << c.at;
  EXPECT_EQ(insertstring(u"", u"X", 0), u"X");
}

TEST(StringHelpers, RemoveRangeClampsToTheString) {
  // The range is laid out first and then cut to the text: start -1 with count 2 covers places -1
  // and 0, so only the a goes. With start 1 and count kMax the end lies past the 32-bit range and
  // must still mean the end of the text.
  struct Case {
    const char16_t* s;
    int32_t start, count;
    const char16_t* expected;
  } cases[] = {
      {u"abcdef", 2, 2, u"abef"},     {u"abcdef", -1, 2, u"bcdef"},  {u"abcdef", 4, 10, u"abcd"},
      {u"abc", -1, 1, u"abc"},        {u"abc", 3, 1, u"abc"},        {u"abc", 0, 0, u"abc"},
      {u"abc", 0, 3, u""},            {u"abc", kMin, kMax, u"abc"},  {u"abc", 1, kMax, u"a"},
      {u"abc", kMax, kMax, u"abc"},   {u"", 0, 1, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(removerange(c.s, c.start, c.count), c.expected)
        << "start " << c.start << " count " << c.count;
}

TEST(StringHelpers, RemoveRange1IsOneBased) {
  // Place 1 is the first character, so start 0 with count 2 removes only the a, and start -1 with
  // count 2 ends at place 0 and removes nothing.
  struct Case {
    int32_t start, count;
    const char16_t* expected;
  } cases[] = {{2, 2, u"adef"}, {0, 2, u"bcdef"}, {6, 5, u"abcde"}, {7, 1, u"abcdef"},
               {-1, 2, u"abcdef"}, {kMin, kMax, u"abcdef"}, {1, kMax, u""}};
  for (const Case& c : cases)
    EXPECT_EQ(removerange1(u"abcdef", c.start, c.count), c.expected)
        << "start " << c.start << " count " << c.count;
}

TEST(StringHelpers, CountStringCountsOverlapsFromStart) {
  // Starts are one-based. An empty sub matches at every place from start to one past the end: for
  // abc, 1 to 4 gives 4 and -1 to 4 gives 6. From kMin that count exceeds 32 bits and is held at
  // kMax.
  struct Case {
    const char16_t *s, *sub;
    int32_t start, expected;
  } cases[] = {
      {u"aaa", u"aa", 1, 2},  {u"aaa", u"aa", 3, 0},   {u"aaa", u"aa", 2, 1},
      {u"aaa", u"aa", -5, 2}, {u"abc", u"", 1, 4},     {u"abc", u"", -1, 6},
      {u"abc", u"", 5, 0},    {u"ab", u"abc", 1, 0},   {u"abab", u"ab", 1, 2},
      {u"abc", u"", kMin, kMax},
  };
  for (const Case& c : cases)
    EXPECT_EQ(countstring(c.s, c.sub, c.start), c.expected)
        << "'" << ToUtf8(c.s) << "' '" << ToUtf8(c.sub) << "' from " << c.start;
}

TEST(StringHelpers, PaddingRepeatsTheWholePad) {
  // The pad is added whole until the width is reached, so the result can be wider: 7 padded with
  // ab to width 4 takes two copies and has 5 characters. An empty pad or a width already met
  // leaves the text as it is.
  struct Case {
    const char16_t *s, *pad;
    int32_t width;
    const char16_t *left, *right;
  } cases[] = {
      {u"5", u"0", 2, u"05", u"50"},       {u"12", u"0", 2, u"12", u"12"},
      {u"7", u"ab", 4, u"abab7", u"7abab"}, {u"7", u"", 4, u"7", u"7"},
      {u"", u"-", 3, u"---", u"---"},      {u"x", u"0", kMin, u"x", u"x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(padleft(c.s, c.pad, c.width), c.left) << "padleft width " << c.width;
    EXPECT_EQ(padright(c.s, c.pad, c.width), c.right) << "padright width " << c.width;
  }
}

}  // namespace
}  // namespace orbivane
