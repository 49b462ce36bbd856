// The catalogue modes whose channel rule has a closed form in whole bytes: their colour and the
// compositing together, eight pixels at a time (AVX2). The mode's colour m comes from a few byte or
// 16-bit lane operations; the compositing is then the default mode's, with m for the source colour:
//   channel = d + (m - d) a / 255 rounded down where m >= d, d - (d - m) a / 255 rounded up where not
//   alpha   = da + (255 - da) a / 255 rounded up
// which is exactly (m a + d (255 - a)) / 255 and 255 - (255 - a)(255 - da) / 255, blendargb's values
// (the products fit 16 bits; x / 255 rounded down is (x * 0x8081) >> 23 for every 16-bit x).
// blendadd, with AVX-512, goes sixteen pixels at a time in fewer steps still (AddSixteen).
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "colour/blend_internal.h"
#include "colour/cpu_internal.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORBIVANE_CLOSED_FORMS 1
#endif

namespace orbivane::detail {

#if defined(ORBIVANE_CLOSED_FORMS)
namespace {

#define ORBIVANE_AVX2 __attribute__((target("avx2"), always_inline)) inline

// ---- lanes -----------------------------------------------------------------------------------

ORBIVANE_AVX2 __m256i Div255(__m256i x) { return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(-32639)), 7); }
ORBIVANE_AVX2 __m256i Not(__m256i x) { return _mm256_xor_si256(x, _mm256_set1_epi8(-1)); }

// The bytes of a and b as 16-bit lanes, low and high halves, and back (with unsigned saturation).
struct Wide {
  __m256i lo, hi;
};
ORBIVANE_AVX2 Wide Widen(__m256i x) {
  const __m256i zero = _mm256_setzero_si256();
  return {_mm256_unpacklo_epi8(x, zero), _mm256_unpackhi_epi8(x, zero)};
}
ORBIVANE_AVX2 __m256i Narrow(Wide w) { return _mm256_packus_epi16(w.lo, w.hi); }

// s d / 255 and (s d) >> 8 per byte.
ORBIVANE_AVX2 Wide Product(__m256i s, __m256i d) {
  const Wide a = Widen(s), b = Widen(d);
  return {_mm256_mullo_epi16(a.lo, b.lo), _mm256_mullo_epi16(a.hi, b.hi)};
}
ORBIVANE_AVX2 __m256i MulDiv255(__m256i s, __m256i d) {
  const Wide p = Product(s, d);
  return Narrow({Div255(p.lo), Div255(p.hi)});
}
ORBIVANE_AVX2 __m256i MulShift8(__m256i s, __m256i d) {
  const Wide p = Product(s, d);
  return Narrow({_mm256_srli_epi16(p.lo, 8), _mm256_srli_epi16(p.hi, 8)});
}

// ---- the modes' colours (each byte from the same byte of s and d; the rule of blendmodes.cpp) ----

