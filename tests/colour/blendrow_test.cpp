// The row kernels against blendargb, pixel by pixel: every catalogue mode on all 65536 grey
// pairs, the colour-space modes on a million random pairs each, and the compositing around the
// kernels (partial alpha, strengths, flags, odd row lengths, rows blended in place); each with the
// vector kernels and with the one-pixel-at-a-time fallback.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "colour/blend.h"
#include "colour/colour.h"
#include "colour/colour_internal.h"
#include "colour/spacerow.h"

namespace orbivane {
namespace {

// The full sample in optimised builds; a sixteenth under the sanitizers and in debug builds.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kRandomPairs = 1'000'000;
#else
constexpr std::size_t kRandomPairs = 1'000'000 / 16;
#endif

// blendargb pixel by pixel: what a row must give.
std::vector<uint32_t> PixelByPixel(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst, int strength,
                                   int flags) {
  std::vector<uint32_t> want(dst.size());
  for (std::size_t i = 0; i < dst.size(); ++i) want[i] = blendargb(src[i], dst[i], strength, flags);
  return want;
}

// Blends src onto a copy of dst with blendargbrow in rows of `row` pixels, once with the vector
// kernels and once with the scalar ones, and checks every pixel against blendargb.
void ExpectRowsMatch(const std::vector<uint32_t>& src, const std::vector<uint32_t>& dst, int strength, int flags,
                     std::size_t row, const std::string& note) {
  const std::vector<uint32_t> want = PixelByPixel(src, dst, strength, flags);
  for (bool simd : {true, false}) {
    blendmodule().simd = simd;
    std::vector<uint32_t> got = dst;
    for (std::size_t i = 0; i < got.size(); i += row) {
      blendargbrow(src.data() + i, got.data() + i, std::min(row, got.size() - i), strength, flags);
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i], want[i]) << note << ", " << (simd ? "vector" : "scalar") << " kernels: source "
                                 << std::hex << src[i] << " destination " << dst[i];
    }
  }
  blendmodule().simd = true;
}

bool IsColourSpaceMode(std::size_t index) { return index >= 71 && index < 137; }

class BlendRowTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetBlendModule(); }
  void TearDown() override { ResetBlendModule(); }
};

// Opaque grey sources over opaque grey destinations: the result is the mode's own output.
TEST_F(BlendRowTest, EveryModeMatchesOnAllGreyPairs) {
  std::vector<uint32_t> src, dst;
  for (uint32_t s = 0; s < 256; ++s) {
    for (uint32_t d = 0; d < 256; ++d) {
      src.push_back(0xFF000000u | s * 0x010101u);
      dst.push_back(0xFF000000u | d * 0x010101u);
    }
  }
  for (const BlendModeEntry& e : blendmodes()) {
    setblendmode(e.mode, 15);
    ExpectRowsMatch(src, dst, 255, -1, 4096, std::string(e.name));
  }
}

// The per-channel and mixing modes on random colours with every alpha, and partial flags.
TEST_F(BlendRowTest, ArithmeticAndBitwiseModesMatchOnRandomPairs) {
  std::mt19937 rng(20240613);
  std::vector<uint32_t> src(kRandomPairs / 10), dst(kRandomPairs / 10);
  for (auto& p : src) p = rng();
  for (auto& p : dst) p = rng();
  for (std::size_t m = 0; m < kBlendModeCount; ++m) {
    if (IsColourSpaceMode(m)) continue;
    setblendmode(blendmodes()[m].mode, 15);
    ExpectRowsMatch(src, dst, 255, -1, 1000, std::string(blendmodes()[m].name));
    ExpectRowsMatch(src, dst, 200, BLENDR | BLENDB, 777, std::string(blendmodes()[m].name) + ", red and blue");
  }
}

// One test per colour-space mode, so that they run side by side.
class ColourSpaceRowTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override { ResetBlendModule(); }
  void TearDown() override { ResetBlendModule(); }
};

TEST_P(ColourSpaceRowTest, MatchesOnAMillionRandomPairs) {
  const BlendModeEntry& e = blendmodes()[GetParam()];
  std::mt19937 rng(static_cast<uint32_t>(GetParam()) * 7919u + 1);
  std::vector<uint32_t> src(kRandomPairs), dst(kRandomPairs);
  for (auto& p : src) p = 0xFF000000u | (rng() & 0xFFFFFF);
  for (auto& p : dst) p = 0xFF000000u | (rng() & 0xFFFFFF);
  setblendmode(e.mode, 15);
  ExpectRowsMatch(src, dst, 255, -1, 4096, std::string(e.name));
}

