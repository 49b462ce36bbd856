/*
 * Runs the blend mode catalogue one pixel at a time against fixed answers and against rules that
 * tie modes to each other. A mode is reached by name through the lookup or directly as a function,
 * and one helper gathers its three output arguments into a colour to compare. The first two tests
 * cover the whole catalogue; the later ones compare integers exactly, so changed rounding fails
 * like a wrong formula, except the last, which allows a small tolerance. The tests share no state.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>
#include <set>
#include <string>

#include "colour/blend.h"

namespace orbivane {
namespace {

using Rgb = std::array<int, 3>;

// The output starts at -1, outside 0..255, so a channel that a mode forgets to write fails the
// checks instead of passing by luck.
Rgb Apply(blendfunc f, Rgb s, Rgb d) {
  Rgb out{-1, -1, -1};
  f(s[0], s[1], s[2], d[0], d[1], d[2], out[0], out[1], out[2]);
  return out;
}

// An unknown name is recorded as a failure without ending the test. Returning blendnormal then
// keeps the caller from calling a null pointer, and the remaining cases still run.
blendfunc Mode(const char* name) {
  blendfunc f = FindBlendMode(name);
  EXPECT_NE(f, nullptr) << name;
  return f ? f : blendnormal;
}

TEST(BlendCatalogue, OrderNamesAndLookup) {
  const auto& modes = blendmodes();
  // Has to be fatal: the landmarks below index up to 143 unchecked, so a shorter catalogue must
  // end the test here.
  ASSERT_EQ(modes.size(), 144u);
  std::set<std::string_view> names;
  std::set<blendfunc> funcs;
  for (const auto& e : modes) {
    names.insert(e.name);
    funcs.insert(e.mode);
    EXPECT_EQ(FindBlendMode(e.name), e.mode) << e.name;
  }
  EXPECT_EQ(names.size(), 144u) << "names are unique";
  EXPECT_EQ(funcs.size(), 144u) << "every name has its own function";
  // Positions matter because the row tests pick the colour-space modes by index, 71 to 136.
  // Landmarks 70/71 and 136/137 fix both borders of that block, and inserting a mode anywhere
  // before the last one shifts a landmark.
  struct Landmark { std::size_t index; const char* name; } marks[] = {
      {0, "blendnormal"},     {10, "blendsoftlight"}, {70, "blendscaledown"}, {71, "blendhslhue"},
      {93, "blendcmykmy"},    {100, "blendxyzx"},     {116, "blendyiqy"},     {122, "blendyiqqmultiply"},
      {136, "blendyuvcross"}, {137, "blendposterize"}, {143, "blendxnor"},
  };
  for (const auto& m : marks) EXPECT_EQ(modes[m.index].name, std::string_view(m.name)) << "index " << m.index;
  EXPECT_EQ(FindBlendMode("blendnormal"), blendnormal);
  EXPECT_EQ(FindBlendMode("normal"), nullptr);
  EXPECT_EQ(FindBlendMode("BlendNormal"), nullptr);
  EXPECT_EQ(FindBlendMode(""), nullptr);
}

// Every mode, over in-range grids, random colours and inputs far outside 0..255, delivers every
// channel in 0..255 (and never divides by zero: blendmodulo with s = -1, the burns with s < 0).
TEST(BlendCatalogue, EveryOutputStaysInRange) {
  // Covers the int limits, both ends of the byte range and inner steps such as 36/37, where
  // blendposterize starts to clear a bit.
  const int wild[] = {INT_MIN, -100000, -256, -1, 0, 1, 36, 37, 127, 128, 200, 254, 255, 256, 1000, INT_MAX};
  const int n = static_cast<int>(std::size(wild));
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const auto& e : blendmodes()) {
    // An ASSERT in a lambda leaves just the lambda, so a bad colour is reported at its first bad
    // channel and the loops carry on.
    auto check = [&](Rgb s, Rgb d) {
      Rgb out = Apply(e.mode, s, d);
      for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(out[c] >= 0 && out[c] <= 255)
            << e.name << " gave " << out[c] << " for source " << s[0] << "," << s[1] << "," << s[2]
            << " destination " << d[0] << "," << d[1] << "," << d[2];
      }
    };
    // The shifted indices wrap at n = 16 and give the channels different extremes: i = 0 and j = 0
    // make source INT_MIN, -1, 37 and destination INT_MIN, 1, 254.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        check({wild[i], wild[(i + 3) % n], wild[(i + 7) % n]}, {wild[j], wild[(j + 5) % n], wild[(j + 11) % n]});
    for (int s = 0; s < 256; s += 5)
      for (int d = 0; d < 256; d += 5) check({s, 255 - s, s / 2}, {d, (d * 7) & 255, 255 - d});
    for (int k = 0; k < 300; ++k) check({byte(rng), byte(rng), byte(rng)}, {byte(rng), byte(rng), byte(rng)});
  }
}

// One channel's value for source s and destination d (grey colours, so every channel agrees).
TEST(BlendArithmetic, ChannelValues) {
  // The numbers pin rounding and branch borders as well as formulas. Multiplying 200 by 100 gives
  // 78.4 and must become 78, while screen is 255 minus a truncated 33.4, so 222. Overlay branches
  // on the destination: at 128 with source 0 the upper formula gives 1 where the lower would give
  // 0, and at 127 with source 255 the lower gives 254 where the upper would give 255.
  struct Case { const char* mode; int s, d, want; } cases[] = {
      {"blendnormal", 200, 100, 200},         {"blendlighten", 200, 100, 200},
      {"blenddarken", 200, 100, 100},         {"blendexclusion", 200, 100, 143},
      {"blendexclusion", 255, 255, 0},        {"blenddifference", 100, 200, 100},
      {"blendgrainmerge", 200, 100, 173},     {"blendgrainmerge", 250, 200, 255},
      {"blendcontrast", 200, 100, 27},        {"blendcontrast", 200, 128, 201},
      {"blendmultiply", 200, 100, 78},        {"blendscreen", 200, 100, 222},
      {"blendoverlay", 0, 128, 1},            {"blendoverlay", 255, 127, 254},
      {"blendsoftlight", 15, 17, 16},         {"blendsoftlight", 200, 100, 119},
      {"blendsoftlight", 0, 255, 255},        {"blendsoftlight", 255, 0, 0},
      {"blendhardlight", 200, 100, 189},      {"blendhardlight", 100, 200, 156},
      {"blendcolordodge", 255, 0, 255},       {"blendcolordodge", 100, 100, 165},
      {"blendcolorburn", 0, 255, 0},          {"blendcolorburn", 200, 100, 57},
      {"blendaddlinearburn", 200, 100, 145},  {"blenddarkensub", 200, 100, 100},
      {"blendadddarken", 200, 100, 200},      {"blendsubinverse", 200, 100, 45},
      {"blendsourceweighted", 200, 100, 117}, {"blenddestweighted", 200, 100, 58},
      {"blendglow", 100, 200, 181},           {"blendglow", 0, 255, 255},
      {"blendreflect", 200, 100, 181},        {"blendfreeze", 200, 100, 225},
      {"blendfreeze", 200, 0, 0},             {"blendheat", 200, 100, 135},
      {"blendsumdistance", 200, 100, 17},     {"blendpinlight", 200, 100, 144},
      {"blendpinlight", 50, 150, 100},        {"blendvividlight", 100, 200, 115},
      {"blendvividlight", 200, 100, 255},     {"blendhardmix", 127, 100, 0},
      {"blendhardmix", 128, 100, 255},        {"blendcubemultiply", 200, 100, 48},
      {"blendcubemultiply", 255, 255, 255},   {"blendadd", 200, 100, 255},
      {"blendsubtract", 50, 100, 50},         {"blendinversesubtract", 200, 100, 155},
      {"blendlinearburn", 200, 100, 45},      {"blendlinearlight", 200, 100, 245},
      {"blendpower", 128, 200, 14},           {"blendlog", 100, 200, 166},
      {"blendselflerp", 200, 100, 178},       {"blenddestweighted2", 200, 100, 58},
      {"blenddistancedarken", 200, 100, 0},   {"blenddistancedarken", 120, 100, 80},
      {"blendmidscale", 200, 100, 57},        {"blendsquareadd", 200, 100, 161},
      {"blendsquareburn", 200, 100, 93},      {"blenddoublemultiply", 200, 100, 156},
      {"blendcurveburn", 200, 100, 131},      {"blendcurvedodge", 200, 100, 213},
      {"blendhardlightmax", 200, 100, 189},   {"blendhardlightmax", 200, 200, 255},
      {"blendaverage", 200, 101, 150},        {"blendmodulo", 7, 100, 4},
      {"blendmodulo", 200, 100, 100},         {"blendrawmultiply", 2, 100, 200},
      {"blendsine", 128, 200, 200},           {"blendsine", 64, 200, 141},
      {"blendcosine", 0, 200, 200},           {"blendcosine", 128, 200, 0},
      {"blendtangentsoft", 255, 0, 255},      {"blendtangenthard", 64, 100, 0},
      {"blendtangentsoft", 64, 100, 92},
      {"blendscaleup", 200, 100, 178},        {"blendscaleburn", 200, 100, 0},
      {"blendscaleburn", 255, 255, 254},      {"blendscaledown", 200, 100, 22},
      {"blendposterize", 255, 0xFF, 0x80},    {"blendposterize", 37, 0xFF, 0xFE},
      {"blendposterize", 36, 0xFF, 0xFF},     {"blendposterize", 128, 0xFF, 0xF8},
      {"blendand", 0xF0, 0x3C, 0x30},         {"blendor", 0xF0, 0x3C, 0xFC},
      {"blendxor", 0xF0, 0x3C, 0xCC},         {"blendnand", 0xF0, 0x3C, 0xCF},
      {"blendnor", 0xF0, 0x3C, 0x03},         {"blendxnor", 0xF0, 0x3C, 0x33},
  };
  for (const auto& c : cases) {
    Rgb got = Apply(Mode(c.mode), {c.s, c.s, c.s}, {c.d, c.d, c.d});
    EXPECT_EQ(got, (Rgb{c.want, c.want, c.want})) << c.mode << " s " << c.s << " d " << c.d;
  }
}

// The edge values that hold for every destination.
TEST(BlendArithmetic, WholeRangeEdges) {
  for (int d = 0; d < 256; ++d) {
    // Rebuilt for each d because some answers depend on it. Modulo divides by s + 1, as source 7
    // turning 100 into 4 shows (100 - 12 * 8), so source 0 leaves 0 and source 255 returns d.
    // Power raises d to s / 255, and exponent 0 gives 1 even for d = 0.
    struct Case { const char* mode; int s, want; } cases[] = {
        {"blendpower", 0, 1},
        {"blendlog", 255, d > 0 ? d - 1 : 0},  // the divisor is a little above ln 255
        {"blendlog", 0, 0},
        {"blendmodulo", 0, 0},
        {"blendmodulo", 255, d},
        {"blendtangent", 0, 0},
        {"blendtangent", 128, d},
        {"blendtangent", 255, 255},
        {"blendposterize", 255, d & 0x80},
        {"blendcolordodge", 255, 255},
        {"blendcolorburn", 0, 0},
    };
    for (const auto& c : cases) {
      ASSERT_EQ(Apply(Mode(c.mode), {c.s, c.s, c.s}, {d, d, d})[0], c.want) << c.mode << " s " << c.s << " d " << d;
    }
    for (int s = 0; s < 256; s += 15) {
      ASSERT_EQ(Apply(blendnormal, {s, 255 - s, 3}, {d, d, d}), (Rgb{s, 255 - s, 3})) << "normal, d " << d;
    }
  }
  // Each channel of blendcubemultiply depends on its own source value only.
  EXPECT_EQ(Apply(blendcubemultiply, {255, 0, 128}, {255, 255, 255}), (Rgb{255, 0, 32}));
}

// The modes that look at the other channels, for source (200, 100, 50) over destination (10, 20, 30).
TEST(BlendArithmetic, WholeColourValues) {
  // blendaddmultiply can be traced by hand: the products over 255 truncate to 7, 7 and 5, and
  // adding the source gives 207, 107 and 55.
  struct Case { const char* mode; Rgb want; } cases[] = {
      {"blendlumacross", {9, 8, 9}},       {"blendlumaself", {49, 25, 13}},
      {"blendlumamix", {29, 16, 11}},      {"blendsumproduct", {9, 8, 8}},
      {"blendsourcesum", {36, 20, 13}},    {"blenddestsum", {6, 3, 2}},
      {"blendchannelpush", {255, 0, 0}},   {"blendchannelpushhalf", {135, 0, 0}},
      {"blendbrighten", {147, 132, 130}},  {"blendaddmultiply", {207, 107, 55}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(Mode(c.mode), {200, 100, 50}, {10, 20, 30}), c.want) << c.mode;
  }
}

// The modes built from other modes: the inner mode's whole result is used as a colour.
TEST(BlendArithmetic, CompositesChainTheirModes) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int k = 0; k < 2000; ++k) {
    Rgb s{byte(rng), byte(rng), byte(rng)}, d{byte(rng), byte(rng), byte(rng)};
    // The side that the inner result feeds matters: curveboth passes the burned colour on as the
    // source, overlayluma passes the overlay on as the destination. The inner result is already
    // whole numbers, so merging two formulas in floating point could change the bytes.
    EXPECT_EQ(Apply(blendcurveboth, s, d), Apply(blendcurvedodge, Apply(blendcurveburn, s, d), d));
    EXPECT_EQ(Apply(blendoverlayluma, s, d), Apply(blendlumacross, s, Apply(blendoverlay, s, d)));
    EXPECT_EQ(Apply(blendscreensoftlight, s, d), Apply(blendscreen, s, Apply(blendsoftlight, s, d)));
    EXPECT_EQ(Apply(blendaddmultiply, s, d), Apply(blendadd, s, Apply(blendmultiply, s, d)));
    EXPECT_EQ(Apply(blendsoftlightoverlay, s, d), Apply(blendsoftlight, Apply(blendoverlay, s, d), d));
    EXPECT_EQ(Apply(blendyiqqmultiply, s, d), Apply(blendmultiply, s, Apply(blendyiqq, s, d)));
    Rgb hard = Apply(blendhardlight, s, d), dbl = Apply(blenddoublemultiply, s, d);
    EXPECT_EQ(Apply(blendhardlightmax, s, d),
              (Rgb{std::max(hard[0], dbl[0]), std::max(hard[1], dbl[1]), std::max(hard[2], dbl[2])}));
    // The checks above do not stop the test, so each identity broken by this pair is reported
    // before its colours are added once and the loop ends.
    if (HasFailure()) {
      ADD_FAILURE() << "source " << s[0] << "," << s[1] << "," << s[2] << " destination " << d[0] << ","
                    << d[1] << "," << d[2];
      return;
    }
  }
}

// The destination has lightness 125 / 255 and saturation 0.6, which puts the top channel at 200
// and the other two at 50. Conversion to integers cuts the fraction off, so a float a hair below
// 50 becomes 49.
TEST(BlendColourSpace, HslHueOfAGreySource) {
  // Grey has hue 0, so the destination turns red at its own saturation and lightness.
  EXPECT_EQ(Apply(blendhslhue, {128, 128, 128}, {200, 100, 50}), (Rgb{200, 49, 50}));
  for (int v = 0; v < 256; ++v) {
    ASSERT_EQ(Apply(blendhslhue, {30, 200, 90}, {v, v, v}), (Rgb{v, v, v})) << "grey destination " << v;
  }
}

TEST(BlendColourSpace, ChosenValues) {
  // Red's hue with blue's chroma 1 and luma 0.11 gives red 0.11 - 0.3 + 1 = 0.81, or 206, and the
  // negative channels become 0. For blendcmykk over (200, 100, 50) the destination's inks are 0,
  // 0.5 and 0.75; with key 0 they leave 1, 0.5 and 0.25, which truncate to 255, 127 and 63.
  struct Case { const char* mode; Rgb s, d, want; } cases[] = {
      // Large chroma, small luma: hue of red, chroma 1 and the luma of blue come out clamped.
      {"blendhcykeephue", {0, 0, 255}, {255, 0, 0}, {206, 0, 0}},
      {"blendhcykeephue", {255, 0, 0}, {0, 0, 255}, {48, 48, 255}},
      {"blendhsllightness", {255, 255, 255}, {200, 100, 50}, {255, 255, 255}},
      {"blendhsvvalue", {0, 0, 0}, {200, 100, 50}, {0, 0, 0}},
      {"blendhslsaturation", {128, 128, 128}, {200, 100, 50}, {125, 125, 125}},
      {"blendcmykk", {0, 0, 0}, {255, 255, 255}, {0, 0, 0}},
      {"blendcmykk", {255, 255, 255}, {200, 100, 50}, {255, 127, 63}},  // K 0: the key is lifted
      {"blendcmykmy", {255, 0, 0}, {0, 0, 255}, {0, 0, 0}},
      {"blendxyzy", {255, 255, 255}, {0, 0, 0}, {0, 255, 0}},
      {"blendyiqsuby", {255, 255, 255}, {200, 100, 50}, {0, 0, 0}},
      {"blendyuvaddu", {0, 0, 255}, {0, 0, 255}, {0, 0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(Mode(c.mode), c.s, c.d), c.want) << c.mode;
}

// A mode that only exchanges components gives a colour back (nearly) unchanged when source and
// destination are the same colour.
TEST(BlendColourSpace, ExchangingWithItselfKeepsTheColour) {
  // Modes that add, subtract or multiply components are left out, since they can change a colour
  // even against itself. A new exchange mode must be listed here to be covered.
  const char* exchanges[] = {
      "blendhslhue", "blendhslsaturation", "blendhsllightness", "blendhsvvalue", "blendhcychroma",
      "blendhslcolor", "blendhcycolor", "blendhslkeephue", "blendhcykeephue", "blendhslkeepsaturation",
      "blendhcykeepchroma", "blendcmykmy", "blendcmykcy", "blendcmykcm", "blendcmykk", "blendcmykmyk",
      "blendcmykcyk", "blendcmykcmk", "blendxyzx", "blendxyzy", "blendxyzz", "blendxyzxy", "blendxyzyz",
      "blendxyzxz", "blendlabl", "blendlaba", "blendlabb", "blendlabla", "blendlabab", "blendlablb",
      "blendyiqy", "blendyiqi", "blendyiqq", "blendyiqyi", "blendyiqyq", "blendyiqiq", "blendyuvu",
      "blendyuvv", "blendyuvyu", "blendyuvyv", "blendyuvuv",
  };
  // Black makes the CMYK divisor 1 - K zero, black and white have no chroma, and the hue of (77,
  // 77, 78) rests on a single step.
  const Rgb colours[] = {{200, 100, 50}, {0, 0, 0}, {255, 255, 255}, {12, 240, 130}, {77, 77, 78}};
  for (const char* name : exchanges) {
    // The YIQ matrices are not exact inverses of each other, so their drift comes on top of the
    // step that truncation can cost.
    const int tolerance = std::string(name).find("yiq") != std::string::npos ? 2 : 1;
    for (const Rgb& c : colours) {
      Rgb got = Apply(Mode(name), c, c);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got[i], c[i], tolerance) << name << " colour " << c[0] << "," << c[1] << "," << c[2];
      }
    }
  }
}

}  // namespace
}  // namespace orbivane
