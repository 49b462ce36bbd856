// The contact sheet's layout and its two source images, shared by blend_gallery.cpp and its test.
#pragma once

#include <cstdint>

namespace gallery {

constexpr int kTileW = 96, kTileH = 64;  // one composited tile
constexpr int kLabelH = 36;              // two lines of the embedded font under each tile
constexpr int kGap = 8;
constexpr int kColumns = 12, kRows = 12;  // 144 modes
constexpr int kSheetW = kGap + kColumns * (kTileW + kGap);
constexpr int kSheetH = kGap + kRows * (kTileH + kLabelH + kGap);
constexpr uint32_t kBackground = 0xFF202020;

inline int TileX(int mode) { return kGap + (mode % kColumns) * (kTileW + kGap); }
inline int TileY(int mode) { return kGap + (mode / kColumns) * (kTileH + kLabelH + kGap); }

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The layer on top: red to green to blue across, fading from opaque to half-transparent downwards.
inline uint32_t SourcePixel(int x, int y) {
  const uint32_t t = static_cast<uint32_t>(x * 255 / (kTileW - 1));
  const uint32_t u = static_cast<uint32_t>(y * 255 / (kTileH - 1));
  const uint32_t green = t < 128 ? 2 * t : 2 * (255 - t);
  return Argb(255 - u / 2, 255 - t, green, t);
}

// The opaque backdrop: dark to light downwards, with a warm-to-cool tint across.
inline uint32_t BackdropPixel(int x, int y) {
  const uint32_t t = static_cast<uint32_t>(x * 255 / (kTileW - 1));
  const uint32_t u = static_cast<uint32_t>(y * 255 / (kTileH - 1));
  return Argb(255, (u + 255 - t) / 2, u, (u + t) / 2);
}

}  // namespace gallery
