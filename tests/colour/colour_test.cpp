/*
 * Checks the colour conversions in both directions, then the steps from float components to packed
 * bytes. Known colours fix the forward conversions, and converting back must restore the input
 * within a tolerance that suits how exactly the two formulas invert each other. Out-of-range and
 * NaN inputs have their own cases, because conversions may leave 0..1 and clamping is a separate
 * step. No test calls initcolor before converting, so the conversions must work without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colour/colour.h"
#include "colour/colour_internal.h"

namespace orbivane {
namespace {

// A tolerance of 0 demands equal values, and a NaN component fails whatever the tolerance.
void ExpectNear(const ColorTriple& got, const ColorTriple& want, float tol, const char* note) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << note << ", component " << i;
}

TEST(Colour, HueSpacesOfNamedColours) {
  // Hue is a fraction of one turn. For pale, red is highest and the chroma is 0.2, so hue is (0.8
  // - 0.7) / 0.2 / 6 = 1/12 and luma is 0.27 + 0.472 + 0.077 = 0.819. Rose comes out at -0.5
  // sixths and is lifted by a full turn to 5.5 / 6. Greys have no hue and must give 0.
  struct Case { const char* note; ColorTriple rgb, hsl, hsv, hcy; } cases[] = {
      {"grey", {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}, {0, 0, 0.5f}, {0, 0, 0.5f}},
      {"red", {1, 0, 0}, {0, 1, 0.5f}, {0, 1, 1}, {0, 1, 0.3f}},
      {"rose", {1, 0, 0.5f}, {5.5f / 6, 1, 0.5f}, {5.5f / 6, 1, 1}, {5.5f / 6, 1, 0.355f}},
      {"green", {0, 1, 0}, {1.0f / 3, 1, 0.5f}, {1.0f / 3, 1, 1}, {1.0f / 3, 1, 0.59f}},
      {"dark blue", {0, 0, 0.25f}, {2.0f / 3, 1, 0.125f}, {2.0f / 3, 1, 0.25f}, {2.0f / 3, 0.25f, 0.0275f}},
      {"pale", {0.9f, 0.8f, 0.7f}, {1.0f / 12, 0.5f, 0.8f}, {1.0f / 12, 0.2f / 0.9f, 0.9f}, {1.0f / 12, 0.2f, 0.819f}},
      {"black", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    ExpectNear(rgbtohsl(c.rgb), c.hsl, 1e-6f, c.note);
    ExpectNear(rgbtohsv(c.rgb), c.hsv, 1e-6f, c.note);
    ExpectNear(rgbtohcy(c.rgb), c.hcy, 1e-6f, c.note);
    ExpectNear(hsltorgb(rgbtohsl(c.rgb)), c.rgb, 1e-6f, c.note);
    ExpectNear(hsvtorgb(rgbtohsv(c.rgb)), c.rgb, 1e-6f, c.note);
    ExpectNear(hcytorgb(rgbtohcy(c.rgb)), c.rgb, 1e-6f, c.note);
  }
}

TEST(Colour, HueOutsideOneTurn) {
  ColorTriple at0 = hsvtorgb({0, 0.5f, 0.8f}), at1 = hsvtorgb({1, 0.5f, 0.8f});
  EXPECT_EQ(at0, at1) << "hsv hue 1 is hue 0";
  EXPECT_EQ(hsvtorgb({-0.5f, 0.5f, 0.8f}), (ColorTriple{0, 0, 0})) << "negative sextant is black";
  EXPECT_EQ(hsvtorgb({std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.8f})[0], 0.8f) << "NaN hue";
  // HCY: outside [0, 1] the first colour is black and the luma is all that is left.
  for (float h : {-0.25f, 1.5f}) {
    ColorTriple got = hcytorgb({h, 0.6f, 0.4f});
    ExpectNear(got, {0.4f, 0.4f, 0.4f}, 0, "hcy hue out of range");
  }
  // HSL wraps hue + 1/3 and hue - 1/3 back into [0, 1].
  ExpectNear(hsltorgb({0.9f, 1, 0.5f}), hsltorgb({-0.1f, 1, 0.5f}), 1e-6f, "hsl wrap");
}

// huetorgb works in single precision: p, q and t are floats, t again after its wrap.
TEST(Colour, HueToRgbIsSinglePrecision) {
  // One turn is added or taken away before the edge is chosen: -0.9 becomes 0.1 on the rising
  // edge, giving 0.55, and 1.3 becomes 0.3 on the plateau. The falling edge at 0.6 gives 0.25 +
  // 0.2 = 0.45.
  struct Case { float p, q, t, want; const char* note; } cases[] = {
      {0.25f, 0.75f, 0.1f, 0.25f + 0.5f * 6 * 0.1f, "rising edge"},
      {0.25f, 0.75f, 0.3f, 0.75f, "plateau"},
      {0.25f, 0.75f, 0.6f, 0.25f + 0.5f * (2.0f / 3 - 0.6f) * 6, "falling edge"},
      {0.25f, 0.75f, 0.9f, 0.25f, "floor"},
      {0.25f, 0.75f, -0.9f, 0.25f + 0.5f * 6 * (1 - 0.9f), "wrapped up"},
      {0.25f, 0.75f, 1.3f, 0.75f, "wrapped down"},
  };
  for (const auto& c : cases) EXPECT_NEAR(huetorgb(c.p, c.q, c.t), c.want, 1e-6f) << c.note;
  // -1/3 + 1 rounded to float lies a hair below the float 2/3, so the falling edge still adds
  // (q - p) * (2/3 - t) * 6 instead of returning p.
  float t = -1.0f / 3.0f;
  EXPECT_GT(huetorgb(0.2f, 0.8f, t), 0.2f);
}

TEST(Colour, CmykKeyIsTheSmallestComponent) {
  // The key is 1 minus the largest RGB channel, and the inks are scaled by what remains: dim teal
  // has K 0.4 and C (0.6 - 0.2) / 0.6 = 2/3. Black leaves nothing to divide by, so its inks must
  // be 0.
  struct Case { const char* note; ColorTriple rgb; ColorCMYK cmyk; } cases[] = {
      {"black", {0, 0, 0}, {0, 0, 0, 1}},
      {"white", {1, 1, 1}, {0, 0, 0, 0}},
      {"grey", {0.5f, 0.5f, 0.5f}, {0, 0, 0, 0.5f}},
      {"orange", {1, 0.5f, 0}, {0, 0.5f, 1, 0}},
      {"dim teal", {0.2f, 0.6f, 0.4f}, {2.0f / 3, 0, 1.0f / 3, 0.4f}},
  };
  for (const auto& c : cases) {
    ColorCMYK got = rgbtocmyk(c.rgb);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.cmyk[i], 1e-6f) << c.note << ", component " << i;
    ExpectNear(cmyktorgb(got), c.rgb, 1e-6f, c.note);
  }
  EXPECT_EQ(cmytocmyk({2, 1.5f, 1}), (ColorCMYK{0, 0, 0, 1})) << "K never exceeds 1";
}

TEST(Colour, LumaChromaSpaces) {
  ExpectNear(rgbtoyuv({1, 1, 1}), {1, 0, 0}, 1e-6f, "yuv white");
  ExpectNear(rgbtoyuv({0, 0, 0}), {-1, 0, 0}, 0, "yuv black");
  // The factors are 1 / 0.436 and 1 / 0.615 in single precision: blue and red reach about 1.
  ExpectNear(rgbtoyuv({0, 0, 1}), {2 * 0.114f - 1, 0.492f * 0.886f / 0.436f, -0.877f * 0.114f / 0.615f},
             1e-6f, "yuv blue");
  // The blue weights of I and Q are 0.321264 and 0.31135 on purpose.
  EXPECT_EQ(rgbtoyiq({0, 0, 1}), (ColorTriple{0.114f, -0.321264f, 0.31135f}));
  // A pure primary reads out one matrix column without rounding, so exact comparison works.
  EXPECT_EQ(rgbtoyiq({1, 0, 0}), (ColorTriple{0.299f, 0.595716f, 0.211456f}));
  for (ColorTriple c : {ColorTriple{0.2f, 0.4f, 0.6f}, ColorTriple{1, 0.5f, 0}}) {
    ExpectNear(yuvtorgb(rgbtoyuv(c)), c, 2e-3f, "yuv round trip");
    ExpectNear(yiqtorgb(rgbtoyiq(c)), c, 2e-3f, "yiq round trip");
  }
  // The loose round trips above would also accept exact inverse matrices. This lower bound fails
  // if someone tidies the constants.
  ColorTriple drift = yiqtorgb(rgbtoyiq({0, 0, 1}));
  EXPECT_GT(std::fabs(drift[2] - 1), 1e-4f) << "the uneven matrices move blue a little";
}

TEST(Colour, XyzAndLab) {
  // White lands near 1 rather than on it: the Z row sums to 108.9 but is divided by 108.883,
  // giving about 1.00016.
  ExpectNear(rgbtoxyz({1, 1, 1}), {1, 1, 1}, 5e-4f, "xyz white");
  ExpectNear(rgbtolab({1, 1, 1}), {100, 0, 0}, 0.02f, "lab white");
  EXPECT_FLOAT_EQ(rgbtolab({1, 1, 1})[0], 100.0f);
  ExpectNear(rgbtolab({0, 0, 0}), {0, 0, 0}, 1e-5f, "lab black");
  ExpectNear(rgbtolab({1, 0, 0}), {53.24f, 80.09f, 67.20f}, 0.05f, "lab red");
  ExpectNear(rgbtolab({0, 0, 1}), {32.30f, 79.19f, -107.86f}, 0.05f, "lab blue");
  // The dark, linear ends of the curves.
  ExpectNear(rgbtoxyz({0.02f, 0.02f, 0.02f}), {0.02f / 12.92f * 100 * 0.9505f / 95.047f,
                                               0.02f / 12.92f, 0.02f / 12.92f * 108.9f / 108.883f},
             1e-6f, "xyz dark grey");
  EXPECT_NEAR(rgbtolab({0.01f, 0.01f, 0.01f})[0], 116 * (7.787f * 0.01f / 12.92f + 16.0f / 116) - 16, 1e-3f);
  for (ColorTriple c : {ColorTriple{0.2f, 0.4f, 0.6f}, ColorTriple{1, 0.5f, 0}, ColorTriple{0.01f, 0.02f, 0}}) {
    ExpectNear(labtorgb(rgbtolab(c)), c, 1e-3f, "lab round trip");
    ExpectNear(xyztorgb(rgbtoxyz(c)), c, 1e-3f, "xyz round trip");
  }
  EXPECT_LT(xyztorgb({0, 1, 0})[0], 0) << "out of gamut stays unclamped";
  // The companding above its linear segment, against a plain power.
  for (float y = 0.004f; y < 1.2f; y *= 1.01f) {
    // From y = 0.004 upwards g stays above the linear segment, so the power branch is compared
    // throughout. The one percent steps put many samples at the dark end.
    double g = -0.9689f * (y * 95.047f / 100) + 1.8758f * double{y} + 0.0415f * (y * 108.883f / 100);
    ASSERT_FLOAT_EQ(xyztorgb({y, y, y})[1], static_cast<float>(1.055f * std::pow(g, 1.0f / 2.4f) - 0.055f)) << y;
  }
  // The cube root above the linear segment, across and beyond the usual range.
  for (double t = 0.0089; t < 40; t *= 1.013) {
    const auto f = static_cast<float>(t);
    ASSERT_FLOAT_EQ(xyztolab({f, f, f})[0], static_cast<float>(116 * std::cbrt(double{f}) - 16)) << t;
  }
}

// The blend modes convert channel bytes through a per-byte table; it must not move a single bit.
TEST(Colour, ByteTableGivesTheSameXyz) {
  // Strides 3, 5 and 7 give 86 * 52 * 37 = 165464 colours, compared without tolerance.
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7)
        ASSERT_EQ(detail::RgbBytesToXyz(r, g, b), rgbtoxyz(rgbcolor(r, g, b))) << r << "," << g << "," << b;
}

TEST(Colour, IntegersAndPacking) {
  // Unlike packrgb, this does not clamp: 1.5 * 255 truncates to 382, whose low byte is 126.
  EXPECT_EQ(colortobytes({1.5f, 1, 0}), (std::array<uint8_t, 3>{126, 255, 0}));
  EXPECT_EQ(packrgb({1.5f, 1, 0}), 0xFFFF00u);
  EXPECT_EQ(colortoints({1.5f, -0.5f, 0.999f}), (std::array<int32_t, 3>{382, -127, 254}));
  EXPECT_EQ(packrgb({-3, 0.5f, std::numeric_limits<float>::quiet_NaN()}), 0x007F00u);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(colortoints({inf, -inf, nan}),
            (std::array<int32_t, 3>{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), 0}));
  // The integer is saturated first and then cut to its low byte: 1e30 becomes the int32 maximum
  // and gives 255, while -1 becomes -255 and gives 1.
  EXPECT_EQ(colortobytes({1e30f, -1, nan}), (std::array<uint8_t, 3>{255, 1, 0}));

  ColorTriple u = unpackrgb(0xFF102030u);
  EXPECT_EQ(u, (ColorTriple{16 / 255.0f, 32 / 255.0f, 48 / 255.0f})) << "top byte ignored";
  EXPECT_EQ(packrgb(u), 0x102030u);
  for (int v = 0; v < 256; ++v) {
    // Dividing by 255 and multiplying back may land just below v, and truncation would then lose a
    // step, so all 256 values are tried.
    ASSERT_EQ(colortoints(rgbcolor(v, 255 - v, v / 2)), (std::array<int32_t, 3>{v, 255 - v, v / 2})) << v;
  }
  EXPECT_EQ(colorred(u), 16);
  EXPECT_EQ(colorgreen(u), 32);
  EXPECT_EQ(colorblue(u), 48);

  ColorTriple c{-0.5f, 0.25f, nan};
  clampcolor(c);
  EXPECT_EQ(c, (ColorTriple{0, 0.25f, 0}));
  c = {7, 1, 0};
  clampcolor(c);
  EXPECT_EQ(c, (ColorTriple{1, 1, 0}));
}

TEST(Colour, InitialisationOnlyMarks) {
  // Called twice to show that the result is a flag, not a count.
  initcolor();
  initcolor();
  EXPECT_EQ(colorinitialised(), 1);
}

}  // namespace
}  // namespace orbivane
