// The text field's private helpers shared by its source files.
#pragma once

#include <cstdint>

#include "../runtime/arith.h"
#include "textfield.h"

namespace orbivane {

// The field's own line break.
constexpr int32_t kLineBreak = 255;

}  // namespace orbivane
