// Internal to the colour library: the colour-space blend modes over many pixels at a time.
// A chunk holds the channels of up to kSpaceChunk pixel pairs as columns of doubles; a kernel
// converts both colours into the mode's space, builds the new components from the mode's terms and
// converts back, giving each output channel as a byte. Every step repeats the per-pixel mode's
// arithmetic operation for operation (the same roundings to float, in the same order), so the bytes
// are exactly the per-pixel mode's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "blend.h"

namespace orbivane::detail {

enum class Space : uint8_t { Hsl, Hsv, Hcy, Cmyk, Xyz, Lab, Yiq, Yuv };

// One new component: op of two converted components (operands 0-3 are the source's, 4-7 the
// destination's), rounded to float, then clipped.
enum class MixOp : uint8_t {
  Take,        // a
  Sum,         // a + b
  Difference,  // a - b
  Product,     // a * b
  Mean,        // (a + b) / 2
  Burn,        // a - (1 - b)
  Min,         // std::min(a, b)
  Max,         // std::max(a, b)
};
enum class MixClip : uint8_t { None, AtMostOne, AtLeastZero };
struct MixTerm {
  MixOp op = MixOp::Take;
  uint8_t a = 0, b = 0;
  MixClip clip = MixClip::None;
};
// A colour-space mode: its space and its new components (three, or four for CMYK).
struct SpaceRule {
  Space space;
  std::array<MixTerm, 4> terms;
};

// The rule of a catalogue colour-space mode, or nullptr for any other mode. then receives the mode
// applied afterwards to (source, the rule's result), or nullptr: only blendyiqqmultiply has one.
const SpaceRule* SpaceRuleOf(blendfunc mode, blendfunc* then);

// Pixels per chunk; a kernel takes any multiple of 4 up to it.
constexpr std::size_t kSpaceChunk = 64;

struct SpaceChunk {
  // Source red, green, blue, then destination red, green, blue: ByteLinear() of the channel for
  // the XYZ and Lab modes, ByteFractions() for the others.
  alignas(32) double in[6][kSpaceChunk];
  alignas(32) double comp[8][kSpaceChunk];   // S's components, then D's
  alignas(32) double mixed[4][kSpaceChunk];  // the new components
  alignas(32) int32_t out[3][kSpaceChunk];   // red, green, blue, each 0..255
};

// Fills chunk.out for the first n pixels of the chunk (n a multiple of 4, at most kSpaceChunk).
using SpaceKernel = void (*)(const SpaceRule& rule, SpaceChunk& chunk, std::size_t n);

// The kernel on plain doubles, one pixel at a time: runs everywhere.
SpaceKernel ScalarSpaceKernel();
// The kernel on four pixels at a time with AVX2, or nullptr where this build or processor has none.
SpaceKernel Avx2SpaceKernel();

// The byte xyztorgb and the clamp give for a linear component c before companding:
// clamp(trunc(float(Compand(c)) * 255)), NaN giving 0; by table, at most two lookups.
int CompandByte(double c);

}  // namespace orbivane::detail
