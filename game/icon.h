// icon: the program's icon, drawn from the game's own look: three owned worlds (red, green, blue)
// ringed and linked in white, and one more world linked thinly, on the heads-up panels' dark blue.
// The window shows it, and the package installs it at the usual sizes (packaging/).
// Not here: putting it on the window (SetWindowIcon in platform/graphics.h).
//
//   Ref<Pixmap> icon = DrawIcon(64);        // RGBA, transparent outside the rounded square
//   SetWindowIcon(icon);
#pragma once

#include <cstdint>

#include "image/pixmap.h"

namespace orbivane {

// The icon as a size x size RGBA pixmap, anti-aliased (16 samples a pixel). nullptr when size is not
// in 1..kMaxIconSize.
constexpr int32_t kMaxIconSize = 1024;
Ref<Pixmap> DrawIcon(int32_t size);

}  // namespace orbivane
