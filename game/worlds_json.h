// worlds_json: a galaxy's worlds as JSON text, the test hook through which the browser tests
// compare the browser build's galaxy with the desktop build's exactly.
//
//   std::string j = WorldsJson(*g->galaxy);
//   // {"worlds":[{"x":-12.5,"y":301.25,"color":2,"links":[3,5,8]},...]}
//
// Worlds in list order; x and y with 17 significant digits (they read back to the same double); links
// are list indexes by slot, -1 for an empty slot.
#pragma once

#include <string>

#include "game/galaxy.h"

namespace orbivane {

std::string WorldsJson(const map& m);

}  // namespace orbivane
