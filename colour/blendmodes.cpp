// The arithmetic and bitwise blend modes, and the catalogue that names all 144 modes.
//
// Index of this file:
//   helpers            - input clamping, the two shapes of mode (per channel, whole colour)
//   per-channel rules  - one function of (s, d) per mode, integer or float
//   whole-colour rules - the modes that look at the other channels or chain other modes
//   public modes       - the blendfunc wrappers, in catalogue order
//   bitwise modes
//   catalogue          - the ordered name table and FindBlendMode
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "colour/blend.h"
#include "colour/colour.h"

namespace orbivane {

namespace {

// ---- helpers ---------------------------------------------------------------------------------
using Channel = int (*)(int s, int d);
using Rgb = std::array<int, 3>;

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// A float formula's result, truncated, and kept in 0..255 (NaN gives 0).
int TruncChannel(double v) { return Clamp(TruncToInt(v)); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr float kHalfTurnPer256 = 0.703125f;  // 180 / 256 degrees per source step

// ---- per-channel rules -------------------------------------------------------------------------
int Normal(int s, int) { return s; }
int Lighten(int s, int d) { return std::max(s, d); }
int Darken(int s, int d) { return std::min(s, d); }
int Exclusion(int s, int d) { return TruncChannel((s + d) - s * d / 127.5); }
int Difference(int s, int d) { return std::abs(s - d); }
int GrainMerge(int s, int d) { return Clamp(d + s - 127); }
int Contrast(int s, int d) { return d > 127 ? Clamp(d + s - 127) : Clamp(d - s + 127); }
int Multiply(int s, int d) { return s * d / 255; }
int Screen(int s, int d) { return s + d - s * d / 255; }
int Overlay(int s, int d) {
  return d >= 128 ? 255 - 2 * (255 - s) * (255 - d) / 255 : 2 * s * d / 255;
}

// k and w are each rounded to float, and so is the sum; the product is not.
int SoftLight(int s, int d) {
  if (s > 127.5) {
    auto k = static_cast<float>((255 - d) * ((s - 127.5) / 127.5));
    auto w = static_cast<float>(0.5 - std::fabs(s - 127.5) / 255);
    return TruncChannel(static_cast<float>(d + static_cast<double>(k) * w));
  }
  auto k = static_cast<float>(d * ((127.5 - s) / 127.5));
  auto w = static_cast<float>(0.5 - std::fabs(d - 127.5) / 255);
  return TruncChannel(static_cast<float>(d - static_cast<double>(k) * w));
}

int HardLight(int s, int d) {
  return s >= 128 ? 255 - 2 * (255 - s) * (255 - d) / 255 : 2 * s * d / 255;
}
int ColorDodge(int s, int d) { return s == 255 ? 255 : std::min(255, 256 * d / (255 - s)); }
int ColorBurn(int s, int d) { return s == 0 ? 0 : std::max(0, 255 - 256 * (255 - d) / s); }
int AddLinearBurn(int s, int d) { return std::min(255, d + std::max(0, d + s - 255)); }
int DarkenSub(int s, int d) { return std::max(0, d - std::max(0, d - s)); }
int AddDarken(int s, int d) { return std::min(255, d + std::min(s, d)); }
int SubInverse(int s, int d) { return std::max(0, d - std::min(255 - s, d)); }
int SourceWeighted(int s, int d) { return s * (s + d) / 510; }
int DestWeighted(int s, int d) { return d * (s + d) / 510; }
int Glow(int s, int d) { return d == 255 ? 255 : std::min(255, s * s / (255 - d)); }
int Reflect(int s, int d) { return s == 255 ? 255 : std::min(255, d * d / (255 - s)); }
int Freeze(int s, int d) { return d == 0 ? 0 : std::max(0, 255 - (255 - s) * (255 - s) / d); }
int Heat(int s, int d) { return s == 0 ? 0 : std::max(0, 255 - (255 - d) * (255 - d) / s); }
int SumDistance(int s, int d) { return d * std::abs(255 - s - d) / 255; }
int PinLight(int s, int d) { return s >= 128 ? std::max(2 * s - 256, d) : std::min(2 * s, d); }
int VividLight(int s, int d) {
  if (s == 0) return 0;
  if (s == 255) return 255;
  if (s >= 128) return std::min(255, 256 * d / (255 - s));
  return std::max(0, 255 - 256 * (255 - d) / s);
}
int HardMix(int s, int d) { return VividLight(s, d) >= 128 ? 255 : 0; }
int CubeMultiply(int s, int d) {
  return static_cast<int>(int64_t{d} * s * s * s / 16581375);  // 255^3
}
int Add(int s, int d) { return std::min(255, s + d); }
int Subtract(int s, int d) { return std::max(0, d - s); }
int InverseSubtract(int s, int d) { return std::min(255, d - s + 255); }
int LinearBurn(int s, int d) { return std::max(0, d + s - 255); }
int LinearLight(int s, int d) { return Clamp(2 * s + d - 255); }
int Power(int s, int d) { return s == 0 ? 1 : TruncChannel(std::pow(d, s / 255.0)); }
// NOTE: the divisor is ln 255 in single precision, a little above ln 255, so s = 255 gives d - 1.
int Log(int s, int d) {
  return s == 0 ? 0 : TruncChannel(std::max(0.0, d * std::log(s) / 5.541263580322266));
}
int SelfLerp(int s, int d) { return (d * (255 - s) + s * s) / 255; }
int DistanceDarken(int s, int d) { return std::max(0, d - std::abs(d - s)); }
int MidScale(int s, int d) { return std::min(255, (d * std::abs(s - 127)) >> 7); }
int SquareAdd(int s, int d) { return std::min(255, d + s * s * d / 65025); }
int SquareBurn(int s, int d) { return std::max(0, d - (255 - s) * (255 - s) * (255 - d) / 65025); }
int DoubleMultiply(int s, int d) { return TruncChannel(std::min(255.0, d * (s / 127.5))); }
int CurveBurn(int s, int d) {
  return TruncChannel(std::min(255.0, std::max(0.0, d - (255 - s) * ((255 - s) / 127.5 - 1))));
}
int CurveDodge(int s, int d) {
  return TruncChannel(std::min(255.0, std::max(0.0, d + s * (s / 127.5 - 1))));
}
int HardLightMax(int s, int d) { return std::max(HardLight(s, d), DoubleMultiply(s, d)); }
int Average(int s, int d) { return (s + d) >> 1; }
int Modulo(int s, int d) { return d % (s + 1); }  // s >= 0, so never a division by zero
int RawMultiply(int s, int d) { return std::min(255, s * d); }
int Sine(int s, int d) { return TruncChannel(std::fabs(std::sin(s * kHalfTurnPer256 * kDegree)) * d); }
int Cosine(int s, int d) {
  return TruncChannel(std::fabs(std::cos(s * kHalfTurnPer256 * kDegree)) * d);
}
template <int Scale>
int Tangent(int s, int d) {
  double t = std::tan((s * kHalfTurnPer256 - 90.0) * kDegree);
  return TruncChannel(std::min(255.0, std::max(0.0, d + Scale * t)));
}
int ScaleUp(int s, int d) { return std::min(255, d + ((s * d) >> 8)); }
int ScaleBurn(int s, int d) { return std::max(0, d + ((s * d) >> 8) - 255); }
int ScaleDown(int s, int d) { return std::max(0, d - ((s * d) >> 8)); }

// ---- bitwise rules ---------------------------------------------------------------------------
constexpr float kPosterizeStep = 7.0f / 255.0f;
int Posterize(int s, int d) {
  int k = TruncToInt(s * static_cast<double>(kPosterizeStep));  // 0..7
  return (d >> k) << k;
}
int And(int s, int d) { return s & d; }
int Or(int s, int d) { return s | d; }
int Xor(int s, int d) { return s ^ d; }
int Nand(int s, int d) { return (s & d) ^ 255; }
int Nor(int s, int d) { return (s | d) ^ 255; }
int Xnor(int s, int d) { return s ^ d ^ 255; }

// ---- whole-colour rules ----------------------------------------------------------------------
void PerChannelOf(Channel f, const Rgb& s, const Rgb& d, Rgb& out) {
  for (int c = 0; c < 3; ++c) out[c] = f(s[c], d[c]);
}
int Luma(const Rgb& c) { return 3 * c[0] + 6 * c[1] + c[2]; }
int Sum(const Rgb& c) { return c[0] + c[1] + c[2]; }

void LumaCross(const Rgb& s, const Rgb& d, Rgb& out) {
  int lums = Luma(s), lumd = Luma(d);
  for (int c = 0; c < 3; ++c) out[c] = (s[c] * lumd + d[c] * lums) / 5100;
}
void LumaSelf(const Rgb& s, const Rgb& d, Rgb& out) {
  int lums = Luma(s), lumd = Luma(d);
  for (int c = 0; c < 3; ++c) out[c] = (s[c] * lums + d[c] * lumd) / 5100;
}
void LumaMix(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb cross, self;
  LumaCross(s, d, cross);
  LumaSelf(s, d, self);
  for (int c = 0; c < 3; ++c) out[c] = (cross[c] + self[c]) / 2;
}
void SumProduct(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s), sumd = Sum(d);
  for (int c = 0; c < 3; ++c) out[c] = (d[c] + sumd) * (s[c] + sums) / 4080;
}
void SourceSum(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s);
  for (int c = 0; c < 3; ++c) out[c] = sums * (s[c] + d[c]) / 2040;
}
void DestSum(const Rgb& s, const Rgb& d, Rgb& out) {
  int sumd = Sum(d);
  for (int c = 0; c < 3; ++c) out[c] = sumd * (s[c] + d[c]) / 2040;
}
void CurveBoth(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb burn;
  PerChannelOf(CurveBurn, s, d, burn);
  PerChannelOf(CurveDodge, burn, d, out);
}
// s1 and s2 are the source's other two channels.
void ChannelPush(const Rgb& s, const Rgb& d, Rgb& out) {
  for (int c = 0; c < 3; ++c) out[c] = Clamp(2 * s[c] + d[c] - s[(c + 1) % 3] - s[(c + 2) % 3]);
}
void ChannelPushHalf(const Rgb& s, const Rgb& d, Rgb& out) {
  for (int c = 0; c < 3; ++c) out[c] = Clamp(s[c] + d[c] - (s[(c + 1) % 3] + s[(c + 2) % 3]) / 2);
}
void OverlayLuma(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb overlay;
  PerChannelOf(Overlay, s, d, overlay);
  LumaCross(s, overlay, out);
}
void Brighten(const Rgb& s, const Rgb& d, Rgb& out) {
  int sums = Sum(s);
  for (int c = 0; c < 3; ++c) out[c] = std::min(255, d[c] + ((sums + s[c]) >> 2));
}
void ScreenSoftLight(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb soft;
  PerChannelOf(SoftLight, s, d, soft);
  PerChannelOf(Screen, s, soft, out);
}
void AddMultiply(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb product;
  PerChannelOf(Multiply, s, d, product);
  PerChannelOf(Add, s, product, out);
}
void SoftLightOverlay(const Rgb& s, const Rgb& d, Rgb& out) {
  Rgb overlay;
  PerChannelOf(Overlay, s, d, overlay);
  PerChannelOf(SoftLight, overlay, d, out);
}
template <Channel F>
void PerChannel(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  r = F(Clamp(sr), Clamp(dr));
  g = F(Clamp(sg), Clamp(dg));
  b = F(Clamp(sb), Clamp(db));
}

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
#define ORBIVANE_MODE(name, shape, rule)                                                      \
  void name(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {        \
    shape<rule>(sr, sg, sb, dr, dg, db, r, g, b);                                           \
  }

ORBIVANE_MODE(blendnormal, PerChannel, Normal)
ORBIVANE_MODE(blendlighten, PerChannel, Lighten)
ORBIVANE_MODE(blenddarken, PerChannel, Darken)
ORBIVANE_MODE(blendexclusion, PerChannel, Exclusion)
ORBIVANE_MODE(blenddifference, PerChannel, Difference)
ORBIVANE_MODE(blendgrainmerge, PerChannel, GrainMerge)
ORBIVANE_MODE(blendcontrast, PerChannel, Contrast)
ORBIVANE_MODE(blendmultiply, PerChannel, Multiply)
ORBIVANE_MODE(blendscreen, PerChannel, Screen)
ORBIVANE_MODE(blendoverlay, PerChannel, Overlay)
ORBIVANE_MODE(blendsoftlight, PerChannel, SoftLight)
ORBIVANE_MODE(blendhardlight, PerChannel, HardLight)
ORBIVANE_MODE(blendcolordodge, PerChannel, ColorDodge)
ORBIVANE_MODE(blendcolorburn, PerChannel, ColorBurn)
ORBIVANE_MODE(blendaddlinearburn, PerChannel, AddLinearBurn)
ORBIVANE_MODE(blenddarkensub, PerChannel, DarkenSub)
ORBIVANE_MODE(blendadddarken, PerChannel, AddDarken)
ORBIVANE_MODE(blendsubinverse, PerChannel, SubInverse)
ORBIVANE_MODE(blendsourceweighted, PerChannel, SourceWeighted)
ORBIVANE_MODE(blenddestweighted, PerChannel, DestWeighted)
ORBIVANE_MODE(blendglow, PerChannel, Glow)
ORBIVANE_MODE(blendreflect, PerChannel, Reflect)
ORBIVANE_MODE(blendfreeze, PerChannel, Freeze)
ORBIVANE_MODE(blendheat, PerChannel, Heat)
ORBIVANE_MODE(blendsumdistance, PerChannel, SumDistance)
ORBIVANE_MODE(blendpinlight, PerChannel, PinLight)
ORBIVANE_MODE(blendvividlight, PerChannel, VividLight)
ORBIVANE_MODE(blendhardmix, PerChannel, HardMix)
ORBIVANE_MODE(blendcubemultiply, PerChannel, CubeMultiply)
ORBIVANE_MODE(blendadd, PerChannel, Add)
ORBIVANE_MODE(blendsubtract, PerChannel, Subtract)
ORBIVANE_MODE(blendinversesubtract, PerChannel, InverseSubtract)
ORBIVANE_MODE(blendlinearburn, PerChannel, LinearBurn)
ORBIVANE_MODE(blendlinearlight, PerChannel, LinearLight)
ORBIVANE_MODE(blendlumamix, Whole, LumaMix)
ORBIVANE_MODE(blendlumacross, Whole, LumaCross)
ORBIVANE_MODE(blendlumaself, Whole, LumaSelf)
ORBIVANE_MODE(blendpower, PerChannel, Power)
ORBIVANE_MODE(blendlog, PerChannel, Log)
ORBIVANE_MODE(blendselflerp, PerChannel, SelfLerp)
ORBIVANE_MODE(blenddestweighted2, PerChannel, DestWeighted)
ORBIVANE_MODE(blendsumproduct, Whole, SumProduct)
ORBIVANE_MODE(blendsourcesum, Whole, SourceSum)
ORBIVANE_MODE(blenddestsum, Whole, DestSum)
ORBIVANE_MODE(blenddistancedarken, PerChannel, DistanceDarken)
ORBIVANE_MODE(blendmidscale, PerChannel, MidScale)
ORBIVANE_MODE(blendsquareadd, PerChannel, SquareAdd)
ORBIVANE_MODE(blendsquareburn, PerChannel, SquareBurn)
ORBIVANE_MODE(blenddoublemultiply, PerChannel, DoubleMultiply)
ORBIVANE_MODE(blendcurveburn, PerChannel, CurveBurn)
ORBIVANE_MODE(blendcurvedodge, PerChannel, CurveDodge)
ORBIVANE_MODE(blendcurveboth, Whole, CurveBoth)
ORBIVANE_MODE(blendchannelpush, Whole, ChannelPush)
ORBIVANE_MODE(blendchannelpushhalf, Whole, ChannelPushHalf)
ORBIVANE_MODE(blendoverlayluma, Whole, OverlayLuma)
ORBIVANE_MODE(blendbrighten, Whole, Brighten)
ORBIVANE_MODE(blendhardlightmax, PerChannel, HardLightMax)
ORBIVANE_MODE(blendscreensoftlight, Whole, ScreenSoftLight)
ORBIVANE_MODE(blendaddmultiply, Whole, AddMultiply)
ORBIVANE_MODE(blendsoftlightoverlay, Whole, SoftLightOverlay)
ORBIVANE_MODE(blendaverage, PerChannel, Average)
ORBIVANE_MODE(blendmodulo, PerChannel, Modulo)
ORBIVANE_MODE(blendrawmultiply, PerChannel, RawMultiply)
ORBIVANE_MODE(blendsine, PerChannel, Sine)
ORBIVANE_MODE(blendcosine, PerChannel, Cosine)
ORBIVANE_MODE(blendtangent, PerChannel, Tangent<32>)
ORBIVANE_MODE(blendtangentsoft, PerChannel, Tangent<8>)
ORBIVANE_MODE(blendtangenthard, PerChannel, Tangent<128>)
ORBIVANE_MODE(blendscaleup, PerChannel, ScaleUp)
ORBIVANE_MODE(blendscaleburn, PerChannel, ScaleBurn)
ORBIVANE_MODE(blendscaledown, PerChannel, ScaleDown)

// ---- bitwise modes ---------------------------------------------------------------------------
ORBIVANE_MODE(blendposterize, PerChannel, Posterize)
ORBIVANE_MODE(blendand, PerChannel, And)
ORBIVANE_MODE(blendor, PerChannel, Or)
ORBIVANE_MODE(blendxor, PerChannel, Xor)
ORBIVANE_MODE(blendnand, PerChannel, Nand)
ORBIVANE_MODE(blendnor, PerChannel, Nor)
ORBIVANE_MODE(blendxnor, PerChannel, Xnor)
#undef ORBIVANE_MODE

// ---- catalogue -------------------------------------------------------------------------------
#define ORBIVANE_ENTRY(name) BlendModeEntry{#name, name}

const std::array<BlendModeEntry, kBlendModeCount>& blendmodes() {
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

blendfunc FindBlendMode(std::string_view name) {
  for (const BlendModeEntry& e : blendmodes()) {
    if (e.name == name) return e.mode;
  }
  return nullptr;
}

}  // namespace orbivane
