// Colour conversions. Arithmetic runs in double with single-precision constants; each component
// is rounded to float where it is stored into a triple (and p, q, t inside huetorgb), nowhere else.
#include "colour/colour.h"

#include <algorithm>
#include <cmath>

#include "colour/colour_internal.h"

namespace orbivane {

namespace {

bool g_colorinitialised = false;

// sRGB / D65 white (2 degrees).
constexpr float kWhiteX = 95.047f, kWhiteY = 100.0f, kWhiteZ = 108.883f;
// CIE 1976 with the classic rounded constants.
constexpr float kLabEpsilon = 0.008856f, kLabSlope = 7.787f, kLabOffset = 16.0f / 116.0f;
constexpr float kThird = 1.0f / 3.0f, kSixth = 1.0f / 6.0f, kHalf = 0.5f, kTwoThirds = 2.0f / 3.0f;
// The maxima of U and V folded into factors: 1 / 0.436 and 1 / 0.615 in single precision.
constexpr float kUScale = 1.0f / 0.436f, kVScale = 1.0f / 0.615f;

double Linearise(double c) {
  if (c > 0.04045f) return std::pow((c + 0.055f) / 1.055f, 2.4f);
  return c / 12.92f;
}

// The matrix step of rgbtoxyz, on linear components scaled by 100.
ColorTriple XyzOfLinear(double r, double g, double b) {
  return {static_cast<float>((0.4124f * r + 0.3576f * g + 0.1805f * b) / kWhiteX),
          static_cast<float>((0.2126f * r + 0.7152f * g + 0.0722f * b) / kWhiteY),
          static_cast<float>((0.0193f * r + 0.1192f * g + 0.9505f * b) / kWhiteZ)};
}

double LabF(double t) {
  if (t > kLabEpsilon) return detail::CubeRoot(t);
  return kLabSlope * t + kLabOffset;
}

double LabFInverse(double f) {
  double cube = f * f * f;
  if (cube > kLabEpsilon) return cube;
  return (f - kLabOffset) / kLabSlope;
}

// The hue of rgbtohsl, rgbtohsv and rgbtohcy before the division by 6: which of the components is
// the maximum is tested in the order red, green, blue.
double Hue6(double r, double g, double b, double max, double delta) {
  if (max == r) return (g - b) / delta + (g < b ? 6 : 0);
  if (max == g) return (b - r) / delta + 2;
  if (max == b) return (r - g) / delta + 4;
  return 0;  // only reached with a NaN component
}

float Max3(const ColorTriple& c) { return std::max({c[0], c[1], c[2]}); }
float Min3(const ColorTriple& c) { return std::min({c[0], c[1], c[2]}); }

}  // namespace

// ---- module --------------------------------------------------------------------------------
void initcolor() { g_colorinitialised = true; }
int colorinitialised() { return g_colorinitialised ? 1 : 0; }

// ---- integers and packing ------------------------------------------------------------------
void clampcolor(ColorTriple& c) {
  for (float& x : c) x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;  // NaN fails x > 0
}

std::array<uint8_t, 3> colortobytes(const ColorTriple& c) {
  std::array<uint8_t, 3> out;
  // NOTE: wrapping to the low 8 bits is the documented behaviour, done on the unsigned value.
  for (int i = 0; i < 3; ++i) {
    out[i] = static_cast<uint8_t>(static_cast<uint32_t>(TruncSat(c[i] * 255.0)) & 255u);
  }
  return out;
}

std::array<int32_t, 3> colortoints(const ColorTriple& c) {
  return {TruncSat(c[0] * 255.0), TruncSat(c[1] * 255.0), TruncSat(c[2] * 255.0)};
}

ColorTriple rgbcolor(int32_t r, int32_t g, int32_t b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f};
}

ColorTriple unpackrgb(uint32_t packed) {
  return rgbcolor(static_cast<int32_t>((packed >> 16) & 255u), static_cast<int32_t>((packed >> 8) & 255u),
                  static_cast<int32_t>(packed & 255u));
}

