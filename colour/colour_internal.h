// Internal to the colour library (the blend modes use it): conversions straight from channel
// bytes that give exactly the values of the public ones applied to rgbcolor(r, g, b), faster.
#pragma once

#include "colour/colour.h"

namespace orbivane::detail {

// rgbtoxyz(rgbcolor(r, g, b)) for r, g, b in 0..255, with the companding looked up per byte.
ColorTriple RgbBytesToXyz(int r, int g, int b);

}  // namespace orbivane::detail
