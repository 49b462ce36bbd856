// The colour-space blend modes: both colours go into a space of colour.h, components are exchanged
// or combined there (halves, sums and products rounded to float), and the result comes back.
// Each mode is written once, in ORBIVANE_SPACE_MODES; the list is read twice: as the per-pixel
// modes (the components are floats) and as the rules the row kernels follow (spacerow.h; the same
// expressions build MixTerms).
#include <algorithm>
#include <array>
#include <type_traits>

#include "colour/blend.h"
#include "colour/colour.h"
#include "colour/colour_internal.h"
#include "colour/spacerow.h"

namespace orbivane {

namespace {

using detail::MixClip;
using detail::MixOp;
using detail::MixTerm;

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// ---- components as floats ----------------------------------------------------------------------
float Sum(float a, float b) { return static_cast<float>(static_cast<double>(a) + b); }
float Difference(float a, float b) { return static_cast<float>(static_cast<double>(a) - b); }
float Product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float Mean(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2); }
// a - (1 - b), formed once and rounded once.
float Burn(float a, float b) { return static_cast<float>(a - (1.0 - b)); }
float Min(float a, float b) { return std::min(a, b); }
float Max(float a, float b) { return std::max(a, b); }
float AtMostOne(float x) { return std::min(1.0f, x); }
float AtLeastZero(float x) { return std::max(0.0f, x); }

// ---- components as rules -------------------------------------------------------------------------
// A rule combines two plain components once and clips the result at most once.
void UnsupportedMix() {}  // not constexpr: a rule using it does not compile

constexpr MixTerm Combined(MixOp op, MixTerm a, MixTerm b) {
  if (a.op != MixOp::Take || b.op != MixOp::Take || a.clip != MixClip::None || b.clip != MixClip::None) {
    UnsupportedMix();
  }
  return MixTerm{op, a.a, b.a, MixClip::None};
}
constexpr MixTerm Clipped(MixTerm x, MixClip clip) {
  if (x.clip != MixClip::None) UnsupportedMix();
  x.clip = clip;
  return x;
}
constexpr MixTerm Sum(MixTerm a, MixTerm b) { return Combined(MixOp::Sum, a, b); }
constexpr MixTerm Difference(MixTerm a, MixTerm b) { return Combined(MixOp::Difference, a, b); }
constexpr MixTerm Product(MixTerm a, MixTerm b) { return Combined(MixOp::Product, a, b); }
constexpr MixTerm Mean(MixTerm a, MixTerm b) { return Combined(MixOp::Mean, a, b); }
constexpr MixTerm Burn(MixTerm a, MixTerm b) { return Combined(MixOp::Burn, a, b); }
constexpr MixTerm Min(MixTerm a, MixTerm b) { return Combined(MixOp::Min, a, b); }
constexpr MixTerm Max(MixTerm a, MixTerm b) { return Combined(MixOp::Max, a, b); }
constexpr MixTerm AtMostOne(MixTerm x) { return Clipped(x, MixClip::AtMostOne); }
constexpr MixTerm AtLeastZero(MixTerm x) { return Clipped(x, MixClip::AtLeastZero); }

// ---- the spaces ----------------------------------------------------------------------------------
// The forward conversions of the channel bytes. XYZ and Lab look the companding up per byte
// (the same values as rgbtoxyz of rgbcolor).
template <auto Convert>
auto FromBytes(int r, int g, int b) {
  return Convert(rgbcolor(r, g, b));
}
ColorTriple XyzFromBytes(int r, int g, int b) { return detail::RgbBytesToXyz(r, g, b); }
ColorTriple LabFromBytes(int r, int g, int b) { return xyztolab(detail::RgbBytesToXyz(r, g, b)); }

// A space: the forward and inverse conversions, and whether the result is clamped to [0, 1] before
// each channel becomes trunc(c * 255).
template <detail::Space Id, auto ForwardFn, auto InverseFn, bool IsClamped>
struct SpaceOf {
  static constexpr detail::Space kId = Id;
  static constexpr auto Forward = ForwardFn;
  static constexpr auto Inverse = InverseFn;
  static constexpr bool kClamped = IsClamped;
};
using Hsl = SpaceOf<detail::Space::Hsl, FromBytes<rgbtohsl>, hsltorgb, false>;
using Hsv = SpaceOf<detail::Space::Hsv, FromBytes<rgbtohsv>, hsvtorgb, false>;
using Hcy = SpaceOf<detail::Space::Hcy, FromBytes<rgbtohcy>, hcytorgb, true>;
using Cmyk = SpaceOf<detail::Space::Cmyk, FromBytes<rgbtocmyk>, cmyktorgb, false>;
using Xyz = SpaceOf<detail::Space::Xyz, XyzFromBytes, xyztorgb, true>;
using Lab = SpaceOf<detail::Space::Lab, LabFromBytes, labtorgb, true>;
using Yiq = SpaceOf<detail::Space::Yiq, FromBytes<rgbtoyiq>, yiqtorgb, true>;
using Yuv = SpaceOf<detail::Space::Yuv, FromBytes<rgbtoyuv>, yuvtorgb, true>;

// One pixel: Forward converts both colours, Mix builds the new components, Inverse converts back.
template <class Space, auto Mix>
void SpaceMode(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  const auto S = Space::Forward(Clamp(sr), Clamp(sg), Clamp(sb));
  const auto D = Space::Forward(Clamp(dr), Clamp(dg), Clamp(db));
  ColorTriple out = Space::Inverse(Mix(S, D));
  if constexpr (Space::kClamped) clampcolor(out);
  const auto c = colortoints(out);
  // The unclamped spaces can land a rounding step outside [0, 1]; keep every channel in 0..255.
  r = Clamp(c[0]);
  g = Clamp(c[1]);
  b = Clamp(c[2]);
}

// The rule of one mode: Mix applied to the operands themselves (0-3 the source's, 4-7 the
// destination's).
template <class Space, class Mix>
constexpr detail::SpaceRule RuleOf(Mix mix) {
  constexpr std::size_t n = std::tuple_size_v<decltype(Space::Forward(0, 0, 0))>;
  std::array<MixTerm, n> S{}, D{};
  for (std::size_t k = 0; k < n; ++k) {
    S[k].a = static_cast<uint8_t>(k);
    D[k].a = static_cast<uint8_t>(4 + k);
  }
  const std::array<MixTerm, n> terms = mix(S, D);
  detail::SpaceRule rule{Space::kId, {}};
  for (std::size_t k = 0; k < n; ++k) rule.terms[k] = terms[k];
  return rule;
}

}  // namespace

