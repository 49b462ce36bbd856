// The colour-space blend modes: both colours go into a space of colour.h, components are exchanged
// or combined there (halves, sums and products rounded to float), and the result comes back.
#include <algorithm>
#include <type_traits>

#include "colour/blend.h"
#include "colour/colour.h"
#include "colour/colour_internal.h"

namespace orbivane {

namespace {

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

float Sum(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }
float Difference(float a, float b) { return static_cast<float>(static_cast<double>(a) - b); }
float Product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float Mean(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2); }
// a - (1 - b), formed once and rounded once.
float Burn(float a, float b) { return static_cast<float>(a - (1.0 - b)); }

// Forward converts both colours, Mix builds the new components, Inverse converts back; Clamped
// spaces are clamped to [0, 1] before each channel becomes trunc(c * 255).
// The forward conversions of the channel bytes. XYZ and Lab look the companding up per byte
// (the same values as rgbtoxyz of rgbcolor).
template <auto Convert>
auto FromBytes(int r, int g, int b) {
  return Convert(rgbcolor(r, g, b));
}
ColorTriple XyzFromBytes(int r, int g, int b) { return detail::RgbBytesToXyz(r, g, b); }
ColorTriple LabFromBytes(int r, int g, int b) { return xyztolab(detail::RgbBytesToXyz(r, g, b)); }

template <auto Forward, auto Inverse, bool Clamped, auto Mix>
void SpaceMode(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  const auto S = Forward(Clamp(sr), Clamp(sg), Clamp(sb));
  const auto D = Forward(Clamp(dr), Clamp(dg), Clamp(db));
  ColorTriple out = Inverse(Mix(S, D));
  if constexpr (Clamped) clampcolor(out);
  const auto c = colortoints(out);
  // The unclamped spaces can land a rounding step outside [0, 1]; keep every channel in 0..255.
  r = Clamp(c[0]);
  g = Clamp(c[1]);
  b = Clamp(c[2]);
}

}  // namespace

