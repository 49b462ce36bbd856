// The browser backend: the page's events are queued by emscripten's HTML5 callbacks (which run
// between frames) in the platform's queue (PendingInput), and taken by the next frame's sample, as
// the desktop backend does with SDL's queue. Drawing goes to GlRenderer on a WebGL2 context of the canvas; the frames run from
// the page's animation frames.
#include "backends/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "backends/gl/gl_renderer.h"
#include "backends/web/web_input.h"
#include "backends/web/web_keys.h"
#include "platform/keycodes.h"
#include "runtime/arith.h"

namespace orbivane {

namespace {

constexpr const char* kCanvas = "#canvas";
// How far a finger may move (CSS pixels) and still tap.
constexpr double kTapSlop = 10;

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

// A phone or tablet: the primary pointer is a finger.
EM_JS(int, orbivane_touch_screen, (), { return matchMedia('(pointer: coarse)').matches ? 1 : 0; });
// The page's visible area in CSS pixels, and in device pixels.
EM_JS(int, orbivane_viewport_width, (), { return Math.max(1, innerWidth | 0); });
EM_JS(int, orbivane_viewport_height, (), { return Math.max(1, innerHeight | 0); });
EM_JS(double, orbivane_pixel_ratio, (), { return devicePixelRatio > 0 ? devicePixelRatio : 1; });
// The canvas shown over the whole visible area.
EM_JS(void, orbivane_fill_viewport, (), {
  var s = Module['canvas'].style;
  s.width = innerWidth + 'px';
  s.height = innerHeight + 'px';
  s.maxWidth = s.maxHeight = 'none';
});

// The page's text input (visually hidden) takes the focus, so a phone opens its keyboard; or gives
// it back to the canvas, which closes that keyboard. Only a handler of the user's own touch may
// open the keyboard.
EM_JS(void, orbivane_text_input, (int on), {
  var input = document.getElementById('keys');
  if (!input) return;
  if (on) {
    if (document.activeElement !== input) {
      input.value = "";
      input.focus();
    }
  } else if (document.activeElement === input) {
    input.blur();
    input.value = "";
  }
});

// The text input's edits as the field's keys: every 'input' event is compared with the value
// before it; what it removed from the end is that many Backspaces, what it added is typed. A
// phone keyboard's words, suggestions and corrections all arrive this way.
EM_JS(void, orbivane_listen_text_input, (), {
  var input = document.getElementById('keys');
  if (!input) return;
  var last = "";
  input.addEventListener('input', function() {
    var now = input.value, same = 0;
    while (same < last.length && same < now.length && last.charCodeAt(same) === now.charCodeAt(same)) same++;
    for (var i = same; i < last.length; i++) _orbivane_web_text(8, 0);
    for (var i = same; i < now.length; i++) _orbivane_web_text(0, now.charCodeAt(i));
    last = now;
  });
  input.addEventListener('blur', function() { input.value = last = ""; });
});

// The page's clipboard. A paste (the paste key, the browser's menu) hands the page its text in a
// paste event, kept here for the next paste the game makes; a paste into the page's text input is
// that input's own, and arrives as typing. What the game copies goes out through a copy event of
// the page's own while the key that asked for it still counts as the user's act, else through the
// browser's asynchronous clipboard.
EM_JS(void, orbivane_listen_clipboard, (), {
  Module['orbivaneClipboard'] = "";
  document.addEventListener('paste', function(e) {
    if (e.target && e.target.id === 'keys') return;
    Module['orbivaneClipboard'] = e.clipboardData ? e.clipboardData.getData('text/plain') : "";
    e.preventDefault();
  }, true);
});
EM_JS(void, orbivane_clipboard_write, (const char* utf8), {
  var text = UTF8ToString(utf8), copied = false;
  Module['orbivaneClipboard'] = text;
  var put = function(e) {
    e.clipboardData.setData('text/plain', text);
    e.preventDefault();
    copied = true;
  };
  document.addEventListener('copy', put, true);
  try {
    document.execCommand('copy');
  } catch (err) {
  }
  document.removeEventListener('copy', put, true);
  if (!copied && navigator.clipboard && navigator.clipboard.writeText)
    navigator.clipboard.writeText(text).catch(function() {});
});
EM_JS(int, orbivane_clipboard_length, (), { return lengthBytesUTF8(Module['orbivaneClipboard'] || ""); });
EM_JS(void, orbivane_clipboard_read, (char* out, int size), {
  stringToUTF8(Module['orbivaneClipboard'] || "", out, size);
});

// The phone's share sheet with text, where the page has one (1), else nothing (0). A share the
// browser refuses (no user act counted, say) goes to the clipboard instead; one the player
// dismissed goes nowhere.
EM_JS(int, orbivane_share, (const char* utf8), {
  if (!navigator.share) return 0;
  var text = UTF8ToString(utf8);
  try {
    navigator.share({ text: text }).catch(function(e) {
      if (e && e.name !== 'AbortError' && navigator.clipboard) navigator.clipboard.writeText(text).catch(function() {});
    });
  } catch (e) {
    return 0;
  }
  return 1;
});

// Files through the player. A download of bytes named name; the file picker (a hidden input of the
// page's own) and files dropped on the page, each read (cut to limit bytes) into the buffer that
// orbivane_file_buffer gives and handed to the game with orbivane_file_handed.
EM_JS(void, orbivane_offer_file, (const char* name, const char* bytes, int size), {
  var a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([HEAPU8.slice(bytes, bytes + size)], { type: 'application/octet-stream' }));
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function() { URL.revokeObjectURL(a.href); }, 60000);
});
EM_JS(void, orbivane_listen_files, (int limit), {
  var hand = function(file) {
    file.slice(0, limit).arrayBuffer().then(function(data) {
      var bytes = new Uint8Array(data);
      var at = Module._orbivane_file_buffer(bytes.length);
      HEAPU8.set(bytes, at);
      Module._orbivane_file_handed();
    }).catch(function(e) { console.error('orbivane: the file cannot be read: ' + e); });
  };
  var input = document.createElement('input');
  input.type = 'file';
  input.style.display = 'none';
  input.addEventListener('change', function() {
    if (input.files && input.files[0]) hand(input.files[0]);
    input.value = "";
  });
  document.body.appendChild(input);
  Module['orbivaneFilePicker'] = input;
  addEventListener('dragover', function(e) { e.preventDefault(); });
  addEventListener('drop', function(e) {
    e.preventDefault();
    if (e.dataTransfer && e.dataTransfer.files[0]) hand(e.dataTransfer.files[0]);
  });
});
EM_JS(void, orbivane_ask_for_file, (const char* ending), {
  var input = Module['orbivaneFilePicker'];
  input.accept = UTF8ToString(ending);
  input.click();
});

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
    case kKeyBackspace: case kKeyTab: case kKeyEnter: case kKeyEscape: case kKeySpace: case kKeyPageUp:
    case kKeyPageDown: case kKeyEnd: case kKeyHome: case kKeyLeft: case kKeyUp: case kKeyRight:
    case kKeyDown: case kKeyDelete: case kKeyF1:  // F1: the game's how to play, not the browser's help
      return true;
    case 'A': case 'C': case 'X': case 'Y': case 'Z':
      return ctrl;  // the text field's selection, copy, cut and undo
    case 'O':
      return ctrl;  // the prompt's replay file, not the browser's own open dialog
    // NOTE: the paste key keeps its browser action: the page's paste event brings the text.
    default:
      return false;
  }
}

