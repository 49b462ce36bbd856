// platform: everything the game and the library need from beneath them. The window, drawing and
// input (graphics.h) go through a replaceable backend (backend.h: SDL2/OpenGL or headless); the
// runtime services (clock, random numbers, lists, strings, streams, embedded data, pixmaps and PNG)
// are plain C++.
// Not here: fonts (font/), colours and blending (colour/), key bindings and mouse state (input/).
//
//   #include "platform/platform.h"
//   SeedRandom(7); int32_t n = RandomInt(1, 6);
//   auto s = ReadStream(u"incbin::vemofont.ift");
#pragma once

#include "platform/graphics.h"
#include "platform/list.h"
#include "platform/pixmap.h"
#include "platform/png.h"
#include "platform/random.h"
#include "platform/stream.h"
#include "platform/strings.h"