// One mode: the space's forward and inverse conversions, whether it is clamped, and the new
// components written in terms of S and D.
#define ORBIVANE_SPACE_MODE(name, forward, inverse, clamped, ...)                                 \
  void name(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {          \
    SpaceMode<forward, inverse, clamped, [](const auto& S, const auto& D) {                     \
      return std::remove_cvref_t<decltype(S)>{__VA_ARGS__};                                    \
    }>(sr, sg, sb, dr, dg, db, r, g, b);                                                       \
  }
#define ORBIVANE_HSL(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtohsl>, hsltorgb, false, __VA_ARGS__)
#define ORBIVANE_HSV(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtohsv>, hsvtorgb, false, __VA_ARGS__)
#define ORBIVANE_HCY(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtohcy>, hcytorgb, true, __VA_ARGS__)
#define ORBIVANE_CMYK(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtocmyk>, cmyktorgb, false, __VA_ARGS__)
#define ORBIVANE_XYZ(name, ...) ORBIVANE_SPACE_MODE(name, XyzFromBytes, xyztorgb, true, __VA_ARGS__)
#define ORBIVANE_LAB(name, ...) ORBIVANE_SPACE_MODE(name, LabFromBytes, labtorgb, true, __VA_ARGS__)
#define ORBIVANE_YIQ(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtoyiq>, yiqtorgb, true, __VA_ARGS__)
#define ORBIVANE_YUV(name, ...) ORBIVANE_SPACE_MODE(name, FromBytes<rgbtoyuv>, yuvtorgb, true, __VA_ARGS__)

// HSL: h, s, l.
ORBIVANE_HSL(blendhslhue, S[0], D[1], D[2])
ORBIVANE_HSL(blendhslsaturation, D[0], S[1], D[2])
ORBIVANE_HSL(blendhsladdsaturation, D[0], std::min(1.0f, Sum(D[1], S[1])), D[2])
ORBIVANE_HSL(blendhslburnsaturation, D[0], std::max(0.0f, Burn(D[1], S[1])), D[2])
ORBIVANE_HSL(blendhslsubsaturation, D[0], std::max(0.0f, Difference(D[1], S[1])), D[2])
ORBIVANE_HSL(blendhslavgsaturation, D[0], Mean(D[1], S[1]), D[2])
ORBIVANE_HSL(blendhsllightness, D[0], D[1], S[2])
ORBIVANE_HSL(blendhslavglightness, D[0], D[1], Mean(D[2], S[2]))
// HSV: h, s, v.
ORBIVANE_HSV(blendhsvvalue, D[0], D[1], S[2])
ORBIVANE_HSV(blendhsvdarken, D[0], D[1], std::min(D[2], S[2]))
ORBIVANE_HSV(blendhsvlighten, D[0], D[1], std::max(D[2], S[2]))
ORBIVANE_HSV(blendhsvavgvalue, D[0], D[1], Mean(D[2], S[2]))
// Hue with chroma or saturation; HCY: h, c, y.
ORBIVANE_HCY(blendhcychroma, D[0], S[1], D[2])
ORBIVANE_HSL(blendhslcolor, S[0], S[1], D[2])
ORBIVANE_HCY(blendhcycolor, S[0], S[1], D[2])
ORBIVANE_HSL(blendhslkeephue, D[0], S[1], S[2])
ORBIVANE_HCY(blendhcykeephue, D[0], S[1], S[2])
ORBIVANE_HSL(blendhslkeepsaturation, S[0], D[1], S[2])
ORBIVANE_HCY(blendhcykeepchroma, S[0], D[1], S[2])
ORBIVANE_HSL(blendhsladdlightness, D[0], D[1], std::min(1.0f, Sum(D[2], S[2])))
ORBIVANE_HSL(blendhslburnlightness, D[0], D[1], std::max(0.0f, Burn(D[2], S[2])))
ORBIVANE_HSL(blendhslsublightness, D[0], D[1], std::max(0.0f, Difference(D[2], S[2])))
// CMYK: c, m, y, k.
ORBIVANE_CMYK(blendcmykmy, D[0], S[1], S[2], D[3])
ORBIVANE_CMYK(blendcmykcy, S[0], D[1], S[2], D[3])
ORBIVANE_CMYK(blendcmykcm, S[0], S[1], D[2], D[3])
ORBIVANE_CMYK(blendcmykk, D[0], D[1], D[2], S[3])
ORBIVANE_CMYK(blendcmykmyk, D[0], S[1], S[2], S[3])
ORBIVANE_CMYK(blendcmykcyk, S[0], D[1], S[2], S[3])
ORBIVANE_CMYK(blendcmykcmk, S[0], S[1], D[2], S[3])
// XYZ: x, y, z.
ORBIVANE_XYZ(blendxyzx, S[0], D[1], D[2])
ORBIVANE_XYZ(blendxyzy, D[0], S[1], D[2])
ORBIVANE_XYZ(blendxyzz, D[0], D[1], S[2])
ORBIVANE_XYZ(blendxyzxy, S[0], S[1], D[2])
ORBIVANE_XYZ(blendxyzyz, D[0], S[1], S[2])
ORBIVANE_XYZ(blendxyzxz, S[0], D[1], S[2])
ORBIVANE_XYZ(blendxyzmultiply, Product(S[0], D[0]), Product(S[1], D[1]), Product(S[2], D[2]))
ORBIVANE_XYZ(blendxyzadd, Sum(S[0], D[0]), Sum(S[1], D[1]), Sum(S[2], D[2]))
ORBIVANE_XYZ(blendxyzlinearburn, Burn(D[0], S[0]), Burn(D[1], S[1]), Burn(D[2], S[2]))
// Lab: L, a, b.
ORBIVANE_LAB(blendlabl, S[0], D[1], D[2])
ORBIVANE_LAB(blendlaba, D[0], S[1], D[2])
ORBIVANE_LAB(blendlabb, D[0], D[1], S[2])
ORBIVANE_LAB(blendlabla, S[0], S[1], D[2])
ORBIVANE_LAB(blendlabab, D[0], S[1], S[2])
ORBIVANE_LAB(blendlablb, S[0], D[1], S[2])
ORBIVANE_LAB(blendlabmix, Mean(S[0], D[0]), Sum(S[1], D[1]), Sum(S[2], D[2]))
// YIQ: y, i, q.
ORBIVANE_YIQ(blendyiqy, S[0], D[1], D[2])
ORBIVANE_YIQ(blendyiqaddy, Sum(D[0], S[0]), D[1], D[2])
ORBIVANE_YIQ(blendyiqsuby, Difference(D[0], S[0]), D[1], D[2])
ORBIVANE_YIQ(blendyiqmix, Product(S[0], D[0]), Mean(S[1], D[1]), Mean(S[2], D[2]))
ORBIVANE_YIQ(blendyiqi, D[0], S[1], D[2])
ORBIVANE_YIQ(blendyiqq, D[0], D[1], S[2])

// Multiply of the source over the blendyiqq result.
void blendyiqqmultiply(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  int qr = 0, qg = 0, qb = 0;
  blendyiqq(sr, sg, sb, dr, dg, db, qr, qg, qb);
  blendmultiply(sr, sg, sb, qr, qg, qb, r, g, b);
}

ORBIVANE_YIQ(blendyiqaddi, D[0], Sum(S[1], D[1]), D[2])
ORBIVANE_YIQ(blendyiqaddq, D[0], D[1], Sum(S[2], D[2]))
ORBIVANE_YIQ(blendyiqyi, S[0], S[1], D[2])
ORBIVANE_YIQ(blendyiqyq, S[0], D[1], S[2])
ORBIVANE_YIQ(blendyiqiq, D[0], S[1], S[2])
// YUV: y, u, v.
ORBIVANE_YUV(blendyuvu, D[0], S[1], D[2])
ORBIVANE_YUV(blendyuvv, D[0], D[1], S[2])
ORBIVANE_YUV(blendyuvaddu, D[0], Sum(S[1], D[1]), D[2])
ORBIVANE_YUV(blendyuvaddv, D[0], D[1], Sum(S[2], D[2]))
ORBIVANE_YUV(blendyuvyu, S[0], S[1], D[2])
ORBIVANE_YUV(blendyuvyv, S[0], D[1], S[2])
ORBIVANE_YUV(blendyuvuv, D[0], S[1], S[2])
// The crosses: the source's second component goes with the destination's third and vice versa.
ORBIVANE_YIQ(blendyiqcross, D[0], Sum(D[2], S[1]), Sum(D[1], S[2]))
ORBIVANE_YUV(blendyuvcross, D[0], Sum(D[2], S[1]), Sum(D[1], S[2]))

#undef ORBIVANE_HSL
#undef ORBIVANE_HSV
#undef ORBIVANE_HCY
#undef ORBIVANE_CMYK
#undef ORBIVANE_XYZ
#undef ORBIVANE_LAB
#undef ORBIVANE_YIQ
#undef ORBIVANE_YUV
#undef ORBIVANE_SPACE_MODE

}  // namespace orbivane
