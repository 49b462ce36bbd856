// Rows of pixels in any mode, a chunk at a time: first the mode's colour for every pixel with an
// effective alpha (the per-channel catalogue modes look each channel up in a table of all 65536
// (source, destination) pairs, built from the mode's own rule on first use; the colour-space modes
// run through the kernels of spacerow.h; any other mode is called pixel by pixel), then the
// compositing: the mode's colour with the effective alpha, over the destination in the default
// mode at full strength, is exactly blendargb's result, so the default mode's kernel does it. The
// modes with a closed form in bytes skip all of that where they can: closedrow.cpp.
#include <algorithm>
#include <bit>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "colour/blend_internal.h"
#include "colour/colour_internal.h"
#include "colour/spacerow.h"

namespace orbivane::detail {

namespace {

// One catalogue mode's row kernel: a channel rule or a colour-space rule.
struct ModeKernel {
  blendfunc mode = nullptr;
  ChannelRule rule = nullptr;
  const SpaceRule* space = nullptr;
  blendfunc then = nullptr;  // applied to (source, the space rule's result) afterwards
  std::once_flag built;
  std::unique_ptr<uint8_t[]> table;  // per-channel: rule(s, d) at s * 256 + d

  const uint8_t* Table() {
    std::call_once(built, [this] {
      table = std::make_unique<uint8_t[]>(65536);
      for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) table[s * 256 + d] = static_cast<uint8_t>(Clamp8(rule(s, d)));
      }
    });
    return table.get();
  }
};

// Every catalogue mode that has a row kernel, found by its address.
class ModeKernels {
 public:
  ModeKernels() {
    for (std::size_t i = 0; i < kBlendModeCount; ++i) {
      ModeKernel& k = all_[i];
      k.mode = blendmodes()[i].mode;
      k.rule = ChannelRuleOf(k.mode);
      k.space = SpaceRuleOf(k.mode, &k.then);
      if (k.rule || k.space) index_.push_back(&k);
    }
    std::sort(index_.begin(), index_.end(), [](const ModeKernel* a, const ModeKernel* b) {
      return std::less<blendfunc>()(a->mode, b->mode);
    });
  }
  ModeKernel* Find(blendfunc mode) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), mode, [](const ModeKernel* k, blendfunc m) {
      return std::less<blendfunc>()(k->mode, m);
    });
    return it != index_.end() && (*it)->mode == mode ? *it : nullptr;
  }

 private:
  std::array<ModeKernel, kBlendModeCount> all_;
  std::vector<ModeKernel*> index_;
};

ModeKernels& Kernels() {
  static ModeKernels kernels;
  return kernels;
}

// Up to kChunk pixels at a time.
constexpr std::size_t kChunk = kSpaceChunk;

// The mode's colours of one chunk: mixed[i] = a << 24 | red << 16 | green << 8 | blue, or 0 where
// the effective alpha a is 0 (compositing that changes nothing).
struct ChunkColours {
  uint32_t mixed[kChunk];
  uint8_t active[kChunk];  // the pixels with an effective alpha, by index
  std::size_t count = 0;
};

uint32_t Pack(uint32_t a, int r, int g, int b) {
  return a << 24 | Clamp8(r) << 16 | Clamp8(g) << 8 | Clamp8(b);
}

void FindActive(const uint32_t* source, std::size_t n, int strength, ChunkColours& c) {
  c.count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t a = EffectiveAlpha(source[i] >> 24, strength);
    c.mixed[i] = a << 24;
    if (a != 0) c.active[c.count++] = static_cast<uint8_t>(i);
  }
}

void ChannelColours(const uint8_t* table, const uint32_t* source, const uint32_t* destination, ChunkColours& c) {
  for (std::size_t j = 0; j < c.count; ++j) {
    const std::size_t i = c.active[j];
    const uint32_t s = source[i], d = destination[i];
    c.mixed[i] |= uint32_t{table[((s >> 8) & 0xFF00) | ((d >> 16) & 255)]} << 16 |
                  uint32_t{table[(s & 0xFF00) | ((d >> 8) & 255)]} << 8 | table[((s << 8) & 0xFF00) | (d & 255)];
  }
}

