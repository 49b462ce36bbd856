// The browser backend: the page's events are queued by emscripten's HTML5 callbacks (which run
// between frames) and applied to the input state at the next poll, as the desktop backend does with
// SDL's queue. Drawing goes to GlRenderer on a WebGL2 context of the canvas; the frames run from
// the page's animation frames.
#include "backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/gl/gl_renderer.h"
#include "backends/web/web_keys.h"

namespace orbivane {

namespace {

constexpr const char* kCanvas = "#canvas";

// A page event, kept until the next poll.
struct Event {
  enum Kind { Key, Char, Move, Button, Wheel, Focus } kind;
  int a = 0, b = 0, c = 0;  // Key: code, down. Char: unit. Move: x, y. Button: button, down, -. Wheel: notches.
};

// Canvas pixels of a point in the page's CSS pixels: the page may show the canvas scaled down.
EM_JS(void, orbivane_canvas_point, (double cx, double cy, int* out), {
  var c = Module['canvas'];
  var r = c.getBoundingClientRect();
  function px(v, size, css) {
    var p = css > 0 ? Math.floor(v * size / css) : 0;
    return Math.max(-1e9, Math.min(1e9, p)) | 0;
  }
  HEAP32[out >> 2] = px(cx - r.left, c.width, r.width);
  HEAP32[(out >> 2) + 1] = px(cy - r.top, c.height, r.height);
});

EM_JS(int, orbivane_screen_width, (), { return screen.width | 0; });
EM_JS(int, orbivane_screen_height, (), { return screen.height | 0; });

EM_JS(void, orbivane_suppress_context_menu, (), {
  Module['canvas'].addEventListener('contextmenu', function(e) { e.preventDefault(); });
});

EM_JS(void, orbivane_alert, (const char* title, const char* text), {
  alert(UTF8ToString(title) + '\n\n' + UTF8ToString(text));
});

// Mouse buttons as the polled queries number them: 1 left, 2 right, 3 middle.
int ButtonFromDom(unsigned short b) { return b == 0 ? 1 : b == 2 ? 2 : b == 1 ? 3 : 0; }

// Keys the game acts on, whose browser action (going back, moving the focus, scrolling, finding
// text) must not happen too.
bool GameKey(int vk, bool ctrl) {
  switch (vk) {
    case 8: case 9: case 13: case 27: case 32: case 33: case 34: case 35: case 36:
    case 37: case 38: case 39: case 40: case 46:
      return true;
    case 'A': case 'C': case 'V': case 'X': case 'Y': case 'Z':
      return ctrl;  // the text field's selection, clipboard and undo
    default:
      return false;
  }
}

class Web : public WebBackend {
 public:
  Web() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_wheel_callback(kCanvas, this, true, OnWheel);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnFocus);
  }

  // The one display mode is the screen's.
  std::vector<GraphicsMode> DesktopModes() override {
    return {{orbivane_screen_width(), orbivane_screen_height(), 32, 60}};
  }

