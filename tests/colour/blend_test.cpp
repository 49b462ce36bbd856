/*
 * Checks how one colour is composited over another, at four levels: packed ARGB values, single
 * pixels of a pixmap, rows, and whole pixmaps. The value-level tests compare blendargb with
 * hand-worked results; the row and pixmap tests then use blendargb or blendpixel as the reference
 * for the faster routines. The current mode and flags live in one shared module that setblendmode
 * changes and that calls passing flags -1 read, so the order of setblendmode calls within a test
 * matters, and the fixture resets the module around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "colour/blend.h"
#include "image/pixmap.h"

namespace orbivane {
namespace {

class BlendTest : public ::testing::Test {
 protected:
  // Reset on both sides: the module is global, so a mode left by one test would otherwise change
  // what flags -1 means in the next, and tests outside this fixture would inherit it too.
  void SetUp() override { ResetBlendModule(); }
  void TearDown() override { ResetBlendModule(); }
};

// A global because a blend mode is a bare function with no context argument to carry a counter. It
// is not part of the module, so ResetBlendModule does not clear it; the test that uses it sets it
// to 0 first.
int g_modecalls = 0;
void CountingNormal(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  ++g_modecalls;
  blendnormal(sr, sg, sb, dr, dg, db, r, g, b);
}
// A careless user mode: channels far outside 0..255.
void Wild(int, int, int, int, int, int, int& r, int& g, int& b) {
  r = 100000;
  g = -7;
  b = 2147483647;
}

TEST_F(BlendTest, CompositingCases) {
  // Source alpha is first scaled by strength / 255 and capped at 255: 200 * 300 / 255 = 235
  // (0xEB), while 200 * 1000 / 255 = 784 becomes 255. Each colour then mixes by that alpha alone,
  // whatever the destination's alpha: in the worked example red is 255 * 128 / 255 = 0x80 and blue
  // 255 * 127 / 255 = 0x7F. Alpha is a union: 0x80 over 0x40 gives 255 - 127 * 191 / 255 = 160
  // (0xA0).
  struct Case { const char* note; uint32_t src, dst; int strength, flags; uint32_t want; } cases[] = {
      {"worked example", 0x80FF0000, 0xFF0000FF, 255, -1, 0xFF80007F},
      {"strength 0 leaves everything", 0xFFFFFFFF, 0x12345678, 0, 15, 0x12345678},
      {"source alpha 0 leaves everything", 0x00FFFFFF, 0x12345678, 255, 15, 0x12345678},
      {"flags 0 leaves everything", 0xFFFFFFFF, 0x12345678, 255, 0, 0x12345678},
      {"opaque source replaces", 0xFF336699, 0x20ABCDEF, 255, -1, 0xFF336699},
      {"transparent destination still mixes its colour", 0x80FF8000, 0x000000FF, 255, -1, 0x8080407F},
      {"red only", 0xFF336699, 0x40ABCDEF, 255, BLENDR, 0x4033CDEF},
      {"alpha only", 0x80336699, 0x40ABCDEF, 255, BLENDA, 0xA0ABCDEF},
      {"green and blue, alpha kept", 0xFF336699, 0x40ABCDEF, 255, BLENDG | BLENDB, 0x40AB6699},
      {"unknown bits alone change nothing", 0xFF336699, 0x40ABCDEF, 255, 16, 0x40ABCDEF},
      {"strength 128 halves alpha 255", 0xFFFF0000, 0xFF000000, 128, 15, 0xFF800000},
      {"strength 300 scales up", 0xC8FF0000, 0x00000000, 300, 15, 0xEBEB0000},
      {"strength 1000 caps at 255", 0xC8FF0000, 0x00000000, 1000, 15, 0xFFFF0000},
      {"huge strength", 0x01FF0000, 0x00000000, 2147483647, 15, 0xFFFF0000},
      {"negative strength is no effect", 0xFFFF0000, 0x12345678, -5, 15, 0x12345678},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(blendargb(c.src, c.dst, c.strength, c.flags), c.want) << c.note;
  }
}

TEST_F(BlendTest, UnionAlphaIsOneProductThenOneDivision) {
  // 255 - (255 - a)(255 - da) / 255: one division, so (127 * 127) / 255 = 63, not 127 * (127 / 255).
  EXPECT_EQ(blendargb(0x80000000, 0x80000000, 255, BLENDA) >> 24, 255u - 127 * 127 / 255);
  // The steps land on 15 source alphas, 1 to 239, and 18 destination alphas that include both
  // ends, 0 and 255. With BLENDA alone the colour channels stay out of it.
  for (uint32_t a = 1; a < 256; a += 17) {
    for (uint32_t da = 0; da < 256; da += 15) {
      uint32_t got = blendargb(a << 24, da << 24, 255, BLENDA) >> 24;
      ASSERT_EQ(got, 255 - (255 - a) * (255 - da) / 255) << "a " << a << " da " << da;
    }
  }
}

TEST_F(BlendTest, ModeAndDefaultFlags) {
  g_modecalls = 0;
  setblendmode(CountingNormal, BLENDR);
  EXPECT_EQ(blendargb(0xFF336699, 0xFFABCDEF, 255, -1), 0xFF33CDEFu) << "-1 takes the stored flags";
  EXPECT_EQ(g_modecalls, 1);
  // Flags given in the call replace the stored BLENDR rather than adding to it, so red stays 0xAB.
  EXPECT_EQ(blendargb(0x80336699, 0x40ABCDEF, 255, BLENDA), 0xA0ABCDEFu);
  EXPECT_EQ(g_modecalls, 1) << "no colour flag: the mode is not called";

  setblendmode(blendmultiply, -1);
  // The destination alpha is 0, so 0xFF in the result shows that alpha is among the channels
  // written. Multiplying 0x80 by 0xFF leaves 0x80.
  EXPECT_EQ(blendargb(0xFF808080, 0x00FFFFFF, 255, -1), 0xFF808080u) << "stored -1 acts as 15";
  setblendmode(Wild, 15);
  // An opaque source makes the result the mode's own output: 100000 is cut to 0xFF, -7 to 0 and
  // 2147483647 to 0xFF. Without the clamp, an oversized channel could spill into its neighbours in
  // the packed word.
  EXPECT_EQ(blendargb(0xFF000000, 0xFF000000, 255, -1), 0xFFFF00FFu) << "mode output clamped";
  setblendmode(nullptr, 15);
  EXPECT_EQ(blendmodule().blendmode, blendnormal);
  // Written straight to the field, since setblendmode replaces null with blendnormal as it stores
  // it; the null therefore has to be handled when blending.
  blendmodule().blendmode = nullptr;
  EXPECT_EQ(blendargb(0xFF112233, 0, 255, -1), 0xFF112233u) << "a null mode acts as blendnormal";

  ResetBlendModule();
  EXPECT_EQ(blendmodule().blendmode, blendnormal);
  EXPECT_EQ(blendmodule().blendflags, 15);
  initblend();
  initblend();
}

// A blend as a value composites through its own mode and flags; the parts it leaves empty are the
// module's, read at the time of use.
TEST_F(BlendTest, BlendAsAValue) {
  setblendmode(blendscreen, BLENDR | BLENDA);
  const uint32_t src = 0xC0336699, dst = 0x80ABCDEF;
  EXPECT_EQ(BlendArgbWith({}, src, dst, 200), blendargb(src, dst, 200, -1));
  EXPECT_EQ(BlendArgbWith({nullptr, BLENDG}, src, dst, 255), blendargb(src, dst, 255, BLENDG));
  setblendmode(blendmultiply, 15);
  // The expected value is computed with multiply installed in the module, and screen is put back
  // before the comparison, so BlendArgbWith can match only by using the mode it was handed.
  const uint32_t multiplied = blendargb(src, dst, 255, BLENDB | BLENDG);
  setblendmode(blendscreen, BLENDR | BLENDA);
  EXPECT_EQ(BlendArgbWith({blendmultiply, BLENDB | BLENDG}, src, dst, 255), multiplied);
  EXPECT_EQ(blendmodule().blendmode, blendscreen) << "the module's mode is left as it was";
  auto p = CreatePixmap(1, 1, PixelFormat::BGRA8888);
  WritePixel(p, 0, 0, dst);
  BlendPixelWith({blendmultiply, BLENDB | BLENDG}, p, 0, 0, src, 255);
  EXPECT_EQ(ReadPixel(p, 0, 0), multiplied);
  BlendPixelWith({}, nullptr, 0, 0, src, 255);  // no pixmap: nothing happens
}

TEST_F(BlendTest, PixelThroughPixmap) {
  for (PixelFormat f : {PixelFormat::RGBA8888, PixelFormat::BGRA8888, PixelFormat::RGB888}) {
    auto p = CreatePixmap(2, 2, f);
    WritePixel(p, 1, 1, 0xFF0000FF);
    blendpixel(p, 1, 1, 0x80FF0000, 255);
    EXPECT_EQ(ReadPixel(p, 1, 1), 0xFF80007Fu) << "format " << int(f);
    // Alpha is masked off because the 24-bit format stores none.
    EXPECT_EQ(ReadPixel(p, 0, 0) & 0xFFFFFF, 0u) << "neighbours untouched, format " << int(f);
  }
  blendpixel(nullptr, 0, 0, 0xFFFFFFFF, 255);  // nothing to do, and no crash
}

// Every (alpha, source channel, destination channel) combination through the row kernel against
// blendargb itself, at several strengths.
TEST_F(BlendTest, RowKernelMatchesBlendargbExhaustively) {
  std::vector<uint32_t> src, dst;
  for (uint32_t a = 0; a < 256; ++a) {
    uint32_t pairs = 0, s = 0, d = 0;
    for (uint32_t sv = 0; sv < 256; ++sv) {
      for (uint32_t dv = 0; dv < 256; ++dv) {
        // Three consecutive pairs share one pixel, one in each colour byte, which cuts the pixel
        // count to a third. The destination alpha varies with both the source alpha and the pair
        // count: the first pixel at alpha 0 has source 0x00000000 and destination 0x03020100.
        int slot = static_cast<int>(pairs++ % 3);
        s |= sv << (8 * slot);
        d |= dv << (8 * slot);
        if (slot == 2) {
          src.push_back(a << 24 | s);
          dst.push_back(((a * 7 + pairs) & 255) << 24 | d);
          s = d = 0;
        }
      }
    }
  }
  // Every pixel at the two kernel variants (unscaled, scaled); every 11th at the extreme strengths.
  struct Run { int strength; std::size_t step; } runs[] = {{255, 1}, {128, 1}, {1, 11}, {254, 11}};
  for (auto [strength, step] : runs) {
    // A fresh copy for each run, because the row is blended in place and dst must stay intact for
    // the reference.
    std::vector<uint32_t> got = dst;
    // Rows of 13 pixels go through every width the row code has (8, 4 and 1 at a time).
    for (std::size_t i = 0; i < got.size(); i += 13) {
      blendargbrow(src.data() + i, got.data() + i, std::min<std::size_t>(13, got.size() - i), strength, -1);
    }
    // Each pixel is blended whatever the step; only the comparison is thinned. As 11 and 13 share
    // no factor, the sampled pixels still fall on each position within a row.
    for (std::size_t i = 0; i < got.size(); i += step) {
      ASSERT_EQ(got[i], blendargb(src[i], dst[i], strength, -1))
          << "strength " << strength << " src " << std::hex << src[i] << " dst " << dst[i];
    }
  }
  // The scalar path (another mode, or a partial flags word) agrees too.
  setblendmode(blendscreen, BLENDR | BLENDA);
  std::vector<uint32_t> got(dst.begin(), dst.begin() + 5000);
  blendargbrow(src.data(), got.data(), got.size(), 300, -1);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], blendargb(src[i], dst[i], 300, -1)) << i;
}

// blendpixmap against blendpixel applied pixel by pixel on a copy.
void ExpectSameAsPixelByPixel(PixelFormat df, PixelFormat sf, int x, int y, int strength, const char* note) {
  auto dst = CreatePixmap(13, 9, df), src = CreatePixmap(7, 5, sf);
  for (int py = 0; py < 9; ++py)
    for (int px = 0; px < 13; ++px) WritePixel(dst, px, py, 0x9E3779B9u * (px + 13 * py + 1));
  for (int py = 0; py < 5; ++py)
    for (int px = 0; px < 7; ++px) WritePixel(src, px, py, 0x85EBCA6Bu * (px + 7 * py + 3));
  // Converting to the same format serves as the copy. It must be taken before blendpixmap changes
  // dst.
  auto want = ConvertPixmap(dst, df);
  for (int py = 0; py < 5; ++py) {
    for (int px = 0; px < 7; ++px) {
      // Widened to 64 bits because the far-outside case has y = 2147483647, where adding a row
      // would overflow an int.
      int64_t tx = int64_t{x} + px, ty = int64_t{y} + py;
      if (tx < 0 || ty < 0 || tx >= 13 || ty >= 9) continue;
      blendpixel(want, static_cast<int>(tx), static_cast<int>(ty), ReadPixel(src, px, py), strength);
    }
  }
  blendpixmap(dst, x, y, src, strength);
  // The whole destination is compared, so a write outside the overlap fails as well.
  for (int py = 0; py < 9; ++py)
    for (int px = 0; px < 13; ++px)
      ASSERT_EQ(ReadPixel(dst, px, py), ReadPixel(want, px, py)) << note << " at " << px << "," << py;
}

TEST_F(BlendTest, PixmapMatchesPixelByPixel) {
  const PixelFormat rgba = PixelFormat::RGBA8888, bgra = PixelFormat::BGRA8888;
  // The 7 x 5 source meets a 13 x 9 destination: at (-4, -3) and at (10, 7) a 3 x 2 corner
  // remains, and x = 13 is the first column past the edge.
  struct Case { const char* note; PixelFormat df, sf; int x, y, strength; } cases[] = {
      {"rgba inside", rgba, rgba, 3, 2, 255},
      {"bgra inside, weak", bgra, bgra, 3, 2, 77},
      {"clipped left and top", rgba, rgba, -4, -3, 255},
      {"clipped right and bottom", bgra, bgra, 10, 7, 255},
      {"mixed formats", rgba, bgra, 1, 1, 255},
      {"strong strength", bgra, rgba, 0, 0, 600},
      {"24-bit destination", PixelFormat::RGB888, rgba, 2, 3, 255},
      {"grey source", bgra, PixelFormat::I8, 2, 3, 255},
      {"outside entirely", rgba, rgba, 13, 0, 255},
      {"far outside", rgba, rgba, -2147483647, 2147483647, 255},
  };
  for (const auto& c : cases) ExpectSameAsPixelByPixel(c.df, c.sf, c.x, c.y, c.strength, c.note);
  setblendmode(blenddifference, BLENDR | BLENDB);
  ExpectSameAsPixelByPixel(rgba, rgba, 3, 2, 255, "another mode on rgba");
  ExpectSameAsPixelByPixel(bgra, rgba, 3, 2, 255, "another mode, mixed formats");
}

TEST_F(BlendTest, PixmapOntoItselfUsesTheOriginalPixels) {
  auto p = CreatePixmap(4, 1, PixelFormat::RGBA8888);
  for (int x = 0; x < 4; ++x) WritePixel(p, x, 0, 0x80000000u | (x * 60u) << 16);
  auto original = ConvertPixmap(p, PixelFormat::RGBA8888);
  // Shifted right by one, each pixel's source is its left neighbour, which a plain left-to-right
  // pass would already have changed. Pixel 2 must mix red 60 over 120, not pixel 1's blended red.
  blendpixmap(p, 1, 0, p, 255);
  for (int x = 1; x < 4; ++x) {
    EXPECT_EQ(ReadPixel(p, x, 0), blendargb(ReadPixel(original, x - 1, 0), ReadPixel(original, x, 0), 255, -1))
        << "pixel " << x;
  }
  blendpixmap(nullptr, 0, 0, p, 255);
  blendpixmap(p, 0, 0, nullptr, 255);
}

}  // namespace
}  // namespace orbivane
