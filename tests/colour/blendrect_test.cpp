// A rectangle composited a row at a time gives, pixel for pixel, what BlendPixelWith gives: every
// pair of formats, the kinds of mode (the default one, a per-channel one, a colour-space one, one
// called per pixel), flags, strengths, a tint, rectangles running off both pixmaps, with the vector
// kernels and without.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "colour/blend.h"

namespace orbivane {
namespace {

constexpr PixelFormat kFormats[] = {PixelFormat::I8,       PixelFormat::A8,       PixelFormat::BGR888,
                                    PixelFormat::RGB888,   PixelFormat::BGRA8888, PixelFormat::RGBA8888};

Ref<Pixmap> Noise(int w, int h, PixelFormat f, uint32_t seed) {
  Ref<Pixmap> p = CreatePixmap(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      // Every alpha turns up, 0 and 255 more often than the rest (a glyph's edges and inside).
      uint32_t v = seed;
      if ((seed >> 29) == 0) v &= 0x00FFFFFFu;
      if ((seed >> 29) == 1) v |= 0xFF000000u;
      p->WritePixel(x, y, v);
    }
  return p;
}

TEST(BlendRect, RowsGiveWhatPixelByPixelGives) {
  struct Mode {
    const char* name;
    blendfunc mode;
  } modes[] = {{"normal", blendnormal}, {"multiply", blendmultiply}, {"hsl hue", blendhslhue},
               {"luma mix", blendlumamix}};
  struct Rect {
    int sx, sy, w, h, x, y;
  } rects[] = {{1, 1, 9, 4, 2, 3}, {0, 0, 12, 6, 0, 0}, {3, 2, 8, 5, -2, -1}, {0, 0, 12, 6, 14, 5}};
  for (bool simd : {true, false}) {
    blendmodule().simd = simd;
    for (PixelFormat sf : kFormats)
      for (PixelFormat df : kFormats)
        for (const Mode& m : modes)
          for (int flags : {15, 7, 8, -1})
            for (int strength : {255, 100, 400})
              for (std::optional<uint32_t> tint : {std::optional<uint32_t>{}, std::optional<uint32_t>{0xC0FF8040u}})
                for (const Rect& r : rects) {
                  const std::string what = std::string(m.name) + " formats " + std::to_string(int(sf)) + " onto " +
                                           std::to_string(int(df)) + " flags " + std::to_string(flags) +
                                           " strength " + std::to_string(strength) + (tint ? " tinted" : "") +
                                           (simd ? "" : " scalar") + " at " + std::to_string(r.x) + "," +
                                           std::to_string(r.y);
                  const PixelBlend blend{m.mode, flags};
                  Ref<Pixmap> src = Noise(12, 6, sf, 11), got = Noise(16, 9, df, 23), want = Noise(16, 9, df, 23);
                  BlendRectWith(blend, *src, r.sx, r.sy, r.w, r.h, *got, r.x, r.y, strength, tint);
                  for (int gy = 0; gy < r.h; ++gy)
                    for (int gx = 0; gx < r.w; ++gx) {
                      const int tx = r.x + gx, ty = r.y + gy, qx = r.sx + gx, qy = r.sy + gy;
                      if (tx < 0 || ty < 0 || tx >= 16 || ty >= 9 || qx >= 12 || qy >= 6) continue;
                      uint32_t c = src->ReadPixel(qx, qy);
                      if (tint) c = std::min(c >> 24, *tint >> 24) << 24 | (*tint & 0xFFFFFFu);
                      BlendPixelWith(blend, want, tx, ty, c, strength);
                    }
                  for (int ty = 0; ty < 9; ++ty)
                    for (int tx = 0; tx < 16; ++tx)
                      ASSERT_EQ(got->ReadPixel(tx, ty), want->ReadPixel(tx, ty)) << what << ", pixel " << tx << "," << ty;
                }
  }
  blendmodule().simd = true;
}

}  // namespace
}  // namespace orbivane
