// The peer the page is measured against: a bare emscripten page that makes a WebGL2 context on its
// canvas and clears it to a colour at every animation frame, with nothing else (no ASYNCIFY, no
// codec, no font). It answers the same hooks as the game's page, so one script measures both.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

static double frames, first_frame_ms = -1, busy_ms;

EMSCRIPTEN_KEEPALIVE double orbivane_frames(void) { return frames; }
EMSCRIPTEN_KEEPALIVE double orbivane_first_frame_ms(void) { return first_frame_ms; }
EMSCRIPTEN_KEEPALIVE double orbivane_busy_ms(void) { return busy_ms; }

static void Frame(void) {
  const double start = emscripten_get_now();
  glClearColor(0.0f, 10 / 255.0f, 60 / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (frames++ == 0) first_frame_ms = emscripten_get_now();
  busy_ms += emscripten_get_now() - start;
}

int main(void) {
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.majorVersion = 2;
  attr.alpha = 0;
  attr.depth = 0;
  attr.stencil = 0;
  attr.antialias = 0;
  emscripten_set_canvas_element_size("#canvas", 640, 360);
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attr);
  if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return 1;
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
