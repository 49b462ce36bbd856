// A rectangle of one pixmap composited onto another a row at a time: the default mode over 4-byte
// pixels straight on the rows' bytes (the source row brought into the destination's byte order,
// and tinted, first where it must be), any other mode or format through packed ARGB rows and the
// row kernels of blendrow.cpp.
#include <algorithm>
#include <array>

#include "colour/blend_internal.h"

namespace orbivane {

namespace {

constexpr int kChunk = 256;  // pixels a row is taken in at a time

bool IsFourByte(PixelFormat f) { return f == PixelFormat::BGRA8888 || f == PixelFormat::RGBA8888; }

// The tinted pixel: the tint's colour, the smaller alpha (Font::getpixel).
uint32_t Tinted(uint32_t p, uint32_t tint) { return std::min(p >> 24, tint >> 24) << 24 | (tint & 0xFFFFFFu); }

// n source pixels as the destination's bytes, tinted when asked. Only the red and blue bytes can
// change places between the two 4-byte formats.
void Bring(const uint8_t* s, PixelFormat sf, uint8_t* out, PixelFormat df, int n, const std::optional<uint32_t>& tint) {
  if (!tint) {
    if (sf == df) {
      std::copy(s, s + n * 4, out);
      return;
    }
    for (int i = 0; i < n; ++i, s += 4, out += 4) out[0] = s[2], out[1] = s[1], out[2] = s[0], out[3] = s[3];
    return;
  }
  const int red = df == PixelFormat::RGBA8888 ? 0 : 2;
  const uint8_t r = static_cast<uint8_t>(*tint >> 16), g = static_cast<uint8_t>(*tint >> 8),
                b = static_cast<uint8_t>(*tint), ta = static_cast<uint8_t>(*tint >> 24);
  for (int i = 0; i < n; ++i, s += 4, out += 4) {
    out[red] = r, out[1] = g, out[2 - red] = b;
    out[3] = std::min(s[3], ta);
  }
}

}  // namespace

void BlendRectWith(const PixelBlend& blend, const Pixmap& source, int sx, int sy, int w, int h,
                   Pixmap& destination, int x, int y, int strength, std::optional<uint32_t> tint) {
  const int flags = blend.flags == -1 ? blendmodule().blendflags : blend.flags;
  const blendfunc mode = blend.mode ? blend.mode : blendmodule().blendmode ? blendmodule().blendmode : blendnormal;
  if (strength <= 0 || flags == 0) return;  // no effect (EffectiveAlpha)
  // The rectangle as it lies inside both pixmaps.
  const int64_t left = std::max({int64_t{0}, -int64_t{sx}, -int64_t{x}});
  const int64_t top = std::max({int64_t{0}, -int64_t{sy}, -int64_t{y}});
  const int64_t right = std::min({int64_t{w}, int64_t{source.Width()} - sx, int64_t{destination.Width()} - x});
  const int64_t bottom = std::min({int64_t{h}, int64_t{source.Height()} - sy, int64_t{destination.Height()} - y});
  if (right <= left || bottom <= top) return;
  const PixelFormat sf = source.Format(), df = destination.Format();
  const auto cols = static_cast<std::size_t>(right - left);
  const bool bring = sf != df || tint.has_value();
  if (mode == blendnormal && (flags & 15) == 15 && strength <= 255 && IsFourByte(sf) && IsFourByte(df) &&
      (!bring || cols <= std::size_t(kChunk))) {
    // NOTE: a glyph's row is a handful of pixels: the kernel is asked for once, the rows walked by
    // their pitch.
    const detail::NormalRowKernel kernel = detail::NormalRowFunction();
    std::array<uint8_t, kChunk * 4> brought;
    const uint8_t* s = source.Row(static_cast<int>(sy + top)) + std::size_t(sx + left) * 4;
    uint8_t* d = destination.Row(static_cast<int>(y + top)) + std::size_t(x + left) * 4;
    for (int64_t r = top; r < bottom; ++r, s += source.Pitch(), d += destination.Pitch()) {
      if (bring) Bring(s, sf, brought.data(), df, static_cast<int>(cols), tint);
      kernel(bring ? brought.data() : s, d, cols, static_cast<uint32_t>(strength));
    }
    return;
  }
  std::array<uint32_t, kChunk> srow, drow;
  for (int64_t r = top; r < bottom; ++r) {
    const int ry = static_cast<int>(sy + r), dy = static_cast<int>(y + r);
    for (int64_t c = left; c < right; c += kChunk) {
      const int n = static_cast<int>(std::min<int64_t>(kChunk, right - c));
      const int rx = static_cast<int>(sx + c), dx = static_cast<int>(x + c);
      source.ReadRow(rx, ry, n, srow.data());
      if (tint)
        for (int i = 0; i < n; ++i) srow[i] = Tinted(srow[i], *tint);
      destination.ReadRow(dx, dy, n, drow.data());
      detail::BlendRow(mode, srow.data(), drow.data(), std::size_t(n), strength, flags, blendmodule().simd);
      destination.WriteRow(dx, dy, n, drow.data());
    }
  }
}

}  // namespace orbivane
