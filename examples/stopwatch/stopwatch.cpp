// stopwatch: a frame loop written as a frame step, and tested on the headless backend. Space starts
// and stops the watch, L takes a lap, R resets it; the time is drawn scaled up. The program is a
// step (Stopwatch::Frame: poll, update, draw, say whether to go on) that RunFrames runs and paces;
// its test (examples/tests/stopwatch_test.cpp) runs the same step a frame at a time on the headless
// backend's virtual clock, presses keys between frames and reads back what each frame drew: a
// pattern for testing a program of your own.
#include <cstdio>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "platform/backend.h"
#include "platform/graphics.h"
#include "stopwatch_app.h"

using namespace orbivane;

int main() {
  std::string why;
  std::unique_ptr<Backend> backend = MakeSdlBackend(&why);
  if (!backend) {
    std::fprintf(stderr, "stopwatch: %s\n", why.c_str());
    return 1;
  }
  SetBackend(std::move(backend));
  SetWindowTitle(u"stopwatch");
  if (!OpenGraphics(Stopwatch::kWidth, Stopwatch::kHeight, 0, 60, 0)) {
    std::fprintf(stderr, "stopwatch: cannot open a window\n");
    return 1;
  }
  Stopwatch app;
  RunFrames([&app] { return app.Frame(); });  // until the window is closed
  SetBackend(nullptr);                        // the window goes before the program ends
  return 0;
}
