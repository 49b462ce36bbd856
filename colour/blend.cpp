// Compositing: blendargb and what is built on it (one pixmap pixel, a row of packed pixels, a
// whole pixmap), and the module state. The default mode with every flag set has a kernel that
// mixes eight (AVX2) or four (SSE2) pixels at a time; the other catalogue modes have the row
// kernels of blendrow.cpp. All give exactly the values of blendargb.
#include "colour/blend.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "colour/blend_internal.h"
#include "colour/colour.h"
#include "colour/cpu_internal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orbivane {

namespace {

using detail::EffectiveAlpha;

BlendModule g_blend;
bool g_blendinitialised = false;

// ---- the default-mode kernel ------------------------------------------------------------------
// Pixels of four bytes, alpha in byte 3, the three colour bytes in either order (each is mixed on
// its own). strength is 1..255.

void NormalPixelBytes(const uint8_t* s, uint8_t* d, uint32_t strength) {
  uint32_t a = s[3];
  if (strength != 255) a = strength * a / 255;
  uint32_t inv = 255 - a;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * a + d[c] * inv) / 255);
  d[3] = static_cast<uint8_t>(255 - inv * (255u - d[3]) / 255);
}

#if defined(__SSE2__)
// x / 255 for every 16-bit x, exactly: (x * 0x8081) >> 23.
__m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(-32639)), 7); }

// Two pixels as eight 16-bit lanes. The alpha lane runs through the colour formula with source 0
// and destination 255 - da, which gives (255 - a)(255 - da) / 255; flipping that (x ^ 255 is
// 255 - x here) gives the union alpha.
__m128i NormalTwoPixels(__m128i s, __m128i d, __m128i strength, bool scaled) {
  const __m128i k255 = _mm_set1_epi16(255);
  const __m128i alpha255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  if (scaled) a = Div255(_mm_mullo_epi16(a, strength));
  __m128i inv = _mm_sub_epi16(k255, a);
  __m128i sc = _mm_andnot_si128(alpha255, s);
  __m128i dc = _mm_xor_si128(d, alpha255);
  __m128i mixed = Div255(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, inv)));
  return _mm_xor_si128(mixed, alpha255);
}

void NormalRowSse2(const uint8_t* src, uint8_t* dst, std::size_t count, uint32_t strength) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k = _mm_set1_epi16(static_cast<short>(strength));
  const bool scaled = strength != 255;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i * 4));
    __m128i lo = NormalTwoPixels(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), k, scaled);
    __m128i hi = NormalTwoPixels(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), k, scaled);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_packus_epi16(lo, hi));
  }
  for (; i < count; ++i) NormalPixelBytes(src + i * 4, dst + i * 4, strength);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORBIVANE_HAVE_AVX2_KERNEL 1
// The same as NormalRowSse2, eight pixels at a time, for processors with AVX2.
__attribute__((target("avx2"))) __m256i Div255Avx2(__m256i x) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(-32639)), 7);
}

__attribute__((target("avx2"))) __m256i NormalFourPixelsAvx2(__m256i s, __m256i d, __m256i strength,
                                                             bool scaled) {
  const __m256i k255 = _mm256_set1_epi16(255);
  const __m256i alpha255 = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
  a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
  if (scaled) a = Div255Avx2(_mm256_mullo_epi16(a, strength));
  __m256i inv = _mm256_sub_epi16(k255, a);
  __m256i sc = _mm256_andnot_si256(alpha255, s);
  __m256i dc = _mm256_xor_si256(d, alpha255);
  __m256i mixed = Div255Avx2(_mm256_add_epi16(_mm256_mullo_epi16(sc, a), _mm256_mullo_epi16(dc, inv)));
  return _mm256_xor_si256(mixed, alpha255);
}

