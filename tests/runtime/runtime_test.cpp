/*
 * Checks the runtime's random numbers and its string functions. The random tests seed one shared
 * generator state, draw from it and compare the state or the value with std::minstd_rand or with
 * plain arithmetic. Each therefore seeds before it draws. The string tests are mostly tables of
 * input and expected output for parsing, case, UTF-8, paths and printing.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runtime/runtime.h"

namespace orbivane {
namespace {

TEST(Random, StepIsMinstdWith48271) {
  std::minstd_rand reference(1);
  SeedRandom(1);
  for (int i = 0; i < 10000; ++i) {
    RandomFloat();  // one step each
    ASSERT_EQ(static_cast<uint32_t>(RandomSeed()), reference()) << "step " << i;
  }
  EXPECT_EQ(RandomSeed(), 399268537);  // the C++ standard's check value for the 10000th step
}

// One step from states across the whole range, the ends included (where the product's high and
// low bits fold to 2^31 - 1 or more), against 48271 * s mod (2^31 - 1) itself.
TEST(Random, StepFromAnyState) {
  // The product needs 64 bits: it reaches about 1.04e14 for the largest state. State 44488 gives
  // 2147480248, still below the modulus, while 44489 is the first to pass it and gives 44872.
  auto step = [](int64_t s) { return static_cast<int32_t>(48271 * s % 2147483647); };
  std::vector<int32_t> states{1, 2, 44487, 44488, 44489, 1073741823, 1073741824, 2147483645, 2147483646};
  // The counter is 64-bit so that the last addition can pass 2^31 - 1 without overflowing.
  for (int64_t s = 1; s < 2147483647; s += 21473) states.push_back(static_cast<int32_t>(s));
  for (int32_t s : states) {
    SeedRandom(s);
    RandomFloat();
    ASSERT_EQ(RandomSeed(), step(s)) << "from state " << s;
  }
}

TEST(Random, SeedingMasksTheSignAndAvoidsFixedPoints) {
  // The sign bit is dropped first, so INT32_MIN + 7 becomes 7 and -1 becomes 0x7FFFFFFF. States 0
  // and 2^31 - 1 are both zero modulo 2^31 - 1 and would yield 0 at every later step, so 4660
  // replaces them.
  struct Case { int32_t seed, state; } cases[] = {
      {0, 4660}, {0x7FFFFFFF, 4660}, {-1, 4660}, {5, 5}, {INT32_MIN, 4660}, {INT32_MIN + 7, 7}};
  for (auto c : cases) {
    SeedRandom(c.seed);
    EXPECT_EQ(RandomSeed(), c.state) << "seed " << c.seed;
  }
}

TEST(Random, DoubleAndRangesStayInBounds) {
  SeedRandom(99);
  for (int i = 0; i < 20000; ++i) {
    double d = RandomDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    // The bounds come high first, and the result must still lie from 0 up to but not including
    // 1200.
    double r = RandomRange(1200.0, 0.0);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1200.0);
    // Whole-number ranges include both ends, unlike the floating-point ones.
    int32_t k = RandomInt(3, 16);
    ASSERT_GE(k, 3);
    ASSERT_LE(k, 16);
    int32_t j = RandomInt(2, 0);  // reversed bounds
    ASSERT_GE(j, 0);
    ASSERT_LE(j, 2);
    float f = RandomFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
  // Extreme bounds must not overflow.
  int32_t e = RandomInt(INT32_MIN, INT32_MAX);
  (void)e;
}

TEST(Random, DoubleIsBuiltFromTwoSteps) {
  SeedRandom(1);
  std::minstd_rand ref(1);
  // The first step gives the high 27 bits, a multiple of 4 below 2^29. The second gives 26 bits,
  // and divided by 2^27 it is below 4, so it fills the gap under a. The sum has 53 bits and stays
  // below 2^29, which keeps the result under 1.
  uint32_t a = ref() & 0x1FFFFFFC, b = ref() & 0x1FFFFFF8;
  EXPECT_EQ(RandomDouble(), (a + b / 134217728.0) / 536870912.0);
}

TEST(Strings, ParseIntTable) {
  // A leading $ means hexadecimal and % binary, and reading stops at the first character that is
  // no digit of that base. Large values keep their low 32 bits: 4294967296 gives 0 and 2147483648
  // gives INT32_MIN.
  struct Case { const char16_t* text; int32_t value; } cases[] = {
      {u"123", 123}, {u"  -42xyz", -42}, {u"+7", 7}, {u"$ff", 255}, {u"$FF", 255}, {u"%1011", 11},
      {u"abc", 0}, {u"", 0}, {u"-", 0}, {u"12 34", 12}, {u"4294967296", 0}, {u"2147483648", INT32_MIN},
      {u"4294967295", -1}, {u"979899", 979899}, {u"$", 0}, {u"%2", 0}, {u"\t\n 9", 9},
      {u"99999999999999999999", 1661992959},
  };
  for (auto c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(Strings, IntToStringAndCharToString) {
  EXPECT_EQ(IntToString(0), u"0");
  EXPECT_EQ(IntToString(-45), u"-45");
  EXPECT_EQ(IntToString(INT32_MIN), u"-2147483648");
  EXPECT_EQ(IntToString(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(CharToString(0x41), u"A");
  // Only the low 16 bits of the code count, so 0x10041 is 0x41.
  EXPECT_EQ(CharToString(0x10041), u"A");
}

TEST(Strings, LowerCaseTable) {
  EXPECT_EQ(LowerCaseTableSize(), 957);
  struct Case { char16_t in, out; } cases[] = {
      {u'A', u'a'}, {u'Z', u'z'}, {u'a', u'a'}, {u'@', u'@'}, {u'[', u'['},
      {192, 224}, {222, 254}, {215, 215} /* multiplication sign */, {0x178, 0xFF}, {0x391, 0x3B1},
      {0x410, 0x430}, {0x1E9E, 0xDF}, {0x2C6F, 0x250} /* added in 5.1 */, {65338, 65370},
      {0x2C7E, 0x2C7E} /* added after 5.1 */, {0x10A0, 0x2D00},
      {0x130, 0x69}, {0x2126, 0x3C9},
  };
  for (auto c : cases)
    EXPECT_EQ(LowerCase(String(1, c.in)), String(1, c.out)) << "code " << int(c.in);
  EXPECT_EQ(LowerCase(u"ABC abc ÀÉ"), u"abc abc àé");
}

