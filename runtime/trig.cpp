// Sine and cosine from a quadrant reduction and Taylor polynomials on [-pi/4, pi/4].
// NOTE: compiled with -ffp-contract=off (runtime/CMakeLists.txt): a fused multiply-add where one
// compiler chooses it would change the last bit.
#include "runtime/trig.h"

#include <cmath>
#include <cstdint>

namespace orbivane {

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kTwoOverPi = 0.63661977236758134;
// pi / 2 in two parts (Cody and Waite): the first has 33 significant bits, so n times it is exact
// for the quadrant counts that matter here.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;

// sin r for |r| <= pi/4: odd terms up to r^17.
double SinKernel(double r) {
  const double z = r * r;
  double p = 1.0 / 355687428096000.0;  // 1/17!
  p = p * z - 1.0 / 1307674368000.0;   // 1/15!
  p = p * z + 1.0 / 6227020800.0;      // 1/13!
  p = p * z - 1.0 / 39916800.0;        // 1/11!
  p = p * z + 1.0 / 362880.0;          // 1/9!
  p = p * z - 1.0 / 5040.0;            // 1/7!
  p = p * z + 1.0 / 120.0;             // 1/5!
  p = p * z - 1.0 / 6.0;               // 1/3!
  return r + r * z * p;
}

// cos r for |r| <= pi/4: even terms up to r^18.
double CosKernel(double r) {
  const double z = r * r;
  double p = -1.0 / 6402373705728000.0;  // 1/18!
  p = p * z + 1.0 / 20922789888000.0;    // 1/16!
  p = p * z - 1.0 / 87178291200.0;       // 1/14!
  p = p * z + 1.0 / 479001600.0;         // 1/12!
  p = p * z - 1.0 / 3628800.0;           // 1/10!
  p = p * z + 1.0 / 40320.0;             // 1/8!
  p = p * z - 1.0 / 720.0;               // 1/6!
  p = p * z + 1.0 / 24.0;                // 1/4!
  return 1.0 - 0.5 * z + z * z * p;
}

// The nearest integer to v (ties to even, as nearbyint in the default rounding mode), with v's sign.
// Below 2^51 adding and taking away 1.5 * 2^52 rounds v to an integer (the sum has no fraction
// bits left); larger values go to the C library.
constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52
double NearestInteger(double v) {
  if (!(std::fabs(v) < 2251799813685248.0)) return std::nearbyint(v);  // 2^51
  const double n = (v + kRound) - kRound;
  return std::copysign(n, v);  // nearbyint(-0.3) is -0, and the sum would give +0
}

// x = n * pi/2 + r with |r| <= pi/4 (about); returns r and the quadrant n mod 4.
double Reduce(double x, int* quadrant) {
  const double n = NearestInteger(x * kTwoOverPi);
  const double r = (x - n * kPio2Hi) - n * kPio2Lo;
  if (std::fabs(n) < 9007199254740992.0) {  // 2^53: n is an exact int64, and n & 3 is n mod 4
    *quadrant = static_cast<int>(static_cast<int64_t>(n) & 3);
  } else {
    const double q = std::fmod(n, 4.0);
    *quadrant = static_cast<int>(q < 0 ? q + 4.0 : q);
  }
  return r;
}

// sin(q * pi/2 + r) for any q, from s = sin r and c = cos r; the cosine of that angle is quadrant
// q + 1.
double FromQuadrant(int q, double s, double c) {
  const double k = q & 1 ? c : s;
  return q & 2 ? -k : k;
}

}  // namespace

void SinCos(double degrees, double* sine, double* cosine) {
  const double x = degrees * kDegToRad;
  if (!std::isfinite(x)) {
    *sine = *cosine = NAN;
    return;
  }
  int q = 0;
  const double r = Reduce(x, &q);
  const double s = SinKernel(r), c = CosKernel(r);
  *sine = FromQuadrant(q, s, c);
  *cosine = FromQuadrant(q + 1, s, c);
}

// One of SinCos's two values: the three agree to the bit by construction.
double Sin(double degrees) {
  double s = 0, c = 0;
  SinCos(degrees, &s, &c);
  return s;
}

double Cos(double degrees) {
  double s = 0, c = 0;
  SinCos(degrees, &s, &c);
  return c;
}

}  // namespace orbivane