__attribute__((target("avx2"))) void NormalRowAvx2(const uint8_t* src, uint8_t* dst, std::size_t count,
                                                   uint32_t strength) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i k = _mm256_set1_epi16(static_cast<short>(strength));
  const bool scaled = strength != 255;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i * 4));
    // unpack and pack both work within 128-bit halves, so the pixel order survives the round trip.
    __m256i lo = NormalFourPixelsAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), k, scaled);
    __m256i hi = NormalFourPixelsAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), k, scaled);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), _mm256_packus_epi16(lo, hi));
  }
  // NOTE: the last one to seven pixels in one masked step: rows of glyph cells are that short.
  if (i < count) {
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), lane);
    __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i * 4), mask);
    __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i * 4), mask);
    __m256i lo = NormalFourPixelsAvx2(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), k, scaled);
    __m256i hi = NormalFourPixelsAvx2(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), k, scaled);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i * 4), mask, _mm256_packus_epi16(lo, hi));
  }
}
#endif

void NormalRowPortable(const uint8_t* src, uint8_t* dst, std::size_t count, uint32_t strength) {
  for (std::size_t i = 0; i < count; ++i) NormalPixelBytes(src + i * 4, dst + i * 4, strength);
}

using RowKernel = void (*)(const uint8_t* src, uint8_t* dst, std::size_t count, uint32_t strength);

RowKernel PickRowKernel() {
#if defined(ORBIVANE_HAVE_AVX2_KERNEL)
  if (CpuHasAvx2()) return NormalRowAvx2;
#endif
#if defined(__SSE2__)
  return NormalRowSse2;
#else
  return NormalRowPortable;
#endif
}

// The vector kernel this processor has, unless the module keeps to one pixel at a time.
void NormalRowBytes(const uint8_t* src, uint8_t* dst, std::size_t count, uint32_t strength, bool simd) {
  static const RowKernel kernel = PickRowKernel();
  (simd ? kernel : NormalRowPortable)(src, dst, count, strength);
}

}  // namespace

detail::NormalRowKernel detail::NormalRowFunction() {
  static const RowKernel kernel = PickRowKernel();
  return g_blend.simd ? kernel : NormalRowPortable;
}

void detail::CompositeRow(const uint32_t* source, uint32_t* destination, std::size_t count, bool simd) {
  NormalRowBytes(reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(destination), count, 255,
                 simd);
}

namespace {

// True when a row can go through the kernel: the default mode, all four flags, strength 1..255.
bool UsesNormalKernel(int strength, int flags) {
  blendfunc mode = g_blend.blendmode;
  return (mode == nullptr || mode == blendnormal) && (flags & 15) == 15 && strength > 0 &&
         strength <= 255;
}

// ---- pixmap rows as packed ARGB -------------------------------------------------------------
bool IsFourByte(PixelFormat f) { return f == PixelFormat::BGRA8888 || f == PixelFormat::RGBA8888; }

void LoadRow(const uint8_t* row, PixelFormat f, uint32_t* out, std::size_t count) {
  const int red = f == PixelFormat::BGRA8888 ? 2 : 0, blue = 2 - red;
  for (std::size_t i = 0; i < count; ++i, row += 4) {
    out[i] = uint32_t{row[3]} << 24 | uint32_t{row[red]} << 16 | uint32_t{row[1]} << 8 | row[blue];
  }
}

void StoreRow(const uint32_t* in, uint8_t* row, PixelFormat f, std::size_t count) {
  const int red = f == PixelFormat::BGRA8888 ? 2 : 0, blue = 2 - red;
  for (std::size_t i = 0; i < count; ++i, row += 4) {
    row[3] = static_cast<uint8_t>(in[i] >> 24);
    row[red] = static_cast<uint8_t>(in[i] >> 16);
    row[1] = static_cast<uint8_t>(in[i] >> 8);
    row[blue] = static_cast<uint8_t>(in[i]);
  }
}

}  // namespace

// ---- module state ----------------------------------------------------------------------------
BlendModule& blendmodule() { return g_blend; }
void ResetBlendModule() { g_blend = BlendModule{}; }

void initblend() {
  if (g_blendinitialised) return;
  g_blendinitialised = true;
  initcolor();
}

void setblendmode(blendfunc mode, int flags) {
  g_blend.blendmode = mode ? mode : blendnormal;
  g_blend.blendflags = flags;
}

// ---- compositing -----------------------------------------------------------------------------
uint32_t blendargb(uint32_t source, uint32_t destination, int strength, int flags) {
  return BlendArgbWith({g_blend.blendmode, flags}, source, destination, strength);
}