TEST(Strings, ComparisonIsByCodeUnitsThenLength) {
  EXPECT_LT(String(u"ab"), String(u"abc"));
  EXPECT_LT(String(u"abc"), String(u"abd"));
  // The first differing unit decides before length does, so the shorter text is the greater here.
  EXPECT_GT(String(u"b"), String(u"abc"));
}

TEST(Strings, Utf8RoundTrip) {
  // One character for each UTF-8 length from one to four bytes; the last is a surrogate pair in
  // the 16-bit string.
  String s = u"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  // The literal is split because the hex escape would otherwise take the letter a as another
  // digit.
  EXPECT_EQ(FromUtf8("\xff" "a"), u"\ufffda");
  EXPECT_EQ(ToUtf8(String(1, 0xD800)), "\xEF\xBF\xBD");
}

TEST(Strings, StripExtension) {
  // Only a dot after the last slash starts an extension, so a.b/c stays whole, and x.tar.gz loses
  // just its last part. Backslashes come out as slashes.
  struct Case { const char16_t* in; const char16_t* out; } cases[] = {
      {u"fonts/small.ift", u"fonts/small"}, {u"fonts/small", u"fonts/small"}, {u"a.b/c", u"a.b/c"},
      {u"a\\b.c", u"a/b"}, {u"x.tar.gz", u"x.tar"}, {u"", u""},
  };
  for (auto c : cases) EXPECT_EQ(StripExtension(c.in), c.out) << ToUtf8(c.in);
}

TEST(Strings, PrintLineWritesTextAndLineEnd) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "capturing stdout needs dup2 on descriptor 1, which node's raw file system lacks";
#endif
  testing::internal::CaptureStdout();
  PrintLine(u"hello \u00e9");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello \xC3\xA9\n");
}

}  // namespace
}  // namespace orbivane
