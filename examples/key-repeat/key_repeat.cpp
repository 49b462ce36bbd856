// key-repeat: key bindings with accelerating auto-repeat. A marker on a grid moves a cell each time
// an arrow key (or W, A, S, D: two keys in one binding) is pressed; held, the key repeats after a
// moment and ever faster; Shift+arrow, a binding of its own that does not repeat, jumps four
// cells. Shows Key::Create, keydelay, delaymod and mindelay, exact modifier combinations, and
// a frame step run by RunFrames; its test holds keys on the headless backend's clock.
#include <cstdio>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "font/font.h"
#include "key_repeat_app.h"
#include "platform/backend.h"
#include "platform/graphics.h"

using namespace orbivane;

int main() {
  std::string why;
  std::unique_ptr<Backend> backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "key-repeat: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  RegisterEmbeddedFont();
  loadfont(u"incbin::vemofont.ift");  // the first font loaded is the default, drawtext's
  SetWindowTitle(u"key-repeat");
  if (!OpenGraphics(KeyRepeat::kWidth, KeyRepeat::kHeight, 0, 60, 0)) {
    std::fprintf(stderr, "key-repeat: cannot open a window\n");
    return 1;
  }
  KeyRepeat app;
  RunFrames([&app] { return app.Frame(); });  // until the window is closed
  SetBackend(nullptr);                        // the window goes before the program ends
  return 0;
}
