// Sin and Cos in degrees: within an ulp or two of the C library's, and the same bits in every
// build (the table below holds for the desktop and the browser build alike, so a galaxy does too).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/trig.h"

namespace orbivane {
namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Distance in representable doubles.
uint64_t Ulps(double a, double b) {
  const uint64_t x = Bits(a), y = Bits(b);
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
    EXPECT_EQ(Bits(Sin(r.deg)), r.sin) << std::hex << r.deg;
    EXPECT_EQ(Bits(Cos(r.deg)), r.cos) << std::hex << r.deg;
  }
}

}  // namespace
}  // namespace orbivane
