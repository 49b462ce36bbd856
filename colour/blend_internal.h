// Internal to the colour library: the steps blendargb and the row kernels share (calling the mode,
// compositing), and the row kernels of the catalogue modes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blend.h"

namespace orbivane::detail {

constexpr int kColourFlags = BLENDR | BLENDG | BLENDB;

inline uint32_t Clamp8(int v) { return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v); }

// The source alpha scaled by the strength, 0..255. A negative strength counts as 0.
inline uint32_t EffectiveAlpha(uint32_t a, int strength) {
  if (strength == 255) return a;
  if (strength <= 0) return 0;
  int64_t scaled = static_cast<int64_t>(strength) * a / 255;
  return scaled > 255 ? 255u : static_cast<uint32_t>(scaled);
}

// mode applied to the colour channels of two packed ARGB pixels.
inline void CallMode(blendfunc mode, uint32_t source, uint32_t destination, int& r, int& g, int& b) {
  mode(static_cast<int>((source >> 16) & 255), static_cast<int>((source >> 8) & 255), static_cast<int>(source & 255),
       static_cast<int>((destination >> 16) & 255), static_cast<int>((destination >> 8) & 255),
       static_cast<int>(destination & 255), r, g, b);
}

// blendargb's result for an effective alpha a of 1..255 and a non-zero flags word, the mode having
// given r, g and b (only the channels flags enables are read).
inline uint32_t Composite(uint32_t destination, uint32_t a, int flags, int r, int g, int b) {
  const uint32_t da = destination >> 24;
  const uint32_t alpha = (flags & BLENDA) ? 255 - (255 - a) * (255 - da) / 255 : da;
  const uint32_t dr = (destination >> 16) & 255, dg = (destination >> 8) & 255, db = destination & 255;
  // NOTE: clamped so that a mode delivering out-of-range channels cannot spill into the
  // neighbouring channels of the packed result.
  const uint32_t red = (flags & BLENDR) ? (Clamp8(r) * a + dr * (255 - a)) / 255 : dr;
  const uint32_t green = (flags & BLENDG) ? (Clamp8(g) * a + dg * (255 - a)) / 255 : dg;
  const uint32_t blue = (flags & BLENDB) ? (Clamp8(b) * a + db * (255 - a)) / 255 : db;
  return alpha << 24 | red << 16 | green << 8 | blue;
}

// The rule of a catalogue mode that computes each channel from that channel's source and
// destination values alone, or nullptr for every other mode.
using ChannelRule = int (*)(int s, int d);
ChannelRule ChannelRuleOf(blendfunc mode);

// destination[i] = blendargb(source[i], destination[i], strength, flags) for every i < count, for
// any mode: the per-channel catalogue modes look their channels up in a table of all 65536
// (source, destination) pairs, the colour-space modes run through the kernels of spacerow.h, and
// any other mode is called pixel by pixel; the compositing is the default mode's kernel. flags is a
// resolved, non-zero flags word; strength is not 0. simd false keeps to the one-pixel-at-a-time
// kernels.
void BlendRow(blendfunc mode, const uint32_t* source, uint32_t* destination, std::size_t count, int strength,
              int flags, bool simd);

// The row in one of the modes whose channel rule has a closed form in bytes (blendadd and its kind:
// closedrow.cpp), the mode's colour and the compositing together, several pixels at a time; false,
// having done nothing, for another mode, a strength other than 255, flags without all four bits,
// or a processor without the vector code.
bool ClosedFormRow(blendfunc mode, const uint32_t* source, uint32_t* destination, std::size_t count,
                   int strength, int flags);
// The same on rows of 4-byte pixels, alpha in byte 3 and the colour bytes in one order in both
// (each channel's rule is the same, so the order does not matter): a pixmap's rows as they are.
bool ClosedFormRowBytes(blendfunc mode, const uint8_t* source, uint8_t* destination, std::size_t count,
                        int strength, int flags);

// destination[i] = blendargb(source[i], destination[i], 255, 15) in the default mode, through its
// kernel (vector code unless simd is false). Little-endian machines only.
void CompositeRow(const uint32_t* source, uint32_t* destination, std::size_t count, bool simd);

// The default mode's kernel on rows of 4-byte pixels, alpha in byte 3 and the colour bytes in the
// same order in both (each is mixed on its own), strength 1..255: vector code unless the module
// keeps to one pixel at a time (asked when this is called).
using NormalRowKernel = void (*)(const uint8_t* source, uint8_t* destination, std::size_t count,
                                 uint32_t strength);
NormalRowKernel NormalRowFunction();

}  // namespace orbivane::detail