uint32_t packrgb(const ColorTriple& c) {
  ColorTriple k = c;
  clampcolor(k);
  auto bytes = colortoints(k);  // each 0..255 after the clamp
  return static_cast<uint32_t>(bytes[0]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]);
}

// ---- CIE XYZ and L*a*b* --------------------------------------------------------------------
ColorTriple rgbtoxyz(const ColorTriple& rgb) {
  return XyzOfLinear(Linearise(rgb[0]) * 100, Linearise(rgb[1]) * 100, Linearise(rgb[2]) * 100);
}

const std::array<double, 256>& detail::ByteFractions() {
  static const std::array<double, 256> fractions = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = rgbcolor(i, 0, 0)[0];
    return t;
  }();
  return fractions;
}

const std::array<double, 256>& detail::ByteLinear() {
  // Linearise(byte / 255) * 100 for every byte, computed once with the very same expressions.
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = Linearise(rgbcolor(i, 0, 0)[0]) * 100;
    return t;
  }();
  return linear;
}

ColorTriple detail::RgbBytesToXyz(int r, int g, int b) {
  const std::array<double, 256>& linear = ByteLinear();
  return XyzOfLinear(linear[r & 255], linear[g & 255], linear[b & 255]);
}

double detail::Compand(double c) {
  // NOTE: c^(1/2.4) as exp2(log2(c) / 2.4), a quarter faster than std::pow and equal to it far
  // below float precision.
  if (c > 0.0031308f) return 1.055f * std::exp2(std::log2(c) * (1.0f / 2.4f)) - 0.055f;
  return 12.92f * c;
}

// The cube root of t, to about 1e-14 relative (far below what a float component keeps).
// NOTE: about twice as fast as std::cbrt, which the Lab blend modes would call six times a pixel:
// an exponent-third first guess (about 3 % off) and two Halley steps.
double detail::CubeRoot(double t) {
  if (!(t > 0 && t < 1e300)) return std::cbrt(t);
  double y = BitCast<double>(BitCast<uint64_t>(t) / 3 + 0x2A9F7893782DA1CEull);
  double y3 = y * y * y;
  y = y * (y3 + 2 * t) / (2 * y3 + t);
  y3 = y * y * y;
  return y * (y3 + 2 * t) / (2 * y3 + t);
}

ColorTriple xyztorgb(const ColorTriple& xyz) {
  double x = double{xyz[0]} * kWhiteX / 100, y = double{xyz[1]} * kWhiteY / 100,
         z = double{xyz[2]} * kWhiteZ / 100;
  double r = 3.2406f * x - 1.5372f * y - 0.4986f * z;
  double g = -0.9689f * x + 1.8758f * y + 0.0415f * z;
  double b = 0.0557f * x - 0.2040f * y + 1.0570f * z;
  return {static_cast<float>(detail::Compand(r)), static_cast<float>(detail::Compand(g)),
          static_cast<float>(detail::Compand(b))};
}

ColorTriple xyztolab(const ColorTriple& xyz) {
  double fx = LabF(xyz[0]), fy = LabF(xyz[1]), fz = LabF(xyz[2]);
  return {static_cast<float>(116 * fy - 16), static_cast<float>(500 * (fx - fy)),
          static_cast<float>(200 * (fy - fz))};
}

ColorTriple labtoxyz(const ColorTriple& lab) {
  double fy = (lab[0] + 16.0) / 116;
  double fx = lab[1] / 500.0 + fy;
  double fz = fy - lab[2] / 200.0;
  return {static_cast<float>(LabFInverse(fx)), static_cast<float>(LabFInverse(fy)),
          static_cast<float>(LabFInverse(fz))};
}

ColorTriple rgbtolab(const ColorTriple& rgb) { return xyztolab(rgbtoxyz(rgb)); }
ColorTriple labtorgb(const ColorTriple& lab) { return xyztorgb(labtoxyz(lab)); }

