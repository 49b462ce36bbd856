// The picture pixmap-png paints, shared with its test.
#pragma once

#include <cstdint>

namespace pattern {

constexpr int kWidth = 256, kHeight = 128;
constexpr int kCaptionBottom = 30;  // the caption is drawn above this row

// Red grows to the right and blue falls, green grows downwards; the right quarter fades from opaque
// to clear, so the PNG keeps an alpha channel worth keeping.
inline uint32_t Pixel(int x, int y) {
  const uint32_t alpha = x < 192 ? 255 : static_cast<uint32_t>(255 - (x - 192) * 4);
  return alpha << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y * 2) << 8 |
         static_cast<uint32_t>(255 - x);
}

}  // namespace pattern