// The mode called pixel by pixel; destination may be c.mixed itself (each pixel is read before it is
// written).
void CalledColours(blendfunc mode, const uint32_t* source, const uint32_t* destination, ChunkColours& c) {
  for (std::size_t j = 0; j < c.count; ++j) {
    const std::size_t i = c.active[j];
    int r = 0, g = 0, b = 0;
    CallMode(mode, source[i], destination[i], r, g, b);
    c.mixed[i] = Pack(c.mixed[i] >> 24, r, g, b);
  }
}

void SpaceColours(const ModeKernel& k, SpaceKernel kernel, SpaceChunk& chunk, const uint32_t* source,
                  const uint32_t* destination, ChunkColours& c) {
  const std::array<double, 256>& in = k.space->space == Space::Xyz || k.space->space == Space::Lab
                                          ? ByteLinear()
                                          : ByteFractions();
  for (std::size_t j = 0; j < c.count; ++j) {
    const uint32_t s = source[c.active[j]], d = destination[c.active[j]];
    chunk.in[0][j] = in[(s >> 16) & 255];
    chunk.in[1][j] = in[(s >> 8) & 255];
    chunk.in[2][j] = in[s & 255];
    chunk.in[3][j] = in[(d >> 16) & 255];
    chunk.in[4][j] = in[(d >> 8) & 255];
    chunk.in[5][j] = in[d & 255];
  }
  const std::size_t lanes = (c.count + 3) & ~std::size_t{3};
  for (std::size_t j = c.count; j < lanes; ++j) {
    for (auto& column : chunk.in) column[j] = in[0];  // black: any valid colour will do
  }
  kernel(*k.space, chunk, lanes);
  // The kernels' channels are 0..255 already.
  for (std::size_t j = 0; j < c.count; ++j) {
    c.mixed[c.active[j]] |= uint32_t(chunk.out[0][j]) << 16 | uint32_t(chunk.out[1][j]) << 8 | uint32_t(chunk.out[2][j]);
  }
  // The mode that follows takes the space rule's colours as its destination.
  if (k.then) CalledColours(k.then, source, c.mixed, c);
}

// The bytes of a pixel that flags leaves as they were.
uint32_t KeptBytes(int flags) {
  return ((flags & BLENDA) ? 0u : 0xFF000000u) | ((flags & BLENDR) ? 0u : 0x00FF0000u) |
         ((flags & BLENDG) ? 0u : 0x0000FF00u) | ((flags & BLENDB) ? 0u : 0x000000FFu);
}

void CompositeChunk(const ChunkColours& c, uint32_t* destination, std::size_t n, int flags, bool simd) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint32_t kept = KeptBytes(flags);
    if (kept == 0) {
      CompositeRow(c.mixed, destination, n, simd);
      return;
    }
    uint32_t before[kChunk];
    std::copy(destination, destination + n, before);
    CompositeRow(c.mixed, destination, n, simd);
    for (std::size_t i = 0; i < n; ++i) destination[i] = (destination[i] & ~kept) | (before[i] & kept);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const uint32_t m = c.mixed[i];
      if (m >> 24 == 0) continue;
      destination[i] = Composite(destination[i], m >> 24, flags, (m >> 16) & 255, (m >> 8) & 255, m & 255);
    }
  }
}

}  // namespace

void BlendRow(blendfunc mode, const uint32_t* source, uint32_t* destination, std::size_t count, int strength,
              int flags, bool simd) {
  if (simd && ClosedFormRow(mode, source, destination, count, strength, flags)) return;
  ModeKernel* k = (flags & kColourFlags) ? Kernels().Find(mode) : nullptr;
  const uint8_t* table = k && k->rule ? k->Table() : nullptr;
  static const SpaceKernel scalar = ScalarSpaceKernel();
  static const SpaceKernel vector = Avx2SpaceKernel();
  const SpaceKernel kernel = simd && vector ? vector : scalar;
  SpaceChunk chunk;
  ChunkColours colours;
  for (std::size_t start = 0; start < count; start += kChunk) {
    const std::size_t n = std::min(kChunk, count - start);
    const uint32_t* s = source + start;
    uint32_t* d = destination + start;
    FindActive(s, n, strength, colours);
    if (colours.count == 0) continue;
    if (!(flags & kColourFlags)) {
      // Only the alpha changes; the mode is not called.
    } else if (table) {
      ChannelColours(table, s, d, colours);
    } else if (k && k->space) {
      SpaceColours(*k, kernel, chunk, s, d, colours);
    } else {
      CalledColours(mode, s, d, colours);
    }
    CompositeChunk(colours, d, n, flags, simd);
  }
}

}  // namespace orbivane::detail
