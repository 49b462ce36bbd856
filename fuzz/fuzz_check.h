// Shared by the fuzz targets: a check that says what broke and aborts, so libFuzzer keeps the input
// as a crash artifact; and the small decoders that turn fuzz bytes into the values our code meets.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "runtime/strings.h"

#define FUZZ_CHECK(cond, what)                                                    \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "fuzz check failed: %s [%s]\n", what, #cond);          \
      std::abort();                                                               \
    }                                                                             \
  } while (0)

namespace orbivane::fuzz {

// A character, biased towards the ones the layouts treat specially (space, hyphen, the line ends,
// codes above 255), but able to be any 16-bit code.
inline char16_t Char(FuzzedDataProvider& in) {
  static constexpr char16_t kSpecial[] = {32, 45, 10, 13, 255, 256, 0x1FF, 0x20AC, 0xD800, 0xFFFF, 0};
  uint8_t b = in.ConsumeIntegral<uint8_t>();
  if (b < 0xE0) return char16_t(b);
  if (b < 0xE0 + sizeof kSpecial / sizeof kSpecial[0]) return kSpecial[b - 0xE0];
  return in.ConsumeIntegral<char16_t>();
}

inline String Text(FuzzedDataProvider& in, std::size_t max_len) {
  String s;
  std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, max_len);
  for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) s.push_back(Char(in));
  return s;
}

// An int32 that is usually small but can be any value, the ends of the range included.
inline int32_t Int(FuzzedDataProvider& in, int32_t lo, int32_t hi) {
  switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0: return std::numeric_limits<int32_t>::min();
    case 1: return std::numeric_limits<int32_t>::max();
    case 2: return in.ConsumeIntegral<int32_t>();
    default: return in.ConsumeIntegralInRange<int32_t>(lo, hi);
  }
}

// A float scale: ordinary, zero, negative, tiny, huge, infinite or not a number.
inline float Scale(FuzzedDataProvider& in) {
  static constexpr float kScales[] = {1.0f, 0.0f, -1.0f, 0.5f, 2.0f, 3.7f, 1e-30f, 1e30f, -1e30f,
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      std::numeric_limits<float>::quiet_NaN()};
  uint8_t b = in.ConsumeIntegral<uint8_t>();
  if (b < 128) return 1.0f;
  if (b < 240) return kScales[b % (sizeof kScales / sizeof kScales[0])];
  return in.ConsumeFloatingPoint<float>();
}

}  // namespace orbivane::fuzz
