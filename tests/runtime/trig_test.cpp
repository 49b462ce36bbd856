// Sin and Cos in degrees: within an ulp or two of the C library's, and the same bits in every
// build (the table below holds for the desktop and the browser build alike, so a galaxy does too).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/arith.h"
#include "runtime/trig.h"

namespace orbivane {
namespace {

// Distance in representable doubles.
uint64_t Ulps(double a, double b) {
  const uint64_t x = BitCast<uint64_t>(a), y = BitCast<uint64_t>(b);
  if ((x >> 63) != (y >> 63)) return std::fabs(a - b) < 1e-300 ? 0 : UINT64_MAX;
  return x > y ? x - y : y - x;
}

TEST(Trig, CloseToTheLibraryOverAWideRange) {
  for (double deg = -1000.0; deg <= 1000.0; deg += 0.37) {
    const double x = deg * 0.017453292519943295;
    EXPECT_LE(std::fabs(Sin(deg) - std::sin(x)), 2.3e-16) << deg;
    EXPECT_LE(std::fabs(Cos(deg) - std::cos(x)), 2.3e-16) << deg;
  }
  for (double deg : {0.001, 12.5, 33.3, 100.0, 359.999})
    EXPECT_LE(Ulps(Sin(deg), std::sin(deg * 0.017453292519943295)), 2u) << deg;
}

TEST(Trig, ExactValuesAndNonFinite) {
  EXPECT_EQ(Sin(0), 0.0);
  EXPECT_EQ(Cos(0), 1.0);
  EXPECT_EQ(Sin(90), 1.0);
  EXPECT_EQ(Cos(180), -1.0);
  EXPECT_EQ(Sin(-90), -1.0);
  EXPECT_TRUE(std::isnan(Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(Cos(NAN)));
}

// The same bits in every build: these were computed by the desktop build, and the browser
// build's suite runs this test too.
TEST(Trig, TheSameBitsInEveryBuild) {
  struct Row {
    double deg;
    uint64_t sin, cos;
  } rows[] = {
      {1.2345678901234567, 0x3f96100d396f9cb5u, 0x3feffe192e4174c7u},
      {47.109999999999999, 0x3fe771f6f0d47290u, 0x3fe5c76afbb0ce5eu},
      {123.456789, 0x3feab299c68b2b59u, 0xbfe1a45088e5d5f3u},
      {200.5, 0xbfd669cc3854f119u, 0xbfedf937f47ca07du},
      {271.82818284590451, 0xbfeffbd486cf6da6u, 0x3fa05582c6f1b809u},
      {359.87654321000002, 0xbf61a6c99b4265e2u, 0x3feffffb21b1de66u}
  };
  for (const Row& r : rows) {
    EXPECT_EQ(BitCast<uint64_t>(Sin(r.deg)), r.sin) << std::hex << r.deg;
    EXPECT_EQ(BitCast<uint64_t>(Cos(r.deg)), r.cos) << std::hex << r.deg;
  }
}

// The quadrant reduction takes a shortcut below 2^51 quarter turns and the C library above; the
// values either side and the sign of a zero must come out as they always have.
TEST(Trig, SinCosGivesSinAndCosBitForBit) {
  struct Row {
    double deg;
    uint64_t sin, cos;
  } rows[] = {
      {-0.0, 0x0u, 0x3ff0000000000000u},
      {-720.5, 0xbf81df37c49549ceu, 0x3fefffb02599c9cdu},
      {1e15, 0xbfef85e9bdf43330u, 0x3fc6041f5af66754u},
      {-1e15, 0x3fef85e9bdf43330u, 0x3fc6041f5af66754u},
      {9.007199254740992e15, 0x3fe141ac9b843c18u, 0x3feaf2c4f2ab2e47u},
      {1e17, 0xbfef9601784a3142u, 0x3fc4862435b0af04u},
      {1e300, 0x7ff0000000000000u, 0xfff0000000000000u},
      {-1e300, 0xfff0000000000000u, 0xfff0000000000000u},
  };
  for (const Row& r : rows) {
    double s = 0, c = 0;
    SinCos(r.deg, &s, &c);
    EXPECT_EQ(BitCast<uint64_t>(s), r.sin) << r.deg;
    EXPECT_EQ(BitCast<uint64_t>(c), r.cos) << r.deg;
    EXPECT_EQ(BitCast<uint64_t>(Sin(r.deg)), r.sin) << r.deg;
    EXPECT_EQ(BitCast<uint64_t>(Cos(r.deg)), r.cos) << r.deg;
  }
  // Around every quarter turn and at the 2^51 and 2^53 edges of the shortcut, the angle and its
  // negation land in mirrored quadrants: the sine changes sign exactly, the cosine not at all
  // (but the sine of -0 is +0, as the first row holds).
  std::vector<double> degrees = {1e-300};
  for (int k = -8; k <= 8; ++k)
    for (double d : {-1e-9, 0.0, 1e-9, 45.0})
      if (k * 90.0 + d != 0) degrees.push_back(k * 90.0 + d);
  for (double edge : {2251799813685248.0, 9007199254740992.0}) {
    const double deg = edge / (0.63661977236758134 * 0.017453292519943295);
    for (double f : {0.999999, 1.0, 1.000001}) degrees.insert(degrees.end(), {deg * f, -deg * f});
  }
  for (double deg : degrees) {
    double s = 0, c = 0, ns = 0, nc = 0;
    SinCos(deg, &s, &c);
    SinCos(-deg, &ns, &nc);
    EXPECT_EQ(BitCast<uint64_t>(ns), BitCast<uint64_t>(-s)) << deg;
    EXPECT_EQ(BitCast<uint64_t>(nc), BitCast<uint64_t>(c)) << deg;
  }
  for (double deg : {double{NAN}, double{INFINITY}, -double{INFINITY}}) {
    double s = 0, c = 0;
    SinCos(deg, &s, &c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << deg;
  }
}

}  // namespace
}  // namespace orbivane
