#include "runtime/random.h"

#include <array>
#include <cstddef>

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
}  // namespace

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
  const auto s = static_cast<uint32_t>(rng().s);
  for (int k = 0; k < n && k < kMostAhead; ++k) {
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
