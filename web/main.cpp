// The browser build's entry: the game on the web backend, and the page's hooks. The hooks are
// C functions the page (and the browser tests) call: the current galaxy as JSON, and the page's
// own frame measurements.
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "backends/web/web_backend.h"
#include "game/app.h"
#include "game/worlds_json.h"

namespace {

orbivane::App* app = nullptr;  // the screens; lives as long as the page
orbivane::WebBackend* web = nullptr;
std::string json;

}  // namespace

extern "C" {

// The worlds of the galaxy being played ("" at the seed prompt); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* orbivane_worlds_json() {
  json = app && app->current() ? orbivane::WorldsJson(*app->current()->galaxy) : std::string();
  return json.c_str();
}

// Frames shown, ms from the page's start to the first frame, ms the frame steps ran in all.
EMSCRIPTEN_KEEPALIVE double orbivane_frames() { return web ? double(web->stats.frames) : 0; }
EMSCRIPTEN_KEEPALIVE double orbivane_first_frame_ms() { return web ? web->stats.first_frame_ms : -1; }
EMSCRIPTEN_KEEPALIVE double orbivane_busy_ms() { return web ? web->stats.busy_ms : 0; }

}  // extern "C"

int main() {
  using namespace orbivane;
  auto backend = MakeWebBackend();
  web = backend.get();
  SetBackend(std::move(backend));
  std::string why;
  if (!StartUp(&why)) {
    std::fprintf(stderr, "orbivane: %s\n", why.c_str());
    return 1;
  }
  app = new App;
  RunFrames([] { return app->Step(); });  // the page runs the frames from here on
  return 0;
}