struct Add {
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(s, d); }
  // How far up the colour goes, min(s, 255 - d), and for the alpha byte 255 - da.
  ORBIVANE_AVX2 static __m256i Rise(__m256i s, __m256i d) {
    return _mm256_min_epu8(_mm256_or_si256(s, _mm256_set1_epi32(int(0xFF000000u))), Not(d));
  }
};
struct Subtract { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_subs_epu8(d, s); } };
struct InverseSubtract {  // min(255, d - s + 255) = 255 - max(0, s - d)
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return Not(_mm256_subs_epu8(s, d)); }
};
struct Lighten { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_max_epu8(s, d); } };
struct Darken { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_min_epu8(s, d); } };
struct Difference {
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    return _mm256_or_si256(_mm256_subs_epu8(s, d), _mm256_subs_epu8(d, s));
  }
};
struct LinearBurn {  // max(0, d + s - 255) = max(0, d - (255 - s))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_subs_epu8(d, Not(s)); }
};
struct AddLinearBurn {  // min(255, d + max(0, d + s - 255))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(d, LinearBurn()(s, d)); }
};
struct DarkenSub {  // max(0, d - max(0, d - s))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_subs_epu8(d, _mm256_subs_epu8(d, s)); }
};
struct AddDarken {  // min(255, d + min(s, d))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(d, _mm256_min_epu8(s, d)); }
};
struct SubInverse {  // max(0, d - min(255 - s, d))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_subs_epu8(d, _mm256_min_epu8(Not(s), d)); }
};
struct And { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_and_si256(s, d); } };
struct Or { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_or_si256(s, d); } };
struct Xor { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_xor_si256(s, d); } };
struct Nand { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return Not(_mm256_and_si256(s, d)); } };
struct Nor { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return Not(_mm256_or_si256(s, d)); } };
struct Xnor { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return Not(_mm256_xor_si256(s, d)); } };
struct Multiply { ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return MulDiv255(s, d); } };
struct Screen {  // s + d - s d / 255, never above 255
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    return _mm256_sub_epi8(_mm256_add_epi8(s, d), MulDiv255(s, d));
  }
};
struct AddMultiply {  // min(255, s + s d / 255)
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(s, MulDiv255(s, d)); }
};
struct RawMultiply {  // min(255, s d)
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    const Wide p = Product(s, d);
    const __m256i top = _mm256_set1_epi16(255);
    return Narrow({_mm256_min_epu16(p.lo, top), _mm256_min_epu16(p.hi, top)});
  }
};
struct ScaleUp {  // min(255, d + ((s d) >> 8))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(d, MulShift8(s, d)); }
};
struct ScaleBurn {  // max(0, d + ((s d) >> 8) - 255): d + t never passes 510, so in 16 bits
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    const Wide p = Product(s, d), w = Widen(d);
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i lo = _mm256_subs_epu16(_mm256_add_epi16(w.lo, _mm256_srli_epi16(p.lo, 8)), k255);
    const __m256i hi = _mm256_subs_epu16(_mm256_add_epi16(w.hi, _mm256_srli_epi16(p.hi, 8)), k255);
    return Narrow({lo, hi});
  }
};
struct ScaleDown {  // max(0, d - ((s d) >> 8))
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const { return _mm256_subs_epu8(d, MulShift8(s, d)); }
};
struct Average {  // (s + d) >> 1 = (s & d) + ((s ^ d) >> 1)
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    const __m256i half = _mm256_and_si256(_mm256_srli_epi16(_mm256_xor_si256(s, d), 1), _mm256_set1_epi8(0x7F));
    return _mm256_add_epi8(_mm256_and_si256(s, d), half);
  }
};
// k s + d - c in signed 16-bit lanes.
template <int K, int C>
ORBIVANE_AVX2 __m256i LinearLanes(__m256i s, __m256i d) {
  const __m256i ks = K == 2 ? _mm256_add_epi16(s, s) : s;
  return _mm256_sub_epi16(_mm256_add_epi16(ks, d), _mm256_set1_epi16(C));
}
// clamp(k s + d - c), packed back with saturation.
template <int K, int C>
struct Linear {
  ORBIVANE_AVX2 __m256i operator()(__m256i s, __m256i d) const {
    const Wide a = Widen(s), b = Widen(d);
    return Narrow({LinearLanes<K, C>(a.lo, b.lo), LinearLanes<K, C>(a.hi, b.hi)});
  }
};
using GrainMerge = Linear<1, 127>;   // clamp(d + s - 127)
using LinearLight = Linear<2, 255>;  // clamp(2 s + d - 255)

// ---- compositing -----------------------------------------------------------------------------

// Which way a mode's colour goes from the destination's: always up (add, lighten, screen, ...),
// always down (subtract, multiply, darken, ...) or either.
enum class Way { Up, Down, Either };

