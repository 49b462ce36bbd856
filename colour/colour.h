// colour: conversions between packed 24-bit RGB, integer channels and float colour triples, and
// between RGB triples and CIE XYZ, CIE L*a*b*, CMY, CMYK, HSL, HSV, HCY, YIQ and a normalised YUV.
// Not here: compositing pixels and the blend modes (blend.h), pixel buffers (image/pixmap.h).
//
//   ColorTriple c = unpackrgb(0x336699);        // (0.2, 0.4, 0.6)
//   ColorTriple hsl = rgbtohsl(c);              // (hue, saturation, lightness)
//   hsl[2] = 0.8f;
//   uint32_t lighter = packrgb(hsltorgb(hsl));
//
// RGB components are fractions (0.0 is channel value 0, 1.0 is 255). Triples are values: every
// conversion returns a new one and allocates nothing. Constants are single-precision, every stored
// component is rounded to a 32-bit float, and float-to-integer conversions truncate toward zero
// (saturating: NaN gives 0, values beyond the int32 range give its ends).
// Error convention: nothing reports an error. Only clampcolor and packrgb clamp; the other
// conversions pass out-of-range values through (an out-of-gamut XYZ colour comes back with RGB
// components below 0 or above 1). Grey and black never divide by zero.
// Threads: pure conversions (their tables are built once, safely, on first use): any thread.
// initcolor only sets the module's done flag: call it before other threads start.
#pragma once

#include <array>
#include <cstdint>

#include "../runtime/arith.h"

namespace orbivane {

// Three components in the order of the space's name (RGB, HSL, HSV, HCY, XYZ, Lab, CMY, YIQ, YUV).
using ColorTriple = std::array<float, 3>;
// Cyan, magenta, yellow, key.
using ColorCMYK = std::array<float, 4>;

// ---- module --------------------------------------------------------------------------------
// Marks the module initialised (it has nothing else to set up); safe to call any number of times.
void initcolor();
// 1 once initcolor has run.
int colorinitialised();

// ---- integers and packing ------------------------------------------------------------------
// Each component becomes min(1, max(0, c)), in place; NaN becomes 0.
void clampcolor(ColorTriple& c);
// trunc(c * 255) of each component keeping only its low 8 bits, unclamped (1.5 gives 126).
std::array<uint8_t, 3> colortobytes(const ColorTriple& c);
// trunc(c * 255) of each component, unclamped (saturating at the int32 range).
std::array<int32_t, 3> colortoints(const ColorTriple& c);
// (r / 255, g / 255, b / 255), unclamped.
ColorTriple rgbcolor(int32_t r, int32_t g, int32_t b);
// The red, green and blue bytes (bits 16-23, 8-15, 0-7) divided by 255; bits 24-31 are ignored.
ColorTriple unpackrgb(uint32_t packed);
// Each component clamped to [0, 1], * 255, truncated; red << 16 | green << 8 | blue.
uint32_t packrgb(const ColorTriple& c);

// ---- CIE XYZ and L*a*b* (sRGB companding, D65 white) ---------------------------------------
// XYZ relative to the D65 white: RGB white gives about (1, 1, 1).
ColorTriple rgbtoxyz(const ColorTriple& rgb);
ColorTriple xyztorgb(const ColorTriple& xyz);
// L in 0..100, a about -86..98, b about -108..94.
ColorTriple xyztolab(const ColorTriple& xyz);
ColorTriple labtoxyz(const ColorTriple& lab);
ColorTriple rgbtolab(const ColorTriple& rgb);  // xyztolab(rgbtoxyz(rgb))
ColorTriple labtorgb(const ColorTriple& lab);  // xyztorgb(labtoxyz(lab))

// ---- CMY and CMYK --------------------------------------------------------------------------
ColorTriple rgbtocmy(const ColorTriple& rgb);  // 1 - c each
ColorTriple cmytorgb(const ColorTriple& cmy);  // 1 - c each
// K is the smallest of 1, C, M and Y; (0, 0, 0, 1) when K is 1.
ColorCMYK cmytocmyk(const ColorTriple& cmy);
ColorTriple cmyktocmy(const ColorCMYK& cmyk);  // c * (1 - K) + K each
ColorCMYK rgbtocmyk(const ColorTriple& rgb);
ColorTriple cmyktorgb(const ColorCMYK& cmyk);

// ---- hue spaces (hue is a fraction of a turn: 0 red, 1/3 green, 2/3 blue) ------------------
ColorTriple rgbtohsl(const ColorTriple& rgb);
ColorTriple hsltorgb(const ColorTriple& hsl);
// One channel of hsltorgb; p, q, t and the result are single-precision.
float huetorgb(float p, float q, float t);
ColorTriple rgbtohsv(const ColorTriple& rgb);
// A hue giving a negative sextant (below 0) gives black.
ColorTriple hsvtorgb(const ColorTriple& hsv);
// Hue, chroma (max - min) and luma (0.30 r + 0.59 g + 0.11 b).
ColorTriple rgbtohcy(const ColorTriple& rgb);
// A hue outside [0, 1] gives the grey (Y, Y, Y); unclamped otherwise.
ColorTriple hcytorgb(const ColorTriple& hcy);

// ---- luma/chroma spaces --------------------------------------------------------------------
// NOTE: the blue weights of I (0.321264) and Q (0.31135) are deliberate, so a round trip through
// yiqtorgb moves a colour slightly.
ColorTriple rgbtoyiq(const ColorTriple& rgb);
ColorTriple yiqtorgb(const ColorTriple& yiq);
// Every component about -1..1: Y mapped from [0, 1], U and V divided by their maxima.
ColorTriple rgbtoyuv(const ColorTriple& rgb);
ColorTriple yuvtorgb(const ColorTriple& yuv);

// ---- single-channel accessors --------------------------------------------------------------
// trunc(component * 255) of one component of an RGB triple.
int32_t colorred(const ColorTriple& rgb);
int32_t colorgreen(const ColorTriple& rgb);
int32_t colorblue(const ColorTriple& rgb);

// ---- older names ---------------------------------------------------------------------------
// TruncSat (runtime/arith.h) under the name this header first gave it: v truncated toward zero and
// saturated to int32 (NaN gives 0).
inline int32_t TruncToInt(double v) { return TruncSat(v); }

}  // namespace orbivane
