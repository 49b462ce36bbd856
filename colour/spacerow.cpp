// The colour-space kernel (spacerow.inc) built twice: on plain doubles for every processor, and on
// four doubles at a time for processors with AVX2; and the companding table the XYZ and Lab modes
// look their bytes up in.
// NOTE: IEEE addition, subtraction, multiplication, division and rounding to float give the same
// bits one lane at a time or four at a time, so both builds give exactly the per-pixel values.
// The one library call of the conversions, the companding's exp2 and log2, is replaced by a table
// of the thresholds at which its byte steps up, found with the very same function.
#include "colour/spacerow.h"

#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "colour/colour_internal.h"
#include "colour/cpu_internal.h"
#include "runtime/arith.h"

namespace orbivane::detail {

// ---- the companding table --------------------------------------------------------------------
namespace {

// clamp(trunc(v * 255)), NaN giving 0: a clamped component's channel byte.
inline int ByteOf(double v) {
  const double x = v * 255.0;
  return !(x > 0) ? 0 : x < 255 ? static_cast<int>(x) : 255;
}

// The byte of xyztorgb for a linear component c, straight from the conversion's own steps.
int CompandByteDirect(double c) { return ByteOf(static_cast<float>(Compand(c))); }

// The byte is a non-decreasing step function of c (checked by the colour tests around every step).
// Bucket j covers [j / kBuckets, (j + 1) / kBuckets), the last one [1, infinity): there the byte
// is base[j], or base[j] + 1 from step[j] on. The buckets are narrow enough that none holds two
// steps.
constexpr int kBuckets = 8192;
struct CompandTable {
  int32_t base[kBuckets + 1];
  double step[kBuckets + 1];  // NaN where the byte is 255 throughout
};

// The smallest double c >= 0 whose byte is at least k (1..255), by bisection over the ordered bit
// patterns of the non-negative doubles.
double Threshold(int k) {
  uint64_t lo = 0;                                                       // 0.0, byte 0
  uint64_t hi = BitCast<uint64_t>(std::numeric_limits<double>::infinity());  // byte 255
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (CompandByteDirect(BitCast<double>(mid)) >= k) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return BitCast<double>(hi);
}

CompandTable BuildCompanding() {
  double threshold[257];  // threshold[k]: the smallest c whose byte is k or more
  for (int k = 1; k < 256; ++k) threshold[k] = Threshold(k);
  threshold[256] = std::numeric_limits<double>::quiet_NaN();
  CompandTable t;
  for (int j = 0; j <= kBuckets; ++j) {
    t.base[j] = CompandByteDirect(static_cast<double>(j) / kBuckets);
    t.step[j] = threshold[t.base[j] + 1];
  }
  return t;
}

const CompandTable& Companding() {
  static const CompandTable table = BuildCompanding();
  return table;
}

inline int CompandByte(const CompandTable& t, double c) {
  const double clamped = c > 0 ? (c < 1 ? c : 1.0) : 0.0;  // NaN gives 0
  const int j = static_cast<int>(clamped * kBuckets);
  return t.base[j] + (c >= t.step[j] ? 1 : 0);
}

}  // namespace

int CompandByte(double c) { return CompandByte(Companding(), c); }

// ---- one lane at a time ------------------------------------------------------------------------
namespace scalar {

using V = double;
using M = bool;
constexpr std::size_t kLanes = 1;
inline V Load(const double* p) { return *p; }
inline void Store(double* p, V v) { *p = v; }
inline V C(double x) { return x; }
inline V Sel(M m, V a, V b) { return m ? a : b; }
inline M And(M m, M n) { return m && n; }
inline V F(V v) { return static_cast<float>(v); }
inline V Trunc(V v) { return std::trunc(v); }
inline V Fabs(V v) { return std::fabs(v); }
inline V CubeRoot(V t) { return detail::CubeRoot(t); }
inline void StoreBytes(int32_t* p, V v) { *p = ByteOf(v); }
inline void CompandColumn(const double* c, int32_t* out, std::size_t n) {
  const CompandTable& t = Companding();
  for (std::size_t i = 0; i < n; ++i) out[i] = CompandByte(t, c[i]);
}

#include "colour/spacerow.inc"

}  // namespace scalar

SpaceKernel ScalarSpaceKernel() {
  Companding();
  return scalar::Kernel;
}

// ---- four lanes at a time ----------------------------------------------------------------------
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORBIVANE_HAVE_AVX2_SPACES 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

using V = __m256d;
using M = decltype(V{} < V{});
typedef uint64_t V4u __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

inline V Load(const double* p) { return _mm256_loadu_pd(p); }
inline void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
inline V C(double x) { return _mm256_set1_pd(x); }
inline V Sel(M m, V a, V b) { return _mm256_blendv_pd(b, a, (V)m); }
inline M And(M m, M n) { return m & n; }
inline V F(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
inline V Trunc(V v) { return _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
inline V Fabs(V v) { return (V)((V4u)v & 0x7FFFFFFFFFFFFFFFull); }

// detail::CubeRoot for lanes holding floats: the first guess is the bits divided by 3 plus a
// constant. A float's double has its 29 low bits clear, so bits = m * 2^29 with m < 2^35 and
// bits / 3 = q * 2^29 + floor(r * 2^29 / 3) for m = 3 q + r; q is found in doubles, exactly.
// The two Halley steps are those of detail::CubeRoot.
inline V CubeRoot(V t) {
  const V4u exp52 = (V4u)C(0x1p52);
  const V4u m = (V4u)t >> 29;
  const V md = (V)(m | exp52) - 0x1p52;                    // m as a double, exactly
  // (m - 1) / 3 is within 2^-18 of q - 1/3, q or q + 1/3 for q = floor(m / 3): rounding gives q.
  const V4u q = (V4u)((md - 1.0) * (1.0 / 3.0) + 0x1p52) - exp52;
  const V4u r = m - (q + (q << 1));                        // 0, 1 or 2
  const V4u third = (V4u)_mm256_mul_epu32((__m256i)r, _mm256_set1_epi64x(178956970));  // r 2^29 / 3
  V y = (V)((q << 29) + third + (r >> 1) + 0x2A9F7893782DA1CEull);
  V y3 = y * y * y;
  y = y * (y3 + 2.0 * t) / (2.0 * y3 + t);
  y3 = y * y * y;
  return y * (y3 + 2.0 * t) / (2.0 * y3 + t);
}

inline void StoreBytes(int32_t* p, V v) {
  // max and min give their second operand for a NaN lane: 0.
  const V x = _mm256_min_pd(_mm256_max_pd(v * 255.0, C(0)), C(255));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(x));
}

// CompandByte of four components at a time, the table read by gathers.
inline void CompandColumn(const double* c, int32_t* out, std::size_t n) {
  const CompandTable& t = Companding();
  for (std::size_t i = 0; i < n; i += kLanes) {
    const V v = Load(c + i);
    const V clamped = _mm256_min_pd(_mm256_max_pd(v, C(0)), C(1));  // NaN gives 0
    const __m128i bucket = _mm256_cvttpd_epi32(clamped * double{kBuckets});
    const __m128i base = _mm_i32gather_epi32(t.base, bucket, 4);
    const V step = _mm256_mask_i32gather_pd(C(0), t.step, bucket, _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), 8);
    const __m128i up = _mm256_cvtpd_epi32(_mm256_and_pd((V)(v >= step), C(1)));  // 0 or 1
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(base, up));
  }
}

#include "colour/spacerow.inc"

}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

SpaceKernel Avx2SpaceKernel() {
#if defined(ORBIVANE_HAVE_AVX2_SPACES)
  if (CpuHasAvx2()) {
    Companding();
    return avx2::Kernel;
  }
#endif
  return nullptr;
}

}  // namespace orbivane::detail
