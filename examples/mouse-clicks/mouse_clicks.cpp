// mouse-clicks: the per-frame mouse state: clicks, double and triple clicks, and the wheel. A click
// selects a tile of the board, a double click fills it (or empties it again), a triple click
// empties its row, and the wheel picks the paint. Shows the mouse state and the flags it holds for one
// frame (mousehit, mousedoubleclick, mousetripleclick, mousewheel), and a frame step run by
// RunFrames; its test clicks on the headless backend's clock.
#include <cstdio>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "font/font.h"
#include "mouse_clicks_app.h"
#include "platform/backend.h"
#include "platform/graphics.h"

using namespace orbivane;

int main() {
  std::string why;
  std::unique_ptr<Backend> backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "mouse-clicks: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  RegisterEmbeddedFont();
  loadfont(u"incbin::vemofont.ift");  // the first font loaded is the default, drawtext's
  SetWindowTitle(u"mouse-clicks");
  if (!OpenGraphics(MouseClicks::kWidth, MouseClicks::kHeight, 0, 60, 0)) {
    std::fprintf(stderr, "mouse-clicks: cannot open a window\n");
    return 1;
  }
  MouseClicks app;
  RunFrames([&app] { return app.Frame(); });  // until the window is closed
  SetBackend(nullptr);                        // the window goes before the program ends
  return 0;
}
