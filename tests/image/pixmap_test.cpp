/*
 * Checks pixel storage and how a sheet is cut into animation frames, using small pixmaps built in
 * memory. Colours go in and come out as packed ARGB whatever the format, so the tests compare
 * single-pixel access, whole-row access and raw bytes against one another. The ink tests change
 * pixels between queries, so each query must reflect the latest contents. The frame tests number
 * the sheet's pixels, which lets a colour reveal where it was cut from.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "image/pixmap.h"

namespace orbivane {
namespace {

TEST(Pixmap, EveryFormatStoresPackedArgb) {
  // Formats without alpha read back opaque, and A8 keeps only alpha and reads back white. For I8,
  // 0x60 is the mean of 0x30, 0x60 and 0x90.
  struct Case { PixelFormat f; uint32_t in, out; } cases[] = {
      {PixelFormat::RGBA8888, 0x80112233, 0x80112233}, {PixelFormat::BGRA8888, 0x80112233, 0x80112233},
      {PixelFormat::RGB888, 0x80112233, 0xFF112233},   {PixelFormat::BGR888, 0x80112233, 0xFF112233},
      {PixelFormat::I8, 0x80306090, 0xFF606060},       {PixelFormat::A8, 0x80112233, 0x80FFFFFF},
  };
  for (auto c : cases) {
    auto p = CreatePixmap(3, 2, c.f);
    WritePixel(p, 2, 1, c.in);
    EXPECT_EQ(ReadPixel(p, 2, 1), c.out) << "format " << int(c.f);
    // Three 3-byte pixels fill 9 bytes, so such a row needs padding to reach a multiple of 4.
    EXPECT_EQ(p->Pitch() % 4, 0);
  }
  auto rgba = CreatePixmap(1, 1, PixelFormat::RGBA8888);
  WritePixel(rgba, 0, 0, 0x80112233);
  const uint8_t* row = PixmapRow(rgba, 0);
  // Byte order in memory follows the format's name: red comes first here, blue first after the
  // conversion to BGRA8888.
  EXPECT_EQ(row[0], 0x11);
  EXPECT_EQ(row[3], 0x80);
  auto bgra = ConvertPixmap(rgba, PixelFormat::BGRA8888);
  EXPECT_EQ(PixmapRow(bgra, 0)[0], 0x33);
}

// Rows read and written in one pass give what ReadPixel and WritePixel give pixel by pixel, in
// every format, for spans that run off either edge too.
TEST(Pixmap, RowsAreTheirPixels) {
  const PixelFormat formats[] = {PixelFormat::I8,       PixelFormat::A8,       PixelFormat::BGR888,
                                 PixelFormat::RGB888,   PixelFormat::BGRA8888, PixelFormat::RGBA8888};
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (PixelFormat f : formats) {
    auto byrow = CreatePixmap(7, 3, f), bypixel = CreatePixmap(7, 3, f);
    // Of the six pixels, -3 loses the first three off the left edge, 2 loses the last one and 5
    // the last four.
    for (int x0 : {-3, 0, 2, 5}) {
      std::vector<uint32_t> in(6);
      for (uint32_t& v : in) v = next();
      byrow->WriteRow(x0, 1, 6, in.data());
      for (int i = 0; i < 6; ++i)
        if (x0 + i >= 0 && x0 + i < 7) bypixel->WritePixel(x0 + i, 1, in[std::size_t(i)]);
      // Filled with 1 so that pixels outside the pixmap pass only if ReadRow writes 0 there.
      std::vector<uint32_t> out(6, 1);
      byrow->ReadRow(x0, 1, 6, out.data());
      for (int i = 0; i < 6; ++i) {
        const uint32_t want = x0 + i >= 0 && x0 + i < 7 ? bypixel->ReadPixel(x0 + i, 1) : 0;
        EXPECT_EQ(out[std::size_t(i)], want) << "format " << int(f) << " from " << x0 << " pixel " << i;
      }
    }
    std::vector<uint32_t> out(3, 1);
    byrow->ReadRow(0, 3, 3, out.data());  // a row below the pixmap reads as nothing
    EXPECT_EQ(out, std::vector<uint32_t>(3, 0));
  }
}

// The ink's rectangle follows every change, whether through WritePixel or a row's bytes.
TEST(Pixmap, InkBoundsFollowTheChanges) {
  auto p = CreatePixmap(8, 6, PixelFormat::RGBA8888);
  EXPECT_EQ(p->InkBounds().w, 0) << "no ink";
  // Black with alpha 1 is already ink; both corners count, so columns 2 to 5 give width 4.
  p->WritePixel(2, 1, 0x01000000);
  p->WritePixel(5, 4, 0xFF123456);
  auto ink = p->InkBounds();
  EXPECT_EQ((std::vector<int>{ink.x, ink.y, ink.w, ink.h}), (std::vector<int>{2, 1, 4, 4}));
  p->Row(5)[7 * 4 + 3] = 9;  // alpha of (7, 5)
  ink = p->InkBounds();
  EXPECT_EQ((std::vector<int>{ink.x, ink.y, ink.w, ink.h}), (std::vector<int>{2, 1, 6, 5}));
  p->WritePixel(2, 1, 0);
  p->WritePixel(5, 4, 0);
  p->WritePixel(7, 5, 0);
  EXPECT_EQ(p->InkBounds().h, 0);
  auto a8 = CreatePixmap(4, 4, PixelFormat::A8);
  a8->WritePixel(3, 0, 0x80FFFFFF);
  EXPECT_EQ(a8->InkBounds().x, 3);
  auto rgb = CreatePixmap(4, 2, PixelFormat::RGB888);
  EXPECT_EQ(rgb->InkBounds().w * rgb->InkBounds().h, 8) << "every pixel of a format without alpha is ink";
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}}) {  // rows without bytes
    const auto ink = CreatePixmap(w, h, PixelFormat::RGBA8888)->InkBounds();
    EXPECT_EQ(ink.w * ink.h, 0) << w << " x " << h;
  }
}

TEST(Image, FramesAreCutLeftToRightThenTopToBottom) {
  auto sheet = CreatePixmap(4, 4, PixelFormat::RGBA8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) WritePixel(sheet, x, y, 0xFF000000u | (y * 4 + x));
  // Cells are 2 x 2 and cutting starts at cell 1, so frames 0 to 2 are cells 1 to 3 and frame 3
  // lies past the sheet.
  auto img = LoadAnimImage(sheet, 2, 2, 1, 4, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageFrameCount(img), 4);
  EXPECT_EQ(ImageWidth(img), 2);
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 0), 0, 0), 0xFF000002u);  // cell 1
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 1), 1, 1), 0xFF000000u | 13);  // cell 2: second row
  EXPECT_EQ(ReadPixel(ImagePixmap(img, 3), 0, 0), 0u) << "cells past the sheet are transparent";
  EXPECT_EQ(ImagePixmap(img, 4), nullptr);
  // Frame 1 starts at (0, 2) in the sheet, so its pixel (1, 1) is sheet pixel (1, 3), numbered 3 *
  // 4 + 1 = 13.
  EXPECT_EQ(ReadPixel(img->sheet, img->FrameX(1) + 1, img->FrameY(1) + 1), 0xFF000000u | 13);
}

TEST(Image, DegenerateCellSizesGiveEmptyFrames) {
  auto sheet = CreatePixmap(10, 10, PixelFormat::RGBA8888);
  // A zero or negative cell size still yields an image with every requested frame; only a null
  // sheet yields null.
  auto img = LoadAnimImage(sheet, 0, -3, 0, 256, 0);
  ASSERT_TRUE(img);
  EXPECT_EQ(ImageFrameCount(img), 256);
  EXPECT_EQ(ImageWidth(img), 0);
  EXPECT_EQ(LoadAnimImage(nullptr, 1, 1, 0, 1, 0), nullptr);
}

}  // namespace
}  // namespace orbivane