uint32_t BlendArgbWith(const PixelBlend& blend, uint32_t source, uint32_t destination, int strength) {
  const int flags = blend.flags == -1 ? g_blend.blendflags : blend.flags;
  if (strength == 0) return destination;
  uint32_t a = EffectiveAlpha(source >> 24, strength);
  if (a == 0 || flags == 0) return destination;

  int r = 0, g = 0, b = 0;
  if (flags & detail::kColourFlags) {
    blendfunc mode = blend.mode ? blend.mode : g_blend.blendmode ? g_blend.blendmode : blendnormal;
    detail::CallMode(mode, source, destination, r, g, b);
  }
  return detail::Composite(destination, a, flags, r, g, b);
}

void blendpixel(const Ref<Pixmap>& pixmap, int x, int y, uint32_t color, int strength) {
  BlendPixelWith({}, pixmap, x, y, color, strength);
}

void BlendPixelWith(const PixelBlend& blend, const Ref<Pixmap>& pixmap, int x, int y, uint32_t color,
                    int strength) {
  if (!pixmap) return;
  pixmap->WritePixel(x, y, BlendArgbWith(blend, color, pixmap->ReadPixel(x, y), strength));
}

void blendargbrow(const uint32_t* source, uint32_t* destination, std::size_t count, int strength,
                  int flags) {
  if (flags == -1) flags = g_blend.blendflags;
  if (strength == 0 || flags == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    // In memory a packed ARGB value is the bytes B, G, R, A: alpha in byte 3.
    if (UsesNormalKernel(strength, flags)) {
      NormalRowBytes(reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(destination),
                     count, static_cast<uint32_t>(strength), g_blend.simd);
      return;
    }
  }
  blendfunc mode = g_blend.blendmode ? g_blend.blendmode : blendnormal;
  detail::BlendRow(mode, source, destination, count, strength, flags, g_blend.simd);
}

void blendpixmap(const Ref<Pixmap>& destination, int x, int y, const Ref<Pixmap>& source,
                 int strength) {
  if (!destination || !source || strength == 0) return;
  // Reading a pixmap while writing it would mix already blended pixels back in.
  Ref<Pixmap> src = source == destination ? ConvertPixmap(source, source->Format()) : source;

  int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  int64_t x1 = std::min<int64_t>(destination->Width(), int64_t{x} + src->Width());
  int64_t y1 = std::min<int64_t>(destination->Height(), int64_t{y} + src->Height());
  if (x1 <= x0 || y1 <= y0) return;
  const auto count = static_cast<std::size_t>(x1 - x0);
  const int sx = static_cast<int>(x0 - x);

  const PixelFormat df = destination->Format(), sf = src->Format();
  if (!IsFourByte(df) || !IsFourByte(sf)) {
    for (int64_t py = y0; py < y1; ++py) {
      for (int64_t px = x0; px < x1; ++px) {
        uint32_t c = src->ReadPixel(static_cast<int>(px - x), static_cast<int>(py - y));
        blendpixel(destination, static_cast<int>(px), static_cast<int>(py), c, strength);
      }
    }
    return;
  }
  const int flags = g_blend.blendflags;
  const bool direct = df == sf && UsesNormalKernel(strength, flags);
  const blendfunc mode = g_blend.blendmode ? g_blend.blendmode : blendnormal;
  std::vector<uint32_t> srow(direct ? 0 : count), drow(direct ? 0 : count);
  for (int64_t py = y0; py < y1; ++py) {
    const uint8_t* s = src->Row(static_cast<int>(py - y)) + static_cast<std::size_t>(sx) * 4;
    uint8_t* d = destination->Row(static_cast<int>(py)) + static_cast<std::size_t>(x0) * 4;
    if (direct) {
      NormalRowBytes(s, d, count, static_cast<uint32_t>(strength), g_blend.simd);
      continue;
    }
    // NOTE: the modes with a closed form work on the rows' own bytes, in either 4-byte format.
    if (df == sf && g_blend.simd && detail::ClosedFormRowBytes(mode, s, d, count, strength, flags)) continue;
    LoadRow(s, sf, srow.data(), count);
    LoadRow(d, df, drow.data(), count);
    blendargbrow(srow.data(), drow.data(), count, strength, -1);
    StoreRow(drow.data(), d, df, count);
  }
}

}  // namespace orbivane