// ---- the modes -----------------------------------------------------------------------------------
// X(name, space, new components in terms of S and D, the converted source and destination).
#define ORBIVANE_SPACE_MODES(X)                                                                     \
  /* HSL: h, s, l. */                                                                               \
  X(blendhslhue, Hsl, S[0], D[1], D[2])                                                             \
  X(blendhslsaturation, Hsl, D[0], S[1], D[2])                                                      \
  X(blendhsladdsaturation, Hsl, D[0], AtMostOne(Sum(D[1], S[1])), D[2])                             \
  X(blendhslburnsaturation, Hsl, D[0], AtLeastZero(Burn(D[1], S[1])), D[2])                         \
  X(blendhslsubsaturation, Hsl, D[0], AtLeastZero(Difference(D[1], S[1])), D[2])                    \
  X(blendhslavgsaturation, Hsl, D[0], Mean(D[1], S[1]), D[2])                                       \
  X(blendhsllightness, Hsl, D[0], D[1], S[2])                                                       \
  X(blendhslavglightness, Hsl, D[0], D[1], Mean(D[2], S[2]))                                        \
  /* HSV: h, s, v. */                                                                               \
  X(blendhsvvalue, Hsv, D[0], D[1], S[2])                                                           \
  X(blendhsvdarken, Hsv, D[0], D[1], Min(D[2], S[2]))                                               \
  X(blendhsvlighten, Hsv, D[0], D[1], Max(D[2], S[2]))                                              \
  X(blendhsvavgvalue, Hsv, D[0], D[1], Mean(D[2], S[2]))                                            \
  /* Hue with chroma or saturation; HCY: h, c, y. */                                                \
  X(blendhcychroma, Hcy, D[0], S[1], D[2])                                                          \
  X(blendhslcolor, Hsl, S[0], S[1], D[2])                                                           \
  X(blendhcycolor, Hcy, S[0], S[1], D[2])                                                           \
  X(blendhslkeephue, Hsl, D[0], S[1], S[2])                                                         \
  X(blendhcykeephue, Hcy, D[0], S[1], S[2])                                                         \
  X(blendhslkeepsaturation, Hsl, S[0], D[1], S[2])                                                  \
  X(blendhcykeepchroma, Hcy, S[0], D[1], S[2])                                                      \
  X(blendhsladdlightness, Hsl, D[0], D[1], AtMostOne(Sum(D[2], S[2])))                              \
  X(blendhslburnlightness, Hsl, D[0], D[1], AtLeastZero(Burn(D[2], S[2])))                          \
  X(blendhslsublightness, Hsl, D[0], D[1], AtLeastZero(Difference(D[2], S[2])))                     \
  /* CMYK: c, m, y, k. */                                                                           \
  X(blendcmykmy, Cmyk, D[0], S[1], S[2], D[3])                                                      \
  X(blendcmykcy, Cmyk, S[0], D[1], S[2], D[3])                                                      \
  X(blendcmykcm, Cmyk, S[0], S[1], D[2], D[3])                                                      \
  X(blendcmykk, Cmyk, D[0], D[1], D[2], S[3])                                                       \
  X(blendcmykmyk, Cmyk, D[0], S[1], S[2], S[3])                                                     \
  X(blendcmykcyk, Cmyk, S[0], D[1], S[2], S[3])                                                     \
  X(blendcmykcmk, Cmyk, S[0], S[1], D[2], S[3])                                                     \
  /* XYZ: x, y, z. */                                                                               \
  X(blendxyzx, Xyz, S[0], D[1], D[2])                                                               \
  X(blendxyzy, Xyz, D[0], S[1], D[2])                                                               \
  X(blendxyzz, Xyz, D[0], D[1], S[2])                                                               \
  X(blendxyzxy, Xyz, S[0], S[1], D[2])                                                              \
  X(blendxyzyz, Xyz, D[0], S[1], S[2])                                                              \
  X(blendxyzxz, Xyz, S[0], D[1], S[2])                                                              \
  X(blendxyzmultiply, Xyz, Product(S[0], D[0]), Product(S[1], D[1]), Product(S[2], D[2]))           \
  X(blendxyzadd, Xyz, Sum(S[0], D[0]), Sum(S[1], D[1]), Sum(S[2], D[2]))                            \
  X(blendxyzlinearburn, Xyz, Burn(D[0], S[0]), Burn(D[1], S[1]), Burn(D[2], S[2]))                  \
  /* Lab: L, a, b. */                                                                               \
  X(blendlabl, Lab, S[0], D[1], D[2])                                                               \
  X(blendlaba, Lab, D[0], S[1], D[2])                                                               \
  X(blendlabb, Lab, D[0], D[1], S[2])                                                               \
  X(blendlabla, Lab, S[0], S[1], D[2])                                                              \
  X(blendlabab, Lab, D[0], S[1], S[2])                                                              \
  X(blendlablb, Lab, S[0], D[1], S[2])                                                              \
  X(blendlabmix, Lab, Mean(S[0], D[0]), Sum(S[1], D[1]), Sum(S[2], D[2]))                           \
  /* YIQ: y, i, q (blendyiqqmultiply, built on blendyiqq, follows the list). */                     \
  X(blendyiqy, Yiq, S[0], D[1], D[2])                                                               \
  X(blendyiqaddy, Yiq, Sum(D[0], S[0]), D[1], D[2])                                                 \
  X(blendyiqsuby, Yiq, Difference(D[0], S[0]), D[1], D[2])                                          \
  X(blendyiqmix, Yiq, Product(S[0], D[0]), Mean(S[1], D[1]), Mean(S[2], D[2]))                      \
  X(blendyiqi, Yiq, D[0], S[1], D[2])                                                               \
  X(blendyiqq, Yiq, D[0], D[1], S[2])                                                               \
  X(blendyiqaddi, Yiq, D[0], Sum(S[1], D[1]), D[2])                                                 \
  X(blendyiqaddq, Yiq, D[0], D[1], Sum(S[2], D[2]))                                                 \
  X(blendyiqyi, Yiq, S[0], S[1], D[2])                                                              \
  X(blendyiqyq, Yiq, S[0], D[1], S[2])                                                              \
  X(blendyiqiq, Yiq, D[0], S[1], S[2])                                                              \
  /* YUV: y, u, v. */                                                                               \
  X(blendyuvu, Yuv, D[0], S[1], D[2])                                                               \
  X(blendyuvv, Yuv, D[0], D[1], S[2])                                                               \
  X(blendyuvaddu, Yuv, D[0], Sum(S[1], D[1]), D[2])                                                 \
  X(blendyuvaddv, Yuv, D[0], D[1], Sum(S[2], D[2]))                                                 \
  X(blendyuvyu, Yuv, S[0], S[1], D[2])                                                              \
  X(blendyuvyv, Yuv, S[0], D[1], S[2])                                                              \
  X(blendyuvuv, Yuv, D[0], S[1], S[2])                                                              \
  /* The crosses: the source's second component goes with the destination's third and back. */     \
  X(blendyiqcross, Yiq, D[0], Sum(D[2], S[1]), Sum(D[1], S[2]))                                     \
  X(blendyuvcross, Yuv, D[0], Sum(D[2], S[1]), Sum(D[1], S[2]))