// ---- CMY and CMYK --------------------------------------------------------------------------
ColorTriple rgbtocmy(const ColorTriple& rgb) { return {1 - rgb[0], 1 - rgb[1], 1 - rgb[2]}; }
ColorTriple cmytorgb(const ColorTriple& cmy) { return {1 - cmy[0], 1 - cmy[1], 1 - cmy[2]}; }

ColorCMYK cmytocmyk(const ColorTriple& cmy) {
  // NOTE: K is the smallest of 1, C, M and Y (white gives K = 0, black K = 1).
  float k = 1.0f;
  for (float c : cmy) {
    if (c < k) k = c;
  }
  if (k == 1.0f) return {0, 0, 0, 1};
  double rest = 1.0 - k;
  return {static_cast<float>((double{cmy[0]} - k) / rest),
          static_cast<float>((double{cmy[1]} - k) / rest),
          static_cast<float>((double{cmy[2]} - k) / rest), k};
}

ColorTriple cmyktocmy(const ColorCMYK& cmyk) {
  double k = cmyk[3];
  return {static_cast<float>(cmyk[0] * (1 - k) + k), static_cast<float>(cmyk[1] * (1 - k) + k),
          static_cast<float>(cmyk[2] * (1 - k) + k)};
}

ColorCMYK rgbtocmyk(const ColorTriple& rgb) { return cmytocmyk(rgbtocmy(rgb)); }
ColorTriple cmyktorgb(const ColorCMYK& cmyk) { return cmytorgb(cmyktocmy(cmyk)); }

// ---- hue spaces ----------------------------------------------------------------------------
ColorTriple rgbtohsl(const ColorTriple& rgb) {
  float max = Max3(rgb), min = Min3(rgb);
  float l = static_cast<float>((static_cast<double>(max) + min) / 2);
  if (max == min) return {0, 0, l};
  double delta = static_cast<double>(max) - min;
  double s = l <= 0.5f ? delta / (static_cast<double>(max) + min) : delta / (2.0 - max - min);
  double h = Hue6(rgb[0], rgb[1], rgb[2], max, delta);
  return {static_cast<float>(h / 6), static_cast<float>(s), l};
}

float huetorgb(float p, float q, float t) {
  if (t < 0) t = t + 1.0f;  // NOTE: t stays single-precision after its wrap
  if (t > 1) t = t - 1.0f;
  const double rise = static_cast<double>(q) - p;
  if (t < kSixth) return static_cast<float>(p + rise * 6 * t);
  if (t < kHalf) return q;
  if (t < kTwoThirds) return static_cast<float>(p + rise * (kTwoThirds - static_cast<double>(t)) * 6);
  return p;
}

ColorTriple hsltorgb(const ColorTriple& hsl) {
  float h = hsl[0], s = hsl[1], l = hsl[2];
  if (s == 0) return {l, l, l};
  float q = static_cast<float>(l >= 0.5f ? static_cast<double>(l) + s - static_cast<double>(l) * s
                                         : l * (1.0 + s));
  float p = static_cast<float>(2.0 * l - q);
  return {huetorgb(p, q, static_cast<float>(h + static_cast<double>(kThird))), huetorgb(p, q, h),
          huetorgb(p, q, static_cast<float>(h - static_cast<double>(kThird)))};
}

ColorTriple rgbtohsv(const ColorTriple& rgb) {
  float max = Max3(rgb), min = Min3(rgb);
  double delta = static_cast<double>(max) - min;
  double s = max == 0 ? 0.0 : delta / max;
  double h = max == min ? 0.0 : Hue6(rgb[0], rgb[1], rgb[2], max, delta) / 6;
  return {static_cast<float>(h), static_cast<float>(s), max};
}

ColorTriple hsvtorgb(const ColorTriple& hsv) {
  double v = hsv[2], s = hsv[1];
  double h6 = hsv[0] * 6.0;
  int32_t i = TruncSat(h6);
  double f = h6 - i;
  auto p = static_cast<float>(v * (1 - s));
  auto q = static_cast<float>(v * (1 - f * s));
  auto t = static_cast<float>(v * (1 - (1 - f) * s));
  auto vf = hsv[2];
  switch (i % 6) {  // the remainder takes the sign of i
    case 0: return {vf, t, p};
    case 1: return {q, vf, p};
    case 2: return {p, vf, t};
    case 3: return {p, q, vf};
    case 4: return {t, p, vf};
    case 5: return {vf, p, q};
    default: return {0, 0, 0};
  }
}

