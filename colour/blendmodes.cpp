// The arithmetic and bitwise blend modes, and the catalogue that names all 144 modes.
//
// Index of this file:
//   helpers            - input clamping, the two shapes of mode (per channel, whole colour)
//   per-channel rules  - one function of (s, d) per mode, integer or float, and their chains
//   bitwise rules
//   whole-colour rules - the modes that look at the other channels
//   public modes       - the blendfunc wrappers, in catalogue order, and each one's channel rule
//   catalogue          - the ordered name table and FindBlendMode
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "colour/blend.h"
#include "colour/blend_internal.h"
#include "colour/colour.h"

namespace orbivane {

namespace {

// ---- helpers ---------------------------------------------------------------------------------
using Channel = int (*)(int s, int d);
using Rgb = std::array<int, 3>;

// PerChannel and Whole pass every input through here, so the rules below may take s and d as
// 0..255. Their zero-divisor guards and the lack of overflow in their int products rest on that
// range.
int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A float formula's result, truncated, and kept in 0..255 (NaN gives 0).
int TruncChannel(double v) { return Clamp(TruncSat(v)); }

// Radians in one degree, for the trigonometric rules.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
// The step is exactly 45/64, so s times it carries no rounding error: s = 128 lands on 90 degrees
// and s = 255 on 179.296875, just short of the half turn.
constexpr float kHalfTurnPer256 = 0.703125f;  // 180 / 256 degrees per source step

// ---- per-channel rules -------------------------------------------------------------------------
int Normal(int s, int) { return s; }
int Lighten(int s, int d) { return std::max(s, d); }
int Darken(int s, int d) { return std::min(s, d); }
// Dividing by 127.5 keeps the formula in floating point until the final truncation. s = 255, d =
// 100 gives 355 - 200 = 155, the inverse of d, and s = 0 leaves d alone.
int Exclusion(int s, int d) { return TruncChannel((s + d) - s * d / 127.5); }
int Difference(int s, int d) { return std::abs(s - d); }
// 127 is the neutral source value: it leaves d as it is, and anything else shifts d by its
// distance from 127.
int GrainMerge(int s, int d) { return Clamp(d + s - 127); }
// A source above 127 pushes d away from the middle, one below 127 pulls it towards and past the
// middle. With s = 0, d = 200 becomes 73 and d = 100 becomes 227.
int Contrast(int s, int d) { return d > 127 ? Clamp(d + s - 127) : Clamp(d - s + 127); }
int Multiply(int s, int d) { return s * d / 255; }
// The truncated product is subtracted, so the result rounds up: s = d = 128 gives 256 - 64 = 192.
int Screen(int s, int d) { return s + d - s * d / 255; }
// The destination picks the branch. The product is formed before the division, so only one
// truncation happens: s = 100, d = 200 gives 255 - 17050 / 255 = 255 - 66 = 189, and s = 100, d =
// 50 gives 10000 / 255 = 39.
int Overlay(int s, int d) {
  return d >= 128 ? 255 - 2 * (255 - s) * (255 - d) / 255 : 2 * s * d / 255;
}

// k and w are each rounded to float, and so is the sum; the product is not.
int SoftLight(int s, int d) {
  // For integers this means s >= 128. k is the distance to white scaled by how far s is above the
  // middle, and w is a weight of at most a half: s = 191, d = 100 gives k about 77.2, w about
  // 0.251 and a result of 119.
  if (s > 127.5) {
    auto k = static_cast<float>((255 - d) * ((s - 127.5) / 127.5));
    auto w = static_cast<float>(0.5 - std::fabs(s - 127.5) / 255);
    return TruncChannel(static_cast<float>(d + static_cast<double>(k) * w));
  }
  // Here the weight comes from d, so the darkening is strongest for middle values and vanishes at
  // d = 0 and d = 255. s = 0, d = 128 gives k = 128, w about 0.498 and a result of 64.
  auto k = static_cast<float>(d * ((127.5 - s) / 127.5));
  auto w = static_cast<float>(0.5 - std::fabs(d - 127.5) / 255);
  return TruncChannel(static_cast<float>(d - static_cast<double>(k) * w));
}

// Overlay with the roles exchanged: HardLight(s, d) equals Overlay(d, s), so the source picks the
// branch.
int HardLight(int s, int d) {
  return s >= 128 ? 255 - 2 * (255 - s) * (255 - d) / 255 : 2 * s * d / 255;
}
// The test for 255 prevents a division by zero and makes a full source give 255 even over d = 0.
// The factor 256 with truncation still leaves d unchanged at s = 0; s = 128, d = 100 gives 25600 /
// 127 = 201.
int ColorDodge(int s, int d) { return s == 255 ? 255 : std::min(255, 256 * d / (255 - s)); }
// The mirror image of ColorDodge: s = 0 would divide by zero and gives 0, and s = 255 leaves d
// unchanged. The outer max is needed because the quotient can far exceed 255 for a small s.
int ColorBurn(int s, int d) { return s == 0 ? 0 : std::max(0, 255 - 256 * (255 - d) / s); }
int AddLinearBurn(int s, int d) { return std::min(255, d + std::max(0, d + s - 255)); }
// Works out to min(s, d), the same values as Darken.
int DarkenSub(int s, int d) { return std::max(0, d - std::max(0, d - s)); }
int AddDarken(int s, int d) { return std::min(255, d + std::min(s, d)); }
// Works out to max(0, s + d - 255), the same values as LinearBurn.
int SubInverse(int s, int d) { return std::max(0, d - std::min(255 - s, d)); }
// 510 is twice 255, so two full channels give exactly 255 and no clamp is needed.
int SourceWeighted(int s, int d) { return s * (s + d) / 510; }
// SourceWeighted with the roles exchanged. Two catalogue modes, blenddestweighted and
// blenddestweighted2, share this rule, so a change here alters both.
int DestWeighted(int s, int d) { return d * (s + d) / 510; }
// The test for d = 255 avoids a zero divisor and takes priority over the source: even s = 0 gives
// 255 there.
int Glow(int s, int d) { return d == 255 ? 255 : std::min(255, s * s / (255 - d)); }
// Glow with the roles exchanged, so here a full source is the guarded case.
int Reflect(int s, int d) { return s == 255 ? 255 : std::min(255, d * d / (255 - s)); }
// Guarded against d = 0. Heat is the same formula with s and d exchanged, guarded against s = 0
// instead.
int Freeze(int s, int d) { return d == 0 ? 0 : std::max(0, 255 - (255 - s) * (255 - s) / d); }
int Heat(int s, int d) { return s == 0 ? 0 : std::max(0, 255 - (255 - d) * (255 - d) / s); }
// Falls to 0 where s + d is exactly 255 and grows again on either side; s = 255 gives d * d / 255.
int SumDistance(int s, int d) { return d * std::abs(255 - s - d) / 255; }
// The source sets a floor for d in the upper half and a ceiling in the lower half. Both are
// neutral near the middle: s = 128 gives max(0, d), which is d, while s = 127 only caps d at 254.
int PinLight(int s, int d) { return s >= 128 ? std::max(2 * s - 256, d) : std::min(2 * s, d); }
// ColorDodge for the upper half of s and ColorBurn for the lower, with s used unscaled, so the
// result jumps at the middle: for d = 100, s = 127 gives 0 and s = 128 gives 201. The first two
// tests keep both divisors from being 0.
int VividLight(int s, int d) {
  if (s == 0) return 0;
  if (s == 255) return 255;
  if (s >= 128) return std::min(255, 256 * d / (255 - s));
  return std::max(0, 255 - 256 * (255 - d) / s);
}
int HardMix(int s, int d) { return VividLight(s, d) >= 128 ? 255 : 0; }
// Starting the product from an int64_t makes the whole chain 64-bit. At full inputs it reaches
// 255^4, about 4.2 billion, which overflows a 32-bit int.
int CubeMultiply(int s, int d) {
  return static_cast<int>(int64_t{d} * s * s * s / 16581375);  // 255^3
}
int Add(int s, int d) { return std::min(255, s + d); }
int Subtract(int s, int d) { return std::max(0, d - s); }
// d - s is at least -255, so only the upper end needs a limit; any d >= s gives 255.
int InverseSubtract(int s, int d) { return std::min(255, d - s + 255); }
int LinearBurn(int s, int d) { return std::max(0, d + s - 255); }
int LinearLight(int s, int d) { return Clamp(2 * s + d - 255); }
// d raised to an exponent of 0..1: s = 255 gives d, s = 128 over d = 100 gives 10. A zero source
// gives 1, not 0, for every d, as a zero exponent does.
int Power(int s, int d) { return s == 0 ? 1 : TruncChannel(std::pow(d, s / 255.0)); }
// NOTE: the divisor is ln 255 in single precision, a little above ln 255, so s = 255 gives d - 1.
int Log(int s, int d) {
  // s = 0 is split off because its logarithm is minus infinity, which times d = 0 would be NaN. s
  // = 1 gives 0; s = 16, d = 200 gives 100.
  return s == 0 ? 0 : TruncChannel(std::max(0.0, d * std::log(s) / 5.541263580322266));
}
// Interpolates from d to s with s itself as the weight, so the result stays between the two: s =
// 128, d = 200 gives 41784 / 255 = 163.
int SelfLerp(int s, int d) { return (d * (255 - s) + s * s) / 255; }
// For s <= d this is s; above that it falls again as 2 * d - s, so s = 150 over d = 100 gives 50.
int DistanceDarken(int s, int d) { return std::max(0, d - std::abs(d - s)); }
// The factor is the source's distance from 127 in 128ths: s = 127 gives 0 and s = 255 gives d
// unchanged.
int MidScale(int s, int d) { return std::min(255, (d * std::abs(s - 127)) >> 7); }
// 65025 is 255 squared, so a full source doubles d before the limit. The largest product, 255^3,
// still fits in an int.
int SquareAdd(int s, int d) { return std::min(255, d + s * s * d / 65025); }
int SquareBurn(int s, int d) { return std::max(0, d - (255 - s) * (255 - s) * (255 - d) / 65025); }
int DoubleMultiply(int s, int d) { return TruncChannel(std::min(255.0, d * (s / 127.5))); }
int CurveBurn(int s, int d) {
  // With t = 255 - s the term t * (t / 127.5 - 1) changes sign at the middle: a dark source lowers
  // d, by 255 at s = 0, while a bright one raises it slightly. s = 191, d = 100 gives 131.
  return TruncChannel(std::min(255.0, std::max(0.0, d - (255 - s) * ((255 - s) / 127.5 - 1))));
}
// The counterpart of CurveBurn, driven by s itself: s = 64 takes d = 100 down to 68, while s = 255
// adds 255 and saturates.
int CurveDodge(int s, int d) {
  return TruncChannel(std::min(255.0, std::max(0.0, d + s * (s / 127.5 - 1))));
}
int HardLightMax(int s, int d) { return std::max(HardLight(s, d), DoubleMultiply(s, d)); }
// The chains of per-channel rules, channel by channel.
int CurveBoth(int s, int d) { return CurveDodge(CurveBurn(s, d), d); }
// In these chains the inner rule's result is already 0..255, so it can serve directly as an input
// of the outer one.
int ScreenSoftLight(int s, int d) { return Screen(s, SoftLight(s, d)); }
int AddMultiply(int s, int d) { return Add(s, Multiply(s, d)); }
// The overlay result takes the source's place, while d stays the original destination.
int SoftLightOverlay(int s, int d) { return SoftLight(Overlay(s, d), d); }
int Average(int s, int d) { return (s + d) >> 1; }
int Modulo(int s, int d) { return d % (s + 1); }  // s >= 0, so never a division by zero
// The product is not divided by 255, so it saturates as soon as s * d reaches 255.
int RawMultiply(int s, int d) { return std::min(255, s * d); }
// The factor rises from 0 at s = 0 to its peak at s = 128, then falls back almost to 0. Cosine
// runs the other way, with 0 at s = 128.
int Sine(int s, int d) { return TruncChannel(std::fabs(std::sin(s * kHalfTurnPer256 * kDegree)) * d); }
int Cosine(int s, int d) {
  return TruncChannel(std::fabs(std::cos(s * kHalfTurnPer256 * kDegree)) * d);
}
// One body for three modes, which differ only in Scale, the steepness of the curve.
template <int Scale>
int Tangent(int s, int d) {
  // The angle runs from -90 to just under 90 degrees, with s = 128 neutral and s = 192 adding
  // about Scale. At s = 0 the tangent is a huge negative number, so the limits are applied in
  // double before the conversion to int.
  double t = std::tan((s * kHalfTurnPer256 - 90.0) * kDegree);
  return TruncChannel(std::min(255.0, std::max(0.0, d + Scale * t)));
}
int ScaleUp(int s, int d) { return std::min(255, d + ((s * d) >> 8)); }
int ScaleBurn(int s, int d) { return std::max(0, d + ((s * d) >> 8) - 255); }
// The shift divides by 256, not 255, so a full source does not quite reach black: s = 255, d = 100
// gives 100 - 99 = 1.
int ScaleDown(int s, int d) { return std::max(0, d - ((s * d) >> 8)); }

// ---- bitwise rules ---------------------------------------------------------------------------
constexpr float kPosterizeStep = 7.0f / 255.0f;
int Posterize(int s, int d) {
  // The number of low bits to clear. s = 128 gives 3, so d = 205 becomes 200. The float step is
  // rounded slightly above 7 / 255, which lets s = 255 reach 7 in spite of the truncation.
  int k = TruncSat(s * static_cast<double>(kPosterizeStep));  // 0..7
  return (d >> k) << k;
}
int And(int s, int d) { return s & d; }
int Or(int s, int d) { return s | d; }
int Xor(int s, int d) { return s ^ d; }
// Inverting with ^ 255 flips the low eight bits only; ~ would make the result negative and the row
// table would clamp it to 0. Nor and Xnor do the same.
int Nand(int s, int d) { return (s & d) ^ 255; }
int Nor(int s, int d) { return (s | d) ^ 255; }
int Xnor(int s, int d) { return s ^ d ^ 255; }

// ---- whole-colour rules ----------------------------------------------------------------------
void PerChannelOf(Channel f, const Rgb& s, const Rgb& d, Rgb& out) {
  // Takes the rule at run time, unlike the PerChannel template, so that whole-colour rules can use
  // a per-channel rule as one of their steps.
  for (int c = 0; c < 3; ++c) out[c] = f(s[c], d[c]);
}
// The weights add up to 10, so the range is 0..2550. The divisor 5100 in the rules below is twice
// that maximum, which brings white on white to exactly 255.
int Luma(const Rgb& c) { return 3 * c[0] + 6 * c[1] + c[2]; }
int Sum(const Rgb& c) { return c[0] + c[1] + c[2]; }

// Each colour is weighted by the other one's luma, so black on either side gives black.
void LumaCross(const Rgb& s, const Rgb& d, Rgb& out) {
  int lums = Luma(s), lumd = Luma(d);
  for (int c = 0; c < 3; ++c) out[c] = (s[c] * lumd + d[c] * lums) / 5100;
}
// Each colour is weighted by its own luma, so the brighter one dominates and black adds nothing:
// white over black gives 650250 / 5100 = 127.
void LumaSelf(const Rgb& s, const Rgb& d, Rgb& out) {
  int lums = Luma(s), lumd = Luma(d);
  for (int c = 0; c < 3; ++c) out[c] = (s[c] * lums + d[c] * lumd) / 5100;
}
// Averages the two finished results, each truncated already; merging the formulas into one
// division could change the result by a step.
void LumaMix(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb cross, self;
  LumaCross(s, d, cross);
  LumaSelf(s, d, self);
  for (int c = 0; c < 3; ++c) out[c] = (cross[c] + self[c]) / 2;
}
// Each factor is at most 255 + 765 = 1020, and 1020 * 1020 / 4080 is 255, so no clamp is needed.
void SumProduct(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s), sumd = Sum(d);
  for (int c = 0; c < 3; ++c) out[c] = (d[c] + sumd) * (s[c] + sums) / 4080;
}
// The largest value, white on white, is 765 * 510 / 2040 = 191, so the result stays in range
// without a clamp. DestSum has the same bound.
void SourceSum(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s);
  for (int c = 0; c < 3; ++c) out[c] = sums * (s[c] + d[c]) / 2040;
}
void DestSum(const Rgb& s, const Rgb& d, Rgb& out) {
  int sumd = Sum(d);
  for (int c = 0; c < 3; ++c) out[c] = sumd * (s[c] + d[c]) / 2040;
}
// s1 and s2 are the source's other two channels.
void ChannelPush(const Rgb& s, const Rgb& d, Rgb& out) {
  // A grey source cancels out and leaves d alone; a coloured one exaggerates its dominant channel.
  // Source (200, 100, 50) over 100 in every channel gives 350, 50 and -100, clamped to 255, 50 and
  // 0.
  for (int c = 0; c < 3; ++c) out[c] = Clamp(2 * s[c] + d[c] - s[(c + 1) % 3] - s[(c + 2) % 3]);
}
void ChannelPushHalf(const Rgb& s, const Rgb& d, Rgb& out) {
  // The same push at half the strength: the source (200, 100, 50) over 100 gives 225, 75 and 0.
  for (int c = 0; c < 3; ++c) out[c] = Clamp(s[c] + d[c] - (s[(c + 1) % 3] + s[(c + 2) % 3]) / 2);
}
// The overlay result replaces the destination entirely, so its luma, not that of d, weights the
// source.
void OverlayLuma(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb overlay;
  PerChannelOf(Overlay, s, d, overlay);
  LumaCross(s, overlay, out);
}
// The channel itself counts twice and the other two once, a weighted average of at most 255 that
// is added to d. Source (200, 100, 50) adds 550 >> 2 = 137 to red.
void Brighten(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s);
  for (int c = 0; c < 3; ++c) out[c] = std::min(255, d[c] + ((sums + s[c]) >> 2));
}
// Gives a rule the blendfunc signature. The rule is a template argument, so each mode is a plain
// function that needs no stored state.
template <Channel F>
void PerChannel(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  r = F(Clamp(sr), Clamp(dr));
  g = F(Clamp(sg), Clamp(dg));
  b = F(Clamp(sb), Clamp(db));
}

