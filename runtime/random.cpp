#include "runtime/random.h"

#include <array>
#include <cstddef>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "runtime/cpu.h"

namespace orbivane {

namespace {
struct RandomState {
  int32_t s = 4660;
};
RandomState& rng() {
  static RandomState state;
  return state;
}

// m * s mod (2^31 - 1) for m and s in 1 .. 2^31 - 2. The product fits in 64 bits, and 2^31 = 1
// modulo 2^31 - 1, so its high bits fold onto its low ones; the sum stays below twice the modulus.
constexpr uint32_t MulMod(uint32_t m, uint32_t s) {
  const uint64_t product = uint64_t{m} * s;
  uint64_t r = (product & 0x7FFFFFFF) + (product >> 31);
  if (r >= 0x7FFFFFFF) r -= 0x7FFFFFFF;
  return static_cast<uint32_t>(r);
}

// s = 48271 * s mod (2^31 - 1): the same values as Schrage's method, without divisions.
int32_t Step() {
  rng().s = static_cast<int32_t>(MulMod(48271, static_cast<uint32_t>(rng().s)));
  return rng().s;
}

// 48271^k mod (2^31 - 1) for k = 0 .. 2 * kMostAhead: k steps at once.
constexpr std::array<uint32_t, 2 * kMostAhead + 1> kPowers = [] {
  std::array<uint32_t, 2 * kMostAhead + 1> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = MulMod(48271, p[k - 1]);
  return p;
}();

// RandomDouble's value from its two steps.
double DoubleOf(int32_t first, int32_t second) {
  double a = first & 0x1FFFFFFC;
  double b = second & 0x1FFFFFF8;
  return (a + b / 134217728.0) / 536870912.0;
}
// ---- four values ahead at once ----
// The powers of the first and the second step of each value ahead, one 64-bit lane each.
template <int Step>
constexpr std::array<int64_t, kMostAhead> kStepPowers = [] {
  std::array<int64_t, kMostAhead> p{};
  for (int k = 0; k < kMostAhead; ++k) p[static_cast<std::size_t>(k)] = kPowers[static_cast<std::size_t>(2 * k + Step)];
  return p;
}();

#if defined(__x86_64__)
// MulMod lane by lane (each lane's low 32 bits; the products and sums stay below 2^63).
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i MulModAvx2(__m256i m, __m256i s) {
  const __m256i modulus = _mm256_set1_epi64x(0x7FFFFFFF);
  const __m256i product = _mm256_mul_epu32(m, s);
  const __m256i r = _mm256_add_epi64(_mm256_and_si256(product, modulus), _mm256_srli_epi64(product, 31));
  return _mm256_sub_epi64(r, _mm256_andnot_si256(_mm256_cmpgt_epi64(modulus, r), modulus));
}

// A lane's masked bits (below 2^31) as a double: exact, through the 2^52 exponent.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256d ToDoubleAvx2(__m256i v, int64_t mask) {
  const __m256i bits = _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi64x(mask)),
                                       _mm256_set1_epi64x(0x4330000000000000));
  return _mm256_sub_pd(_mm256_castsi256_pd(bits), _mm256_set1_pd(4503599627370496.0));
}

// Values first .. first + 3 ahead of state s, as the loop of PeekRandomDoubles gives them. DoubleOf
// divides by powers of two, the same bits as multiplying by their exact inverses.
__attribute__((target("avx2"))) void PeekFourAvx2(uint32_t s, int first, double* values, int32_t* states) {
  const __m256i state = _mm256_set1_epi64x(s);
  const auto* ones = reinterpret_cast<const __m256i*>(kStepPowers<1>.data() + first);
  const auto* twos = reinterpret_cast<const __m256i*>(kStepPowers<2>.data() + first);
  const __m256i a = MulModAvx2(_mm256_loadu_si256(ones), state);
  const __m256i b = MulModAvx2(_mm256_loadu_si256(twos), state);
  const __m256d value = _mm256_mul_pd(
      _mm256_add_pd(ToDoubleAvx2(a, 0x1FFFFFFC), _mm256_mul_pd(ToDoubleAvx2(b, 0x1FFFFFF8), _mm256_set1_pd(0x1p-27))),
      _mm256_set1_pd(0x1p-29));
  _mm256_storeu_pd(values, value);
  const __m256i low = _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(states), _mm256_castsi256_si128(low));
}
#endif

RandomModule g_random;

}  // namespace

RandomModule& randommodule() { return g_random; }

void SeedRandom(int32_t seed) {
  int32_t s = seed & 0x7FFFFFFF;
  if (s == 0 || s == 0x7FFFFFFF) s = 4660;
  rng().s = s;
}

int32_t RandomSeed() { return rng().s; }

float RandomFloat() { return static_cast<float>((Step() & 0x0FFFFFF0) / 268435456.0); }

double RandomDouble() {
  const int32_t first = Step();
  return DoubleOf(first, Step());
}

void PeekRandomDoubles(int n, double* values, int32_t* states) {
  n = n < 0 ? 0 : n > kMostAhead ? kMostAhead : n;
  const auto s = static_cast<uint32_t>(rng().s);
#if defined(__x86_64__)
  if (g_random.simd && CpuHasAvx2()) {
    const int whole = n & ~3;  // the groups of four written in place; the rest through a copy
    for (int k = 0; k < whole; k += 4) PeekFourAvx2(s, k, values + k, states + k);
    if (whole < n) {
      double v[4];
      int32_t st[4];
      PeekFourAvx2(s, whole, v, st);
      std::memcpy(values + whole, v, sizeof(double) * static_cast<std::size_t>(n - whole));
      std::memcpy(states + whole, st, sizeof(int32_t) * static_cast<std::size_t>(n - whole));
    }
    return;
  }
#endif
  for (int k = 0; k < n; ++k) {
    const auto first = static_cast<int32_t>(MulMod(kPowers[2 * k + 1], s));
    states[k] = static_cast<int32_t>(MulMod(kPowers[2 * k + 2], s));
    values[k] = DoubleOf(first, states[k]);
  }
}

double RandomRange(double a, double b) { return RangeOf(RandomDouble(), a, b); }

int32_t RandomInt(int32_t a, int32_t b) {
  double r = RandomDouble();
  int64_t d = static_cast<int64_t>(b) - a;
  if (d > 0) return static_cast<int32_t>(a + static_cast<int64_t>(r * static_cast<double>(d + 1)));
  return static_cast<int32_t>(b + static_cast<int64_t>(r * static_cast<double>(1 - d)));
}

}  // namespace orbivane
