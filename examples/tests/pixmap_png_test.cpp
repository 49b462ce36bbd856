// pixmap-png: the picture it paints comes back from its PNG pixel for pixel, alpha and all, and its
// grey copy is a greyscale PNG of each pixel's mean of red, green and blue.
#include <gtest/gtest.h>

#include "pattern.h"
#include "run_example.h"

using namespace orbivane;

namespace {

uint32_t Mean(uint32_t argb) { return ((argb >> 16 & 255) + (argb >> 8 & 255) + (argb & 255)) / 3; }

TEST(PixmapPng, SavesReadsBackAndConvertsToGrey) {
  example::Run run;
  example::Start(PIXMAP_PNG, run);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.lines, (std::vector<std::string>{"OUT.png: 256 x 128 RGBA, read back with 0 pixels different",
                                                 "OUT-grey.png: 256 x 128 grey, read back with 0 pixels different"}));
  const Ref<Pixmap> colour = run.Png("OUT.png"), grey = run.Png("OUT-grey.png");
  ASSERT_TRUE(colour && grey);
  ASSERT_EQ(colour->Format(), PixelFormat::RGBA8888);
  ASSERT_EQ(grey->Format(), PixelFormat::I8);
  ASSERT_EQ(PixmapWidth(grey), pattern::kWidth);
  int caption = 0;
  for (int y = 0; y < pattern::kHeight; ++y)
    for (int x = 0; x < pattern::kWidth; ++x) {
      const uint32_t got = ReadPixel(colour, x, y), want = pattern::Pixel(x, y);
      if (y >= pattern::kCaptionBottom) ASSERT_EQ(got, want) << x << ", " << y;
      caption += got != want;
      ASSERT_EQ(ReadPixel(grey, x, y), 0xFF000000u | Mean(got) * 0x010101u) << x << ", " << y;
    }
  EXPECT_GT(caption, 200) << "the caption's pixels";
  EXPECT_LT(ReadPixel(colour, pattern::kWidth - 1, 100) >> 24, 0x10u) << "the right edge is nearly clear";
}

}  // namespace