ColorTriple rgbtohcy(const ColorTriple& rgb) {
  float max = Max3(rgb), min = Min3(rgb);
  double c = static_cast<double>(max) - min;
  // (g - b) / C is negative exactly when g < b, so the hue is that of rgbtohsl.
  double h = c == 0 ? 0.0 : Hue6(rgb[0], rgb[1], rgb[2], max, c) / 6;
  double y = 0.30f * double{rgb[0]} + 0.59f * double{rgb[1]} + 0.11f * double{rgb[2]};
  return {static_cast<float>(h), static_cast<float>(c), static_cast<float>(y)};
}

ColorTriple hcytorgb(const ColorTriple& hcy) {
  double c = hcy[1];
  double h6 = hcy[0] * 6.0;
  double x = c * (1 - std::fabs(std::fmod(h6, 2.0) - 1));
  double r1 = 0, g1 = 0, b1 = 0;
  if (h6 >= 0 && h6 < 1) r1 = c, g1 = x;
  else if (h6 >= 1 && h6 < 2) r1 = x, g1 = c;
  else if (h6 >= 2 && h6 < 3) g1 = c, b1 = x;
  else if (h6 >= 3 && h6 < 4) g1 = x, b1 = c;
  else if (h6 >= 4 && h6 < 5) r1 = x, b1 = c;
  else if (h6 >= 5 && h6 <= 6) r1 = c, b1 = x;
  double m = hcy[2] - (0.30f * r1 + 0.59f * g1 + 0.11f * b1);
  return {static_cast<float>(r1 + m), static_cast<float>(g1 + m), static_cast<float>(b1 + m)};
}

// ---- luma/chroma spaces --------------------------------------------------------------------
ColorTriple rgbtoyiq(const ColorTriple& rgb) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  return {static_cast<float>(0.299f * r + 0.587f * g + 0.114f * b),
          static_cast<float>(0.595716f * r - 0.274453f * g - 0.321264f * b),
          static_cast<float>(0.211456f * r - 0.522591f * g + 0.31135f * b)};
}

ColorTriple yiqtorgb(const ColorTriple& yiq) {
  double y = yiq[0], i = yiq[1], q = yiq[2];
  return {static_cast<float>(y + 0.9563f * i + 0.6210f * q),
          static_cast<float>(y - 0.2721f * i - 0.6474f * q),
          static_cast<float>(y - 1.1070f * i + 1.7046f * q)};
}

ColorTriple rgbtoyuv(const ColorTriple& rgb) {
  double r = rgb[0], g = rgb[1], b = rgb[2];
  double y = static_cast<float>(0.299f * r + 0.587f * g + 0.114f * b);
  return {static_cast<float>(2 * y - 1), static_cast<float>(0.492f * (b - y) * kUScale),
          static_cast<float>(0.877f * (r - y) * kVScale)};
}

ColorTriple yuvtorgb(const ColorTriple& yuv) {
  double y = (yuv[0] + 1.0) / 2, u = yuv[1] / static_cast<double>(kUScale),
         v = yuv[2] / static_cast<double>(kVScale);
  return {static_cast<float>(y + 1.140f * v), static_cast<float>(y - 0.395f * u - 0.581f * v),
          static_cast<float>(y + 2.032f * u)};
}

// ---- single-channel accessors --------------------------------------------------------------
int32_t colorred(const ColorTriple& rgb) { return TruncSat(rgb[0] * 255.0); }
int32_t colorgreen(const ColorTriple& rgb) { return TruncSat(rgb[1] * 255.0); }
int32_t colorblue(const ColorTriple& rgb) { return TruncSat(rgb[2] * 255.0); }

}  // namespace orbivane