  bool OpenWindow(int width, int height, const String& title) override {
    if (context_) return false;  // one canvas per page
    emscripten_set_canvas_element_size(kCanvas, width, height);
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.majorVersion = 2;
    attr.minorVersion = 0;
    attr.alpha = 0;
    attr.depth = 0;
    attr.stencil = 0;
    attr.antialias = 0;
    context_ = emscripten_webgl_create_context(kCanvas, &attr);
    if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
      context_ = 0;
      return false;
    }
    std::string why;
    if (!renderer_.Init(&why)) return false;
    orbivane_suppress_context_menu();
    SetTitle(title);
    width_ = width;
    height_ = height;
    return true;
  }

  void SetTitle(const String& title) override { emscripten_set_window_title(ToUtf8(title).c_str()); }

  void Present(const DrawList& frame) override {
    if (!context_) return;
    renderer_.Draw(frame, width_, height_);  // the browser shows it when the game next yields
    if (stats.frames++ == 0) stats.first_frame_ms = emscripten_get_now();
  }

  void PumpEvents(InputState& in) override {
    for (const Event& e : events_) Apply(e, in);
    events_.clear();
    in.MergeModifiers();
  }

  // The page's monotonic clock, wrapped to 32 bits.
  int32_t ClockMillis() override {
    const double now = emscripten_get_now();
    const uint64_t ms = now > 0 && now < 9e15 ? static_cast<uint64_t>(now) : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
  }

  // NOTE: a page must not block; the frames are paced by RunFrames instead.
  void SleepMillis(int32_t) override {}

  void Notify(const String& title, const String& text, int) override {
    orbivane_alert(ToUtf8(title).c_str(), ToUtf8(text).c_str());
  }

  // The browser calls OnAnimationFrame before each repaint; emscripten's main loop stops the caller
  // here (its stack stays as it is) and returns to the browser.
  void RunFrames(const FrameStep& step, int32_t minms) override {
    step_ = step;
    minms_ = minms;
    emscripten_set_main_loop_arg(OnAnimationFrame, this, 0, 1);
  }

 private:
  static void Apply(const Event& e, InputState& in) {
    switch (e.kind) {
      case Event::Key: in.keys[static_cast<std::size_t>(e.a)] = e.b ? 1 : 0; break;
      case Event::Char: in.Type(static_cast<char16_t>(e.a)); break;
      case Event::Move: in.mousex = e.a, in.mousey = e.b; break;
      case Event::Button: in.buttons[static_cast<std::size_t>(e.a)] = e.b ? 1 : 0; break;
      case Event::Wheel:
        in.mousez = static_cast<int32_t>(static_cast<uint32_t>(in.mousez) + static_cast<uint32_t>(e.a));
        break;
      case Event::Focus: in.FocusChanged(); break;
    }
  }

  // One frame when minms have passed since the last one began (a 60 Hz display: every other
  // animation frame); when the step is done, the loop stops and the tab keeps the last frame.
  static void OnAnimationFrame(void* self) {
    auto& web = *static_cast<Web*>(self);
    const double start = emscripten_get_now();
    if (start - web.framestart_ < web.minms_) return;
    web.framestart_ = start;
    if (!web.step_()) {
      emscripten_cancel_main_loop();
      return;
    }
    Flip(0);  // the browser shows it once this returns
    web.stats.busy_ms += emscripten_get_now() - start;
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    auto& web = *static_cast<Web*>(self);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const int vk = VirtualKeyFromDom(e->key, e->code, static_cast<int>(e->location));
    if (vk >= 1 && vk <= 255) web.events_.push_back({Event::Key, vk, down ? 1 : 0});
    if (!down) return EM_FALSE;
    const std::u16string typed = TypedFromDom(e->key, e->ctrlKey, e->altKey, e->metaKey);
    for (char16_t c : typed) web.events_.push_back({Event::Char, c});
    return !typed.empty() || GameKey(vk, e->ctrlKey && !e->altKey) ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& web = *static_cast<Web*>(self);
    int p[2];
    orbivane_canvas_point(e->clientX, e->clientY, p);
    web.events_.push_back({Event::Move, p[0], p[1]});
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (int b = ButtonFromDom(e->button)) web.events_.push_back({Event::Button, b, type == EMSCRIPTEN_EVENT_MOUSEDOWN});
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;  // no text selection, no autoscroll
  }

  // One notch per wheel event, + away from the user (the page's deltaY is + towards the user).
  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
    if (e->deltaY == 0) return EM_TRUE;
    static_cast<Web*>(self)->events_.push_back({Event::Wheel, e->deltaY < 0 ? 1 : -1});
    return EM_TRUE;
  }

  static EM_BOOL OnFocus(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<Web*>(self)->events_.push_back({Event::Focus});
    return EM_FALSE;
  }

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  GlRenderer renderer_;
  int width_ = 0, height_ = 0;
  std::vector<Event> events_;
  FrameStep step_;
  int32_t minms_ = 0;
  double framestart_ = -1e9;  // the first animation frame runs a frame
};

}  // namespace

std::unique_ptr<WebBackend> MakeWebBackend() { return std::make_unique<Web>(); }

}  // namespace orbivane