class Web;
Web* the_web = nullptr;  // for the page's text input, which calls in through a C function

class Web : public WebBackend {
 public:
  Web() {
    the_web = this;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
    emscripten_set_mousedown_callback(kCanvas, this, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_wheel_callback(kCanvas, this, true, OnWheel);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnFocus);
    emscripten_set_touchstart_callback(kCanvas, this, true, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, true, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, true, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, true, OnTouch);
    orbivane_listen_text_input();
    orbivane_listen_clipboard();
    orbivane_listen_files(static_cast<int>(kMaxFileBytes + 1));
    touchscreen_ = orbivane_touch_screen() != 0;
  }
  ~Web() override { the_web = nullptr; }

  bool TouchScreen() override { return touchscreen_; }
  // A phone's share sheet; elsewhere (or without one) the clipboard.
  bool Share(const String& text) override {
    if (touchscreen_ && orbivane_share(ToUtf8(text).c_str())) return true;
    return SetClipboard(text);
  }
  bool HasClipboard() override { return true; }
  bool HasFilePicker() override { return true; }
  bool OfferFile(const String& name, const std::string& bytes) override {
    orbivane_offer_file(ToUtf8(name).c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  bool AskForFile(const String& ending) override {
    orbivane_ask_for_file(ToUtf8(ending).c_str());
    return true;
  }
  // The buffer the page reads a handed-over file into, and the file once it is there.
  char* FileBuffer(int size) {
    incoming_.assign(static_cast<std::size_t>(std::max(size, 0)), '\0');
    return incoming_.data();
  }
  void FileHanded() { HandOverFile(std::move(incoming_)); }
  bool SetClipboard(const String& text) override {
    orbivane_clipboard_write(ToUtf8(text).c_str());
    return true;
  }
  String Clipboard() override {
    std::string utf8(static_cast<std::size_t>(orbivane_clipboard_length()) + 1, '\0');
    orbivane_clipboard_read(utf8.data(), static_cast<int>(utf8.size()));
    utf8.resize(utf8.size() - 1);
    return FromUtf8(utf8);
  }

  void WantText(bool on) override {
    if (wantstext_ == on) return;
    wantstext_ = on;
    if (!on) orbivane_text_input(0);
  }

  // What the page's text input typed: a Backspace (key 8), or one UTF-16 unit.
  void Typed(int key, int unit) {
    if (key) {
      PendingInput().Push({InputEvent::Key, key, 1});
      PendingInput().Push({InputEvent::Key, key, 0});
    } else {
      PendingInput().Push({InputEvent::Char, unit});
    }
  }

  // The one display mode is the screen's. On a phone or tablet the canvas fills the page instead, in
  // device pixels: the mode is that plus what the game takes off a desktop screen for a window.
  std::vector<GraphicsMode> DesktopModes() override {
    if (touchscreen_) {
      const auto [w, h] = PageDevicePixels();
      return {{w + 192 * DisplayScale(), h + 128 * DisplayScale(), 32, 60}};
    }
    return {{orbivane_screen_width(), orbivane_screen_height(), 32, 60}};
  }

  // On a phone or tablet, the whole-number scale that makes the font's 18-pixel cells at least
  // about 14 CSS pixels tall: 1 at a device pixel ratio of 1, 2 at 2, 3 at 3. Elsewhere 1.
  int DisplayScale() override {
    if (!touchscreen_) return 1;
    return std::clamp(TruncSat(std::ceil(14.0 * orbivane_pixel_ratio() / 18.0 - 1e-9)), 1,
                      kMaxGraphicsScale);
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
    attr.enableExtensionsByDefault = 0;  // the renderer needs none; enabling all costs start-up time
    context_ = emscripten_webgl_create_context(kCanvas, &attr);
    if (context_ <= 0 || emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
      context_ = 0;
      return false;
    }
    std::string why;
    if (!renderer_.Init(&why)) return false;
    orbivane_suppress_context_menu();
    if (touchscreen_) orbivane_fill_viewport();  // its device pixels follow at the first frame
    SetTitle(title);
    width_ = width;
    height_ = height;
    return true;
  }

  void SetTitle(const String& title) override { emscripten_set_window_title(ToUtf8(title).c_str()); }

  void Present(const DrawList& frame, int scale) override {
    if (!context_) return;
    renderer_.Draw(frame, width_, height_, scale);  // the browser shows it when the game next yields
    if (stats.frames++ == 0) stats.firstframems = emscripten_get_now();
  }

  // NOTE: the page's handlers have queued its events already (they run between frames).
  void PumpEvents(InputQueue&) override {}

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
  // The page's area in device pixels.
  static std::pair<int, int> PageDevicePixels() {
    const double r = orbivane_pixel_ratio();
    return {TruncSat(std::round(orbivane_viewport_width() * r)),
            TruncSat(std::round(orbivane_viewport_height() * r))};
  }

  // A phone's canvas covers the page, drawn in its device pixels so nothing is blurred; a page
  // resized or turned re-lays the screen (the layer's WindowChanged) before the next frame.
  void FollowThePage() {
    orbivane_fill_viewport();
    touch_.SetSlop(kTapSlop * orbivane_pixel_ratio());
    const auto [w, h] = PageDevicePixels();
    if (w == width_ && h == height_) return;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    width_ = w;
    height_ = h;
    if (context_) WindowChanged(w, h);
  }

  // One frame when minms have passed since the last one began (a 60 Hz display: every other
  // animation frame); when the step is done, the loop stops and the tab keeps the last frame.
  static void OnAnimationFrame(void* self) {
    auto& web = *static_cast<Web*>(self);
    const double start = emscripten_get_now();
    if (start - web.framestart_ < web.minms_) return;
    // NOTE: also minms after the last frame's time (FrameMillis, read at its Cls) in the whole
    // milliseconds the game reads, as on the desktop: a replay checks that frames are that far apart.
    if (web.shown_ && SubWrap(web.ClockMillis(), FrameMillis()) < web.minms_) return;
    web.framestart_ = start;
    web.shown_ = true;
    if (web.touchscreen_) web.FollowThePage();
    SampleInput();
    if (!web.step_()) {
      emscripten_cancel_main_loop();
      return;
    }
    Flip(0);  // the browser shows it once this returns
    web.stats.busyms += emscripten_get_now() - start;
  }

  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const int vk = VirtualKeyFromDom(e->key, e->code, static_cast<int>(e->location));
    if (vk >= 1 && vk <= 255) PendingInput().Push({InputEvent::Key, vk, down ? 1 : 0});
    if (!down) return EM_FALSE;
    const std::u16string typed = TypedFromDom(e->key, e->ctrlKey, e->altKey, e->metaKey);
    for (char16_t c : typed) PendingInput().Push({InputEvent::Char, c});
    return !typed.empty() || GameKey(vk, e->ctrlKey && !e->altKey) ? EM_TRUE : EM_FALSE;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    int p[2];
    orbivane_canvas_point(e->clientX, e->clientY, p);
    PendingInput().Push({InputEvent::Move, p[0], p[1]});
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    if (int b = ButtonFromDom(e->button)) PendingInput().Push({InputEvent::Button, b, type == EMSCRIPTEN_EVENT_MOUSEDOWN});
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;  // no text selection, no autoscroll
  }

  // One notch per wheel event, + away from the user (the page's deltaY is + towards the user).
  static EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (e->deltaY == 0) return EM_TRUE;
    PendingInput().Push({InputEvent::Wheel, e->deltaY < 0 ? 1 : -1});
    return EM_TRUE;
  }

