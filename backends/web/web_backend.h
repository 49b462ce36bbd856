// web_backend: the game in a browser tab. Emscripten's HTML5 API for the page's events, WebGL2 for
// drawing (the batched renderer of backends/gl), the page's monotonic clock. The browser owns the
// loop: RunFrames runs the step from the page's animation frames, at least minms apart, and returns
// to the browser after each, which then runs the event handlers and shows the frame. A page cannot
// block, so SleepMillis returns at once. The system clipboard is the page's (graphics.h).
// Not here: the page itself (web/index.html) and the PNG codec (image/png_web.cpp).
//
//   auto b = MakeWebBackend();          // needs a <canvas id="canvas"> on the page
//   WebBackend& web = *b;
//   SetBackend(std::move(b));
//   ... web.stats.frames, web.stats.firstframems
//   web.WantText(true);                  // the seed prompt is up: a tap opens the phone's keyboard
//   PageParameter("seed")                // ?seed=... of the page's address
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "../../platform/backend.h"

namespace orbivane {

// What the page measures of itself: when the first frame was shown (ms since the page started
// loading) and how long the frame steps ran, in total.
struct WebFrameStats {
  int64_t frames = 0;
  double firstframems = -1;
  double busyms = 0;
};

class WebBackend : public Backend {
 public:
  WebFrameStats stats;
  virtual ~WebBackend() = default;
  // Whether the application reads typed text now (a text field is up). Then a finger lifted from
  // the canvas gives the focus to the page's text input, so a phone opens its keyboard; what that
  // keyboard types arrives as typed characters and keys. Off: the keyboard closes.
  virtual void WantText(bool on) = 0;
};

// The browser backend; it listens to the page's events from now on. The window is the canvas. On
// a phone or tablet (a finger is the primary pointer) the canvas fills the page.
std::unique_ptr<WebBackend> MakeWebBackend();

// The page address's query parameter `name` (?name=value), decoded; none when it is absent. The
// one place the page's query is read.
std::optional<std::string> PageParameter(const std::string& name);

}  // namespace orbivane