#define ORBIVANE_MIX(...) \
  [](const auto& S, const auto& D) { return std::remove_cvref_t<decltype(S)>{__VA_ARGS__}; }
#define ORBIVANE_DEFINE_MODE(name, space, ...)                                            \
  void name(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {  \
    SpaceMode<space, ORBIVANE_MIX(__VA_ARGS__)>(sr, sg, sb, dr, dg, db, r, g, b);      \
  }
ORBIVANE_SPACE_MODES(ORBIVANE_DEFINE_MODE)
#undef ORBIVANE_DEFINE_MODE

// Multiply of the source over the blendyiqq result.
void blendyiqqmultiply(int sr, int sg, int sb, int dr, int dg, int db, int& r, int& g, int& b) {
  int qr = 0, qg = 0, qb = 0;
  blendyiqq(sr, sg, sb, dr, dg, db, qr, qg, qb);
  blendmultiply(sr, sg, sb, qr, qg, qb, r, g, b);
}

// ---- the rules -----------------------------------------------------------------------------------
namespace {
struct ModeRule {
  blendfunc mode;
  detail::SpaceRule rule;
};
#define ORBIVANE_RULE(name, space, ...) ModeRule{name, RuleOf<space>(ORBIVANE_MIX(__VA_ARGS__))},
constexpr ModeRule kRules[] = {ORBIVANE_SPACE_MODES(ORBIVANE_RULE)};
#undef ORBIVANE_RULE
}  // namespace

const detail::SpaceRule* detail::SpaceRuleOf(blendfunc mode, blendfunc* then) {
  *then = nullptr;
  if (mode == blendyiqqmultiply) {
    *then = blendmultiply;
    mode = blendyiqq;
  }
  for (const ModeRule& m : kRules) {
    if (m.mode == mode) return &m.rule;
  }
  return nullptr;
}

#undef ORBIVANE_MIX
#undef ORBIVANE_SPACE_MODES

}  // namespace orbivane
