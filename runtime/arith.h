// arith: the small number helpers every module shares, one name each: bit casts, conversions to
// int32 that saturate, and 32-bit arithmetic that wraps around instead of overflowing.
// Not here: random numbers (random.h), sine and cosine (trig.h).
//
//   uint64_t bits = BitCast<uint64_t>(1.0);          // 0x3FF0000000000000
//   int32_t px = TruncSat(pen + w * sx);              // toward zero, saturating; NaN gives 0
//   int32_t n = NarrowSat(int64_t{pos} + count);      // clamped to the int32 range
//   int32_t waited = SubWrap(ClockMillis(), start);   // clock differences wrap as the clock does
//
// Every helper is defined for every argument: no NaN, infinity or overflow reaches undefined
// behaviour. All are constexpr and inline.
// Threads: pure functions: any thread.
#pragma once

#include <cstdint>

namespace orbivane {

// ---- bit casts ---------------------------------------------------------------------------------
// The bits of v read as a To of the same size.
// NOTE: std::bit_cast is missing from the browser build's C++ library; the builtin behind it is not.
template <class To, class From>
constexpr To BitCast(const From& v) noexcept {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs two types of one size");
  return __builtin_bit_cast(To, v);
}

// ---- saturating conversions --------------------------------------------------------------------
// v truncated toward zero and saturated to the int32 range; NaN gives 0. A float argument is
// widened exactly, so it converts alike.
constexpr int32_t TruncSat(double v) noexcept {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
// v clamped to the int32 range.
constexpr int32_t NarrowSat(int64_t v) noexcept {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// ---- wrapping 32-bit arithmetic ----------------------------------------------------------------
// a + b, a - b and a * b modulo 2^32, read back as signed.
constexpr int32_t AddWrap(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t SubWrap(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t MulWrap(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}  // namespace orbivane
