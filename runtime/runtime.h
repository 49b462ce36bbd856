// runtime: the services everything else stands on, plain C++ with no window and no files beyond
// streams: random numbers, ordered lists, strings with number conversion and editing helpers, byte
// streams and embedded data, and the shared number helpers (bit casts, saturating conversions,
// wrapping arithmetic). The clock and sleep go through the window layer's backend
// (platform/graphics.h).
// Not here: pixel buffers and PNG (image/), the window, drawing and input (platform/).
//
//   #include "runtime.h"
//   SeedRandom(7); int32_t n = RandomInt(1, 6);
//   auto s = ReadStream(u"incbin::vemofont.ift");
// Threads: as each header says.
#pragma once

#include "arith.h"
#include "list.h"
#include "random.h"
#include "stream.h"
#include "strings.h"
