// Internal to the colour library (the blend modes use it): conversions straight from channel
// bytes that give exactly the values of the public ones applied to rgbcolor(r, g, b), faster, and
// the steps of the public conversions that the blend modes' row kernels must reproduce exactly.
#pragma once

#include <array>

#include "colour.h"

namespace orbivane::detail {

// rgbtoxyz(rgbcolor(r, g, b)) for r, g, b in 0..255, with the companding looked up per byte.
ColorTriple RgbBytesToXyz(int r, int g, int b);
// rgbcolor(v, 0, 0)[0] for every byte v: the channel as a float fraction.
const std::array<double, 256>& ByteFractions();
// The linearised channel of rgbtoxyz, times 100, for every byte.
const std::array<double, 256>& ByteLinear();
// One component of xyztorgb after the matrix: the sRGB companding, before rounding to float.
double Compand(double c);
// The cube root xyztolab takes of a component above its threshold.
double CubeRoot(double t);

}  // namespace orbivane::detail