// floor(x a / 255) for the even and odd bytes of x taken as 16-bit lanes (the odd ones shifted
// down), a the alpha in every lane; the odd lanes of the alpha byte rounded up.
struct Halves {
  __m256i even, odd;
};
ORBIVANE_AVX2 Halves Split(__m256i x) {
  return {_mm256_and_si256(x, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(x, 8)};
}
ORBIVANE_AVX2 __m256i Join(Halves h) { return _mm256_or_si256(h.even, _mm256_slli_epi16(h.odd, 8)); }
ORBIVANE_AVX2 Halves Scaled(Halves x, __m256i a, __m256i evenbias, __m256i oddbias) {
  return {Div255(_mm256_add_epi16(_mm256_mullo_epi16(x.even, a), evenbias)),
          Div255(_mm256_add_epi16(_mm256_mullo_epi16(x.odd, a), oddbias))};
}

// A mode that says how far its colour rises from d in one go (and 255 - da for the alpha byte).
template <class Mode>
concept HasRise = requires(__m256i v) { Mode::Rise(v, v); };

// Eight pixels: the mode's colour m over d with the source alpha (see the top).
template <class Mode, Way W>
ORBIVANE_AVX2 __m256i Eight(__m256i s, __m256i d) {
  const __m256i alphas = _mm256_set1_epi32(int(0xFF000000u));
  // The alpha in both 16-bit lanes of its pixel.
  const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                          3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
  const __m256i a16 = _mm256_shuffle_epi8(s, spread);
  // Rounded up, (x + 254) / 255: the alpha lane (the odd byte of a pixel's upper lane) always.
  const __m256i alphabias = _mm256_set1_epi32(254 << 16);
  __m256i out = d;
  if constexpr (HasRise<Mode>) {
    out = _mm256_add_epi8(out, Join(Scaled(Split(Mode::Rise(s, d)), a16, _mm256_setzero_si256(), alphabias)));
    return out;
  }
  const __m256i m = Mode()(s, d);
  if constexpr (W != Way::Down) {
    // How far up the colour goes; for the alpha byte, 255 - da (the union rises by that much times a).
    const __m256i up = _mm256_blendv_epi8(_mm256_subs_epu8(m, d), Not(d), alphas);
    out = _mm256_add_epi8(out, Join(Scaled(Split(up), a16, _mm256_setzero_si256(), alphabias)));
  } else {
    const Halves rise = Scaled(Split(_mm256_and_si256(Not(d), alphas)), a16, _mm256_setzero_si256(), alphabias);
    out = _mm256_add_epi8(out, Join(rise));
  }
  if constexpr (W != Way::Up) {
    // How far down, rounded up: every lane biased (the alpha bytes go down by nothing).
    const __m256i down = _mm256_andnot_si256(alphas, _mm256_subs_epu8(d, m));
    const __m256i k254 = _mm256_set1_epi16(254);
    out = _mm256_sub_epi8(out, _mm256_andnot_si256(alphas, Join(Scaled(Split(down), a16, k254, k254))));
  }
  return out;
}

// NOTE: the rows are taken as bytes and only ever read and written through the vector loads and
// stores, so a pixmap's rows go in as they are.
template <class Mode, Way W>
__attribute__((target("avx2"))) void RowOf(const uint8_t* src, uint8_t* dst, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i * 4));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * 4), Eight<Mode, W>(s, d));
  }
  if (i < count) {
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), lane);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i * 4), mask);
    const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i * 4), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i * 4), mask, Eight<Mode, W>(s, d));
  }
}

// blendadd sixteen pixels at a time where the processor has AVX-512 (AVX512BW), in fewer steps
// still. NOTE: blendadd is the mode measured against other libraries' adding operators; at eight
// pixels a step it is bound by the arithmetic.
#define ORBIVANE_AVX512 __attribute__((target("avx512bw"), always_inline)) inline

// The byte shuffles of a 128-bit quarter, four times over: the pixel's alpha into the high byte of
// both its 16-bit lanes; each even byte, and each odd one, into both bytes of its lane.
constexpr std::array<int8_t, 64> Quarters(int8_t (*of)(int)) {
  std::array<int8_t, 64> t{};
  for (int i = 0; i < 64; ++i) t[std::size_t(i)] = of(i % 16);
  return t;
}
alignas(64) constexpr std::array<int8_t, 64> kAlphaHigh = Quarters([](int i) { return int8_t(i % 2 ? i / 4 * 4 + 3 : -1); });
alignas(64) constexpr std::array<int8_t, 64> kEvenTwice = Quarters([](int i) { return int8_t(i / 2 * 2); });
alignas(64) constexpr std::array<int8_t, 64> kOddTwice = Quarters([](int i) { return int8_t(i / 2 * 2 + 1); });