std::vector<std::size_t> ColourSpaceModes() {
  std::vector<std::size_t> all;
  for (std::size_t m = 0; m < kBlendModeCount; ++m)
    if (IsColourSpaceMode(m)) all.push_back(m);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ColourSpaceRowTest, ::testing::ValuesIn(ColourSpaceModes()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(blendmodes()[info.param].name);
                         });

// Around the kernels: rows of every length a chunk can end at, transparent stretches the kernel
// skips, strengths that scale the alpha, flags without some channels, and a row blended in place.
TEST_F(BlendRowTest, CompositingAroundTheKernels) {
  std::mt19937 rng(99);
  std::vector<uint32_t> src(2000), dst(2000);
  for (std::size_t i = 0; i < src.size(); ++i) {
    const uint32_t alpha = (i / 70) % 3 == 0 ? 0 : rng() >> 24;  // runs of fully transparent pixels
    src[i] = alpha << 24 | (rng() & 0xFFFFFF);
    dst[i] = rng();
  }
  struct Case { const char* mode; int strength, flags; std::size_t row; } cases[] = {
      {"blendlabl", 255, 15, 1},       {"blendlabl", 255, 15, 3},        {"blendhslhue", 128, 15, 63},
      {"blendhslhue", 300, 15, 64},    {"blendxyzadd", 1, 15, 65},       {"blendcmykk", 255, BLENDA | BLENDG, 130},
      {"blendyiqqmultiply", 77, 15, 129}, {"blendyuvcross", 255, BLENDR, 2000}, {"blendsoftlight", 254, 15, 5},
      {"blendtangent", 255, BLENDB | BLENDA, 2000}, {"blendnormal", 255, BLENDR | BLENDG | BLENDB, 17},
      {"blendlumamix", 600, 15, 31},
      // The closed forms, eight pixels at a time: the last few of a row masked.
      {"blendadd", 255, 15, 13},       {"blendscreen", 255, 15, 7},      {"blendaverage", 255, 15, 1},
      {"blendlinearlight", 255, 15, 9}, {"blendscaleburn", 255, 15, 15},
  };
  for (const auto& c : cases) {
    setblendmode(FindBlendMode(c.mode), 15);
    const std::string note = std::string(c.mode) + " strength " + std::to_string(c.strength) + " flags " +
                             std::to_string(c.flags) + " rows of " + std::to_string(c.row);
    ExpectRowsMatch(src, dst, c.strength, c.flags, c.row, note);
    for (bool simd : {true, false}) {
      blendmodule().simd = simd;
      std::vector<uint32_t> inplace = src;
      blendargbrow(inplace.data(), inplace.data(), inplace.size(), c.strength, c.flags);
      ASSERT_EQ(inplace, PixelByPixel(src, src, c.strength, c.flags)) << note << ", in place, simd " << simd;
    }
  }
}

// The companding table against the conversion's own steps: at and around every step of the byte
// (where an exp2 or log2 a unit in the last place off could make the byte step back, which the
// table assumes it never does), over a dense sample of the range, and at the special values.
TEST(ColourKernels, CompandingTableMatchesTheConversion) {
  auto direct = [](double c) {
    ColorTriple t{static_cast<float>(detail::Compand(c)), 0, 0};
    clampcolor(t);
    return colortoints(t)[0];
  };
  auto bits = [](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  auto value = [](uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
  };
  for (int k = 1; k < 256; ++k) {
    // The first double whose byte is k or more, by bisection over the ordered bit patterns.
    uint64_t lo = bits(0.0), hi = bits(std::numeric_limits<double>::infinity());
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      (direct(value(mid)) >= k ? hi : lo) = mid;
    }
    for (int64_t i = -4096; i <= 4096; ++i) {
      const double x = value(hi + static_cast<uint64_t>(i));
      ASSERT_EQ(direct(x) >= k, i >= 0) << "the byte steps back near its step to " << k << " at " << x;
      ASSERT_EQ(detail::CompandByte(x), direct(x)) << "near the step to " << k << " at " << x;
    }
  }
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> wide(-0.1, 1.2);
  for (int i = 0; i < 1'000'000; ++i) {
    const double x = wide(rng);
    ASSERT_EQ(detail::CompandByte(x), direct(x)) << x;
  }
  const double special[] = {0.0, -0.0, 1.0, -1.0, 1e300, -1e300, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::denorm_min(), 0.0031308f, 0.04045f};
  for (double x : special) EXPECT_EQ(detail::CompandByte(x), direct(x)) << x;
}

}  // namespace
}  // namespace orbivane