  // The page's window losing or regaining the focus; the focus moving between the canvas and the
  // text input inside the page is no such change.
  static EM_BOOL OnFocus(int, const EmscriptenFocusEvent* e, void*) {
    if (e->nodeName[0] == 0) PendingInput().Push({InputEvent::Focus});
    return EM_FALSE;
  }

  // Fingers on the canvas, in canvas pixels. Taken from the page (no scrolling, no page zoom, no
  // mouse events made up from them); a finger lifted at the seed prompt opens the phone's keyboard.
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& web = *static_cast<Web*>(self);
    const int32_t now = web.ClockMillis();
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
      web.touch_.Cancel(PendingInput());
      return EM_TRUE;
    }
    for (int i = 0; i < e->numTouches && i < 32; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      int p[2];
      orbivane_canvas_point(static_cast<double>(t.clientX), static_cast<double>(t.clientY), p);
      const int id = static_cast<int>(t.identifier);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) web.touch_.Start(id, p[0], p[1], now, PendingInput());
      if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) web.touch_.Move(id, p[0], p[1], PendingInput());
      if (type == EMSCRIPTEN_EVENT_TOUCHEND) web.touch_.End(id, p[0], p[1], now, PendingInput());
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND && web.wantstext_) orbivane_text_input(1);
    return EM_TRUE;
  }

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  GlRenderer renderer_;
  int width_ = 0, height_ = 0;
  TouchGestures touch_{kTapSlop};
  bool touchscreen_ = false;
  bool wantstext_ = false;
  FrameStep step_;
  int32_t minms_ = 0;
  std::string incoming_;      // a file the page is handing over
  double framestart_ = -1e9;  // the first animation frame runs a frame
  bool shown_ = false;        // a frame has run
};