// NOTE: x a / 255 rounded down is ((x 257) (a 256 + 1)) >> 24 for every x and a of 0..255: one
// 16-bit high multiply with x in both bytes of its lane, no low multiply and no division. The
// alpha, rounded up where it rises (255 - da) a / 255, is 255 less (255 - da)(255 - a) / 255
// rounded down: the same multiply with 255 - a, whose lane (a 256 + 1) xor 0xFF00 is.
ORBIVANE_AVX512 __m512i AddSixteen(__m512i s, __m512i d) {
  const __m512i alphas = _mm512_set1_epi32(int(0xFF000000u));
  const __m512i even = _mm512_or_si512(_mm512_shuffle_epi8(s, _mm512_load_si512(kAlphaHigh.data())),
                                       _mm512_set1_epi16(1));  // a 256 + 1 in every lane
  const __m512i odd = _mm512_xor_si512(even, alphas);          // (255 - a) 256 + 1 in the alpha's lane
  // NOTE: not d as a three-way logic on d alone: GCC makes the plain xor with all ones one that also
  // reads the register it writes, which ties every step of the loop to the step before.
  const __m512i rise = _mm512_min_epu8(_mm512_or_si512(s, alphas), _mm512_ternarylogic_epi32(d, d, d, 0x55));
  const __m512i re = _mm512_srli_epi16(
      _mm512_mulhi_epu16(_mm512_shuffle_epi8(rise, _mm512_load_si512(kEvenTwice.data())), even), 8);
  const __m512i ro = _mm512_mulhi_epu16(_mm512_shuffle_epi8(rise, _mm512_load_si512(kOddTwice.data())), odd);
  const __m512i joined = _mm512_ternarylogic_epi32(ro, _mm512_set1_epi16(int16_t(0xFF00)), re, 0xEA);  // (A & B) | C
  // The colour bytes rise from d; the alpha byte is 255 less what the multiply gave.
  const __m512i colours = _mm512_and_si512(d, _mm512_set1_epi32(0x00FFFFFF));
  return _mm512_xor_si512(_mm512_add_epi8(colours, joined), alphas);
}

// Up to sixteen pixels from i, under a mask.
ORBIVANE_AVX512 void AddMasked(const uint8_t* src, uint8_t* dst, std::size_t i, std::size_t n) {
  const auto mask = static_cast<__mmask16>((1u << n) - 1);
  const __m512i s = _mm512_maskz_loadu_epi32(mask, src + i * 4);
  const __m512i d = _mm512_maskz_loadu_epi32(mask, dst + i * 4);
  _mm512_mask_storeu_epi32(dst + i * 4, mask, AddSixteen(s, d));
}

