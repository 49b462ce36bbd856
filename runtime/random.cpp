#include "runtime/random.h"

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
uint32_t MulMod(uint32_t m, uint32_t s) {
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
}  // namespace

void SeedRandom(int32_t seed) {
  int32_t s = seed & 0x7FFFFFFF;
  if (s == 0 || s == 0x7FFFFFFF) s = 4660;
  rng().s = s;
}

int32_t RandomSeed() { return rng().s; }

float RandomFloat() { return static_cast<float>((Step() & 0x0FFFFFF0) / 268435456.0); }

double RandomDouble() {
  const double a = Step() & 0x1FFFFFFC;
  const double b = Step() & 0x1FFFFFF8;
  return (a + b / 134217728.0) / 536870912.0;
}

double RandomRange(double a, double b) {
  const double r = RandomDouble();
  return b > a ? a + r * (b - a) : b + r * (a - b);
}

int32_t RandomInt(int32_t a, int32_t b) {
  double r = RandomDouble();
  int64_t d = static_cast<int64_t>(b) - a;
  if (d > 0) return static_cast<int32_t>(a + static_cast<int64_t>(r * static_cast<double>(d + 1)));
  return static_cast<int32_t>(b + static_cast<int64_t>(r * static_cast<double>(1 - d)));
}

}  // namespace orbivane
