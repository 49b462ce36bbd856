/*
 * Checks that pixels written to each listed format read back as packed ARGB, and that a sprite
 * sheet is cut into frames. Pixmaps are built in memory with CreatePixmap and WritePixel and read
 * back with ReadPixel, so no image files are needed; PixmapRow gives the raw bytes where storage
 * order matters.
 */
#include <gtest/gtest.h>

#include "image/pixmap.h"

namespace orbivane {
namespace {

TEST(Pixmap, EveryFormatStoresPackedArgb) {
  // The RGB formats drop alpha and read back opaque. I8 keeps one grey level, here the mean of
  // 0x30, 0x60 and 0x90, which is 0x60. A8 keeps only alpha and reads back white.
  struct Case { PixelFormat f; uint32_t in, out; } cases[] = {
      {PixelFormat::RGBA8888, 0x80112233, 0x80112233}, {PixelFormat::BGRA8888, 0x80112233, 0x80112233},
      {PixelFormat::RGB888, 0x80112233, 0xFF112233},   {PixelFormat::BGR888, 0x80112233, 0xFF112233},
      {PixelFormat::I8, 0x80306090, 0xFF606060},       {PixelFormat::A8, 0x80112233, 0x80FFFFFF},
  };
  for (auto c : cases) {
    auto p = CreatePixmap(3, 2, c.f);
    WritePixel(p, 2, 1, c.in);
    EXPECT_EQ(ReadPixel(p, 2, 1), c.out) << "format " << int(c.f);
    EXPECT_EQ(p->Pitch() % 4, 0);
  }
  auto rgba = CreatePixmap(1, 1, PixelFormat::RGBA8888);
  WritePixel(rgba, 0, 0, 0x80112233);
  const uint8_t* row = PixmapRow(rgba, 0);
  EXPECT_EQ(row[0], 0x11);
  EXPECT_EQ(row[3], 0x80);
  auto bgra = ConvertPixmap(rgba, PixelFormat::BGRA8888);
  EXPECT_EQ(PixmapRow(bgra, 0)[0], 0x33);
}

TEST(Image, FramesAreCutLeftToRightThenTopToBottom) {
  auto sheet = CreatePixmap(4, 4, PixelFormat::RGBA8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) WritePixel(sheet, x, y, 0xFF000000u | (y * 4 + x));
  // First cell 1, count 4: frames 0 to 3 are cells 1 to 4, but the sheet holds only cells 0 to 3.
  auto img = LoadAnimImage(sheet, 2, 2, 1, 4, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageFrameCount(img), 4);
  EXPECT_EQ(ImageWidth(img), 2);
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 0), 0, 0), 0xFF000002u);  // cell 1
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 1), 1, 1), 0xFF000000u | 13);  // cell 2: second row
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 3), 0, 0), 0u) << "cells past the sheet are transparent";
  EXPECT_EQ(ImagePixmap(img, 4), nullptr);
  EXPECT_EQ(ReadPixel(img->sheet, img->FrameX(1) + 1, img->FrameY(1) + 1), 0xFF000000u | 13);
}

TEST(Image, DegenerateCellSizesGiveEmptyFrames) {
  auto sheet = CreatePixmap(10, 10, PixelFormat::RGBA8888);
  auto img = LoadAnimImage(sheet, 0, -3, 0, 256, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageFrameCount(img), 256);
  EXPECT_EQ(ImageWidth(img), 0);
  EXPECT_EQ(LoadAnimImage(nullptr, 1, 1, 0, 1, 0), nullptr);
}

}  // namespace
}  // namespace orbivane