// The counterpart for rules that need all three channels. They write to a separate array because
// several read source channels again after the first output is stored.
template <void (*F)(const Rgb&, const Rgb&, Rgb&)>
void Whole(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  Rgb s{Clamp(sr), Clamp(sg), Clamp(sb)}, d{Clamp(dr), Clamp(dg), Clamp(db)}, out;
  F(s, d, out);
  r = out[0];
  g = out[1];
  b = out[2];
}

}  // namespace

// ---- public modes ----------------------------------------------------------------------------
// X(name, shape, rule), catalogue order: the arithmetic modes, then the bitwise ones.
#define ORBIVANE_MODES(X)                                       \
  X(blendnormal, PerChannel, Normal)                      \
  X(blendlighten, PerChannel, Lighten)                    \
  X(blenddarken, PerChannel, Darken)                      \
  X(blendexclusion, PerChannel, Exclusion)                \
  X(blenddifference, PerChannel, Difference)              \
  X(blendgrainmerge, PerChannel, GrainMerge)              \
  X(blendcontrast, PerChannel, Contrast)                  \
  X(blendmultiply, PerChannel, Multiply)                  \
  X(blendscreen, PerChannel, Screen)                      \
  X(blendoverlay, PerChannel, Overlay)                    \
  X(blendsoftlight, PerChannel, SoftLight)                \
  X(blendhardlight, PerChannel, HardLight)                \
  X(blendcolordodge, PerChannel, ColorDodge)              \
  X(blendcolorburn, PerChannel, ColorBurn)                \
  X(blendaddlinearburn, PerChannel, AddLinearBurn)        \
  X(blenddarkensub, PerChannel, DarkenSub)                \
  X(blendadddarken, PerChannel, AddDarken)                \
  X(blendsubinverse, PerChannel, SubInverse)              \
  X(blendsourceweighted, PerChannel, SourceWeighted)      \
  X(blenddestweighted, PerChannel, DestWeighted)          \
  X(blendglow, PerChannel, Glow)                          \
  X(blendreflect, PerChannel, Reflect)                    \
  X(blendfreeze, PerChannel, Freeze)                      \
  X(blendheat, PerChannel, Heat)                          \
  X(blendsumdistance, PerChannel, SumDistance)            \
  X(blendpinlight, PerChannel, PinLight)                  \
  X(blendvividlight, PerChannel, VividLight)              \
  X(blendhardmix, PerChannel, HardMix)                    \
  X(blendcubemultiply, PerChannel, CubeMultiply)          \
  X(blendadd, PerChannel, Add)                            \
  X(blendsubtract, PerChannel, Subtract)                  \
  X(blendinversesubtract, PerChannel, InverseSubtract)    \
  X(blendlinearburn, PerChannel, LinearBurn)              \
  X(blendlinearlight, PerChannel, LinearLight)            \
  X(blendlumamix, Whole, LumaMix)                         \
  X(blendlumacross, Whole, LumaCross)                     \
  X(blendlumaself, Whole, LumaSelf)                       \
  X(blendpower, PerChannel, Power)                        \
  X(blendlog, PerChannel, Log)                            \
  X(blendselflerp, PerChannel, SelfLerp)                  \
  X(blenddestweighted2, PerChannel, DestWeighted)         \
  X(blendsumproduct, Whole, SumProduct)                   \
  X(blendsourcesum, Whole, SourceSum)                     \
  X(blenddestsum, Whole, DestSum)                         \
  X(blenddistancedarken, PerChannel, DistanceDarken)      \
  X(blendmidscale, PerChannel, MidScale)                  \
  X(blendsquareadd, PerChannel, SquareAdd)                \
  X(blendsquareburn, PerChannel, SquareBurn)              \
  X(blenddoublemultiply, PerChannel, DoubleMultiply)      \
  X(blendcurveburn, PerChannel, CurveBurn)                \
  X(blendcurvedodge, PerChannel, CurveDodge)              \
  X(blendcurveboth, PerChannel, CurveBoth)                \
  X(blendchannelpush, Whole, ChannelPush)                 \
  X(blendchannelpushhalf, Whole, ChannelPushHalf)         \
  X(blendoverlayluma, Whole, OverlayLuma)                 \
  X(blendbrighten, Whole, Brighten)                       \
  X(blendhardlightmax, PerChannel, HardLightMax)          \
  X(blendscreensoftlight, PerChannel, ScreenSoftLight)    \
  X(blendaddmultiply, PerChannel, AddMultiply)            \
  X(blendsoftlightoverlay, PerChannel, SoftLightOverlay)  \
  X(blendaverage, PerChannel, Average)                    \
  X(blendmodulo, PerChannel, Modulo)                      \
  X(blendrawmultiply, PerChannel, RawMultiply)            \
  X(blendsine, PerChannel, Sine)                          \
  X(blendcosine, PerChannel, Cosine)                      \
  X(blendtangent, PerChannel, Tangent<32>)                \
  X(blendtangentsoft, PerChannel, Tangent<8>)             \
  X(blendtangenthard, PerChannel, Tangent<128>)           \
  X(blendscaleup, PerChannel, ScaleUp)                    \
  X(blendscaleburn, PerChannel, ScaleBurn)                \
  X(blendscaledown, PerChannel, ScaleDown)                \
  /* bitwise */                                           \
  X(blendposterize, PerChannel, Posterize)                \
  X(blendand, PerChannel, And)                            \
  X(blendor, PerChannel, Or)                              \
  X(blendxor, PerChannel, Xor)                            \
  X(blendnand, PerChannel, Nand)                          \
  X(blendnor, PerChannel, Nor)                            \
  X(blendxnor, PerChannel, Xnor)