EM_JS(int, orbivane_page_parameter_length, (const char* name), {
  var v = new URLSearchParams(location.search).get(UTF8ToString(name));
  return v === null ? -1 : lengthBytesUTF8(v);
});
EM_JS(void, orbivane_page_parameter, (const char* name, char* out, int size), {
  stringToUTF8(new URLSearchParams(location.search).get(UTF8ToString(name)) || "", out, size);
});

}  // namespace

std::unique_ptr<WebBackend> MakeWebBackend() { return std::make_unique<Web>(); }

std::optional<std::string> PageParameter(const std::string& name) {
  const int n = orbivane_page_parameter_length(name.c_str());
  if (n < 0) return std::nullopt;
  std::string value(static_cast<std::size_t>(n) + 1, '\0');
  orbivane_page_parameter(name.c_str(), value.data(), n + 1);
  value.resize(static_cast<std::size_t>(n));
  return value;
}

}  // namespace orbivane

// The page hands over a file the player picked or dropped (orbivane_listen_files).
extern "C" EMSCRIPTEN_KEEPALIVE char* orbivane_file_buffer(int size) {
  return orbivane::the_web ? orbivane::the_web->FileBuffer(size) : nullptr;
}
extern "C" EMSCRIPTEN_KEEPALIVE void orbivane_file_handed() {
  if (orbivane::the_web) orbivane::the_web->FileHanded();
}

// The page's text input calls in here (orbivane_listen_text_input).
extern "C" EMSCRIPTEN_KEEPALIVE void orbivane_web_text(int key, int unit) {
  if (orbivane::the_web) orbivane::the_web->Typed(key, unit);
}
