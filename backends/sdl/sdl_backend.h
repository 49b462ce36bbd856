// sdl_backend: the real window. SDL2 for the window, the events and the GL context; OpenGL for
// drawing, in batches (one vertex buffer per frame, a new draw call only when the texture changes).
//
// The frame loop is RunFrames' (graphics.h): frames at least 30 ms apart, each shown by Flip(-1).
// The drawing scale (graphics.h) the desktop asks for is read as other X programs read it: the
// Xft.dpi resource, else the screen's size in millimetres; elsewhere SDL's idea of the display's dpi.
// If the connection to the X server breaks, the process ends at once with status 1 and one line on
// standard error, never touching X again; functions registered with at_quick_exit still run.
//
//   std::string why;
//   auto b = MakeSdlBackend(&why);
//   if (!b) { fprintf(stderr, "orbivane: %s\n", why.c_str()); return 1; }
//   SetBackend(std::move(b));
//   ...OpenGraphics, RunFrames...
//   SetBackend(nullptr);   // the window closes here, before main returns
// Threads: the main thread only, as SDL wants for its window and events (platform/graphics.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "../../platform/backend.h"

namespace orbivane {

// The SDL2/OpenGL backend, or nullptr with a one-line reason when SDL's video cannot start
// (no display). Opening the window itself happens in OpenGraphics.
std::unique_ptr<Backend> MakeSdlBackend(std::string* error);

// Windows virtual-key code for an SDL key code (0 when the key has none).
int VirtualKeyFromSdl(int sdl_keycode, int sdl_scancode);

// The Xft.dpi resource in an X server's resource string (lines of "name:<tab>value", as
// XResourceManagerString gives them), or 0 when it holds none that is a positive number. The
// desktop's drawing scale is ScaleForDpi of it (platform/graphics.h); without it, of the screen's
// size in millimetres.
double XftDpi(std::string_view resources);

}  // namespace orbivane