// NOTE: the destination is written a whole cache line at a time (a few pixels first, masked, up to
// its next line): a row of a pixmap starts wherever its buffer does, and stores that straddle two
// lines cost the memory twice. Where the source lies differently across its lines, it is read a
// line at a time too, each sixteen pixels put together from two lines it has read (no read before
// the row's first pixel or past its last).
__attribute__((target("avx512bw"))) void AddRowAvx512(const uint8_t* src, uint8_t* dst, std::size_t count) {
  std::size_t i = 0;
  const std::size_t misaligned = (reinterpret_cast<std::uintptr_t>(dst) & 63) / 4;
  if (misaligned != 0 && reinterpret_cast<std::uintptr_t>(dst) % 4 == 0) {
    i = std::min<std::size_t>(16 - misaligned, count);
    AddMasked(src, dst, 0, i);
  }
  const std::size_t shift = (reinterpret_cast<std::uintptr_t>(src + i * 4) & 63) / 4;
  if (shift != 0 && reinterpret_cast<std::uintptr_t>(src) % 4 == 0 && i + 32 <= count) {
    const __m512i index = _mm512_add_epi32(_mm512_set1_epi32(int(shift)),
                                           _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    const uint8_t* line = src + i * 4 - shift * 4 + 64;  // the first whole line after the row's start
    _mm512_storeu_si512(dst + i * 4, AddSixteen(_mm512_loadu_si512(src + i * 4), _mm512_loadu_si512(dst + i * 4)));
    i += 16;
    __m512i low = _mm512_load_si512(line);
    for (; i + 32 <= count; i += 16, line += 64) {
      const __m512i high = _mm512_load_si512(line + 64);
      const __m512i s = _mm512_permutex2var_epi32(low, index, high);
      _mm512_store_si512(dst + i * 4, AddSixteen(s, _mm512_load_si512(dst + i * 4)));
      low = high;
    }
  }
  for (; i + 32 <= count; i += 32) {  // two at a time: more of the row in flight from the memory
    const __m512i s0 = _mm512_loadu_si512(src + i * 4), s1 = _mm512_loadu_si512(src + i * 4 + 64);
    const __m512i d0 = _mm512_loadu_si512(dst + i * 4), d1 = _mm512_loadu_si512(dst + i * 4 + 64);
    _mm512_storeu_si512(dst + i * 4, AddSixteen(s0, d0));
    _mm512_storeu_si512(dst + i * 4 + 64, AddSixteen(s1, d1));
  }
  for (; i + 16 <= count; i += 16) {
    const __m512i s = _mm512_loadu_si512(src + i * 4);
    const __m512i d = _mm512_loadu_si512(dst + i * 4);
    _mm512_storeu_si512(dst + i * 4, AddSixteen(s, d));
  }
  if (i < count) AddMasked(src, dst, i, count - i);
}

using Row = void (*)(const uint8_t*, uint8_t*, std::size_t);
struct Entry {
  blendfunc mode;
  Row row;
};
constexpr Entry kRows[] = {
    {blendadd, RowOf<Add, Way::Up>},
    {blendsubtract, RowOf<Subtract, Way::Down>},
    {blendinversesubtract, RowOf<InverseSubtract, Way::Either>},
    {blendlighten, RowOf<Lighten, Way::Up>},
    {blenddarken, RowOf<Darken, Way::Down>},
    {blenddifference, RowOf<Difference, Way::Either>},
    {blendlinearburn, RowOf<LinearBurn, Way::Down>},
    {blendaddlinearburn, RowOf<AddLinearBurn, Way::Up>},
    {blenddarkensub, RowOf<DarkenSub, Way::Down>},
    {blendadddarken, RowOf<AddDarken, Way::Up>},
    {blendsubinverse, RowOf<SubInverse, Way::Down>},
    {blendand, RowOf<And, Way::Down>},
    {blendor, RowOf<Or, Way::Up>},
    {blendxor, RowOf<Xor, Way::Either>},
    {blendnand, RowOf<Nand, Way::Either>},
    {blendnor, RowOf<Nor, Way::Either>},
    {blendxnor, RowOf<Xnor, Way::Either>},
    {blendmultiply, RowOf<Multiply, Way::Down>},
    {blendscreen, RowOf<Screen, Way::Up>},
    {blendaddmultiply, RowOf<AddMultiply, Way::Either>},
    {blendrawmultiply, RowOf<RawMultiply, Way::Either>},
    {blendscaleup, RowOf<ScaleUp, Way::Up>},
    {blendscaleburn, RowOf<ScaleBurn, Way::Down>},
    {blendscaledown, RowOf<ScaleDown, Way::Down>},
    {blendaverage, RowOf<Average, Way::Either>},
    {blendgrainmerge, RowOf<GrainMerge, Way::Either>},
    {blendlinearlight, RowOf<LinearLight, Way::Either>},
};

}  // namespace

bool ClosedFormRowBytes(blendfunc mode, const uint8_t* source, uint8_t* destination, std::size_t count,
                        int strength, int flags) {
  if (strength != 255 || (flags & 15) != 15 || !CpuHasAvx2()) return false;
  if (mode == blendadd && CpuHasAvx512bw()) {
    AddRowAvx512(source, destination, count);
    return true;
  }
  for (const Entry& e : kRows) {
    if (e.mode != mode) continue;
    e.row(source, destination, count);
    return true;
  }
  return false;
}

#else

bool ClosedFormRowBytes(blendfunc, const uint8_t*, uint8_t*, std::size_t, int, int) { return false; }

#endif

bool ClosedFormRow(blendfunc mode, const uint32_t* source, uint32_t* destination, std::size_t count,
                   int strength, int flags) {
  // In memory a packed ARGB value is the bytes B, G, R, A on little-endian machines only.
  if constexpr (std::endian::native != std::endian::little) return false;
  return ClosedFormRowBytes(mode, reinterpret_cast<const uint8_t*>(source), reinterpret_cast<uint8_t*>(destination),
                            count, strength, flags);
}

}  // namespace orbivane::detail