// The shape column names the wrapper template and the rule column its argument, so one list entry
// yields a complete public function.
#define ORBIVANE_DEFINE_MODE(name, shape, rule)                                          \
  void name(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {   \
    shape<rule>(sr, sg, sb, dr, dg, db, r, g, b);                                        \
  }
ORBIVANE_MODES(ORBIVANE_DEFINE_MODE)
#undef ORBIVANE_DEFINE_MODE

// ---- the per-channel rules -----------------------------------------------------------------------
namespace {
// Pairs a public mode's address with its bare rule; rule is null for a whole-colour mode.
struct ChannelEntry {
  blendfunc mode;
  Channel rule;
};
// The type of the rule picks the overload: a function of (s, d) is kept, while a whole-colour rule
// becomes nullptr, since no table of single channels could reproduce it.
constexpr ChannelEntry EntryOf(blendfunc mode, Channel rule) { return {mode, rule}; }
constexpr ChannelEntry EntryOf(blendfunc mode, void (*)(const Rgb&, const Rgb&, Rgb&)) { return {mode, nullptr}; }
#define ORBIVANE_ENTRY_OF(name, shape, rule) EntryOf(name, rule),
// Built from the same list as the functions, so a mode added there is found here without further
// work.
constexpr ChannelEntry kChannelRules[] = {ORBIVANE_MODES(ORBIVANE_ENTRY_OF)};
#undef ORBIVANE_ENTRY_OF
}  // namespace

// A whole-colour mode and a mode missing from the list both give nullptr. The rule returned
// bypasses PerChannel's clamping, so callers must pass 0..255 themselves, as the table builder in
// ModeKernel does. The linear search is run once per catalogue mode, when ModeKernels is
// constructed.
detail::ChannelRule detail::ChannelRuleOf(blendfunc mode) {
  for (const ChannelEntry& e : kChannelRules) {
    if (e.mode == mode) return e.rule;
  }
  return nullptr;
}
#undef ORBIVANE_MODES

// ---- catalogue -------------------------------------------------------------------------------
#define ORBIVANE_ENTRY(name) BlendModeEntry{#name, name}

// The colour-space modes sit between the arithmetic and the bitwise ones, so this table is written
// out by hand. A new arithmetic or bitwise mode goes both into the list above and in here, and
// kBlendModeCount has to match: too many entries fail to compile, too few leave default ones at
// the end.
const std::array<BlendModeEntry, kBlendModeCount>& blendmodes() {
  // Built once, on the first call, which C++ makes thread-safe; the reference returned stays valid
  // until the program ends.
  static const std::array<BlendModeEntry, kBlendModeCount> table = {
      // arithmetic
      ORBIVANE_ENTRY(blendnormal), ORBIVANE_ENTRY(blendlighten), ORBIVANE_ENTRY(blenddarken),
      ORBIVANE_ENTRY(blendexclusion), ORBIVANE_ENTRY(blenddifference),
      ORBIVANE_ENTRY(blendgrainmerge), ORBIVANE_ENTRY(blendcontrast), ORBIVANE_ENTRY(blendmultiply),
      ORBIVANE_ENTRY(blendscreen), ORBIVANE_ENTRY(blendoverlay), ORBIVANE_ENTRY(blendsoftlight),
      ORBIVANE_ENTRY(blendhardlight), ORBIVANE_ENTRY(blendcolordodge),
      ORBIVANE_ENTRY(blendcolorburn), ORBIVANE_ENTRY(blendaddlinearburn),
      ORBIVANE_ENTRY(blenddarkensub), ORBIVANE_ENTRY(blendadddarken),
      ORBIVANE_ENTRY(blendsubinverse), ORBIVANE_ENTRY(blendsourceweighted),
      ORBIVANE_ENTRY(blenddestweighted), ORBIVANE_ENTRY(blendglow), ORBIVANE_ENTRY(blendreflect),
      ORBIVANE_ENTRY(blendfreeze), ORBIVANE_ENTRY(blendheat), ORBIVANE_ENTRY(blendsumdistance),
      ORBIVANE_ENTRY(blendpinlight), ORBIVANE_ENTRY(blendvividlight), ORBIVANE_ENTRY(blendhardmix),
      ORBIVANE_ENTRY(blendcubemultiply), ORBIVANE_ENTRY(blendadd), ORBIVANE_ENTRY(blendsubtract),
      ORBIVANE_ENTRY(blendinversesubtract), ORBIVANE_ENTRY(blendlinearburn),
      ORBIVANE_ENTRY(blendlinearlight), ORBIVANE_ENTRY(blendlumamix),
      ORBIVANE_ENTRY(blendlumacross), ORBIVANE_ENTRY(blendlumaself), ORBIVANE_ENTRY(blendpower),
      ORBIVANE_ENTRY(blendlog), ORBIVANE_ENTRY(blendselflerp), ORBIVANE_ENTRY(blenddestweighted2),
      ORBIVANE_ENTRY(blendsumproduct), ORBIVANE_ENTRY(blendsourcesum),
      ORBIVANE_ENTRY(blenddestsum), ORBIVANE_ENTRY(blenddistancedarken),
      ORBIVANE_ENTRY(blendmidscale), ORBIVANE_ENTRY(blendsquareadd),
      ORBIVANE_ENTRY(blendsquareburn), ORBIVANE_ENTRY(blenddoublemultiply),
      ORBIVANE_ENTRY(blendcurveburn), ORBIVANE_ENTRY(blendcurvedodge),
      ORBIVANE_ENTRY(blendcurveboth), ORBIVANE_ENTRY(blendchannelpush),
      ORBIVANE_ENTRY(blendchannelpushhalf), ORBIVANE_ENTRY(blendoverlayluma),
      ORBIVANE_ENTRY(blendbrighten), ORBIVANE_ENTRY(blendhardlightmax),
      ORBIVANE_ENTRY(blendscreensoftlight), ORBIVANE_ENTRY(blendaddmultiply),
      ORBIVANE_ENTRY(blendsoftlightoverlay), ORBIVANE_ENTRY(blendaverage),
      ORBIVANE_ENTRY(blendmodulo), ORBIVANE_ENTRY(blendrawmultiply), ORBIVANE_ENTRY(blendsine),
      ORBIVANE_ENTRY(blendcosine), ORBIVANE_ENTRY(blendtangent), ORBIVANE_ENTRY(blendtangentsoft),
      ORBIVANE_ENTRY(blendtangenthard), ORBIVANE_ENTRY(blendscaleup),
      ORBIVANE_ENTRY(blendscaleburn), ORBIVANE_ENTRY(blendscaledown),
      // colour spaces
      ORBIVANE_ENTRY(blendhslhue), ORBIVANE_ENTRY(blendhslsaturation),
      ORBIVANE_ENTRY(blendhsladdsaturation), ORBIVANE_ENTRY(blendhslburnsaturation),
      ORBIVANE_ENTRY(blendhslsubsaturation), ORBIVANE_ENTRY(blendhslavgsaturation),
      ORBIVANE_ENTRY(blendhsllightness), ORBIVANE_ENTRY(blendhslavglightness),
      ORBIVANE_ENTRY(blendhsvvalue), ORBIVANE_ENTRY(blendhsvdarken),
      ORBIVANE_ENTRY(blendhsvlighten), ORBIVANE_ENTRY(blendhsvavgvalue),
      ORBIVANE_ENTRY(blendhcychroma), ORBIVANE_ENTRY(blendhslcolor), ORBIVANE_ENTRY(blendhcycolor),
      ORBIVANE_ENTRY(blendhslkeephue), ORBIVANE_ENTRY(blendhcykeephue),
      ORBIVANE_ENTRY(blendhslkeepsaturation), ORBIVANE_ENTRY(blendhcykeepchroma),
      ORBIVANE_ENTRY(blendhsladdlightness), ORBIVANE_ENTRY(blendhslburnlightness),
      ORBIVANE_ENTRY(blendhslsublightness), ORBIVANE_ENTRY(blendcmykmy),
      ORBIVANE_ENTRY(blendcmykcy), ORBIVANE_ENTRY(blendcmykcm), ORBIVANE_ENTRY(blendcmykk),
      ORBIVANE_ENTRY(blendcmykmyk), ORBIVANE_ENTRY(blendcmykcyk), ORBIVANE_ENTRY(blendcmykcmk),
      ORBIVANE_ENTRY(blendxyzx), ORBIVANE_ENTRY(blendxyzy), ORBIVANE_ENTRY(blendxyzz),
      ORBIVANE_ENTRY(blendxyzxy), ORBIVANE_ENTRY(blendxyzyz), ORBIVANE_ENTRY(blendxyzxz),
      ORBIVANE_ENTRY(blendxyzmultiply), ORBIVANE_ENTRY(blendxyzadd),
      ORBIVANE_ENTRY(blendxyzlinearburn), ORBIVANE_ENTRY(blendlabl), ORBIVANE_ENTRY(blendlaba),
      ORBIVANE_ENTRY(blendlabb), ORBIVANE_ENTRY(blendlabla), ORBIVANE_ENTRY(blendlabab),
      ORBIVANE_ENTRY(blendlablb), ORBIVANE_ENTRY(blendlabmix), ORBIVANE_ENTRY(blendyiqy),
      ORBIVANE_ENTRY(blendyiqaddy), ORBIVANE_ENTRY(blendyiqsuby), ORBIVANE_ENTRY(blendyiqmix),
      ORBIVANE_ENTRY(blendyiqi), ORBIVANE_ENTRY(blendyiqq), ORBIVANE_ENTRY(blendyiqqmultiply),
      ORBIVANE_ENTRY(blendyiqaddi), ORBIVANE_ENTRY(blendyiqaddq), ORBIVANE_ENTRY(blendyiqyi),
      ORBIVANE_ENTRY(blendyiqyq), ORBIVANE_ENTRY(blendyiqiq), ORBIVANE_ENTRY(blendyuvu),
      ORBIVANE_ENTRY(blendyuvv), ORBIVANE_ENTRY(blendyuvaddu), ORBIVANE_ENTRY(blendyuvaddv),
      ORBIVANE_ENTRY(blendyuvyu), ORBIVANE_ENTRY(blendyuvyv), ORBIVANE_ENTRY(blendyuvuv),
      ORBIVANE_ENTRY(blendyiqcross), ORBIVANE_ENTRY(blendyuvcross),
      // bitwise
      ORBIVANE_ENTRY(blendposterize), ORBIVANE_ENTRY(blendand), ORBIVANE_ENTRY(blendor),
      ORBIVANE_ENTRY(blendxor), ORBIVANE_ENTRY(blendnand), ORBIVANE_ENTRY(blendnor),
      ORBIVANE_ENTRY(blendxnor)};
  return table;
}
#undef ORBIVANE_ENTRY

// Names match exactly, including case, and are the function names themselves, such as
// "blendscreen". An unknown or empty name gives nullptr, which the caller must check before
// calling the mode.
blendfunc FindBlendMode(std::string_view name) {
  for (const BlendModeEntry& e : blendmodes()) {
    if (e.name == name) return e.mode;
  }
  return nullptr;
}

}  // namespace orbivane
