// The real window: SDL2 for the window, the events, the clock and the message box; the drawing
// goes to GlRenderer on an OpenGL 3.3 core context, presented without vertical sync.
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/gl/gl_renderer.h"
#include "runtime/arith.h"

namespace orbivane {

namespace {

// Mouse buttons as the polled queries number them: 1 left, 2 right, 3 middle.
int ButtonFromSdl(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// ---- a display that goes away ---------------------------------------------------------------------
// When the connection to the X server breaks, Xlib calls the fatal IO error handler, whose default
// ends the process with exit(): the destructors that runs would talk to the dead connection again,
// and Xlib can loop on it for ever. This handler ends the process at once, with quick_exit, after
// one line on standard error: nothing touches X again, and what the program registered with
// at_quick_exit (the game's records) still runs.
[[noreturn]] int DisplayLost(void*) {
  static const char kLine[] = ": lost the connection to the display\n";
  const char* name = program_invocation_short_name;
  // NOTE: write(2) only: the C library's streams may be in any state inside Xlib.
  if (write(STDERR_FILENO, name, std::strlen(name)) < 0 || write(STDERR_FILENO, kLine, sizeof kLine - 1) < 0) {
  }
  std::quick_exit(1);
}

// Installs DisplayLost in the Xlib that SDL loaded, if it loaded one (the X11 video driver); the
// library is looked up, not linked, so programs on other window systems don't need it.
void HandleDisplayLoss() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(DisplayLost);
  dlclose(xlib);
}

// ---- the desktop's scale --------------------------------------------------------------------------
// What the X server says of its density, asked through the Xlib that SDL loaded (looked up, not
// linked, as above) on a connection of our own that lives for the question: the Xft.dpi resource
// that desktops set for their scaling, else the screen's width in pixels and millimetres. 0 when
// there is no Xlib or no answer.
double XDisplayDpi() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return 0;
  using OpenDisplay = void* (*)(const char*);
  using CloseDisplay = int (*)(void*);
  using Resources = char* (*)(void*);
  using DefaultScreen = int (*)(void*);
  using ScreenSize = int (*)(void*, int);
  auto open = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
  auto close = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
  auto resources = reinterpret_cast<Resources>(dlsym(xlib, "XResourceManagerString"));
  auto screen = reinterpret_cast<DefaultScreen>(dlsym(xlib, "XDefaultScreen"));
  auto width = reinterpret_cast<ScreenSize>(dlsym(xlib, "XDisplayWidth"));
  auto width_mm = reinterpret_cast<ScreenSize>(dlsym(xlib, "XDisplayWidthMM"));
  double dpi = 0;
  if (void* d = open && close && resources && screen && width && width_mm ? open(nullptr) : nullptr) {
    if (const char* r = resources(d)) dpi = XftDpi(r);
    if (!(dpi > 0)) {
      const int s = screen(d), px = width(d, s), mm = width_mm(d, s);
      if (px > 0 && mm > 0) dpi = px * 25.4 / mm;
    }
    close(d);
  }
  dlclose(xlib);
  return dpi;
}

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { Shutdown(); }

  // NOTE: SDL sorts the modes largest first; display drivers report them smallest first, the
  // desktop's own (largest) mode last, and the game sizes its window from the last entry. So the list
  // goes out in the drivers' order.
  std::vector<GraphicsMode> DesktopModes() override {
    std::vector<GraphicsMode> modes;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = n - 1; i >= 0; --i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      modes.push_back({m.w, m.h, static_cast<int>(SDL_BITSPERPIXEL(m.format)), m.refresh_rate});
    }
    return modes;
  }

  bool OpenWindow(int width, int height, const String& title) override {
    if (window_) return false;  // one window per process
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // NOTE: created hidden and shown once ready, so the window never appears without its icon.
    window_ = SDL_CreateWindow(ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    HandleDisplayLoss();  // again: SDL may have put its own handler in place meanwhile
    ApplyIcon();
    context_ = SDL_GL_CreateContext(window_);
    std::string why;
    if (!context_ || !renderer_.Init(&why)) {
      CloseWindow();
      return false;
    }
    SDL_GL_SetSwapInterval(0);
    width_ = width;
    height_ = height;
    SDL_ShowWindow(window_);
    return true;
  }

  void SetTitle(const String& title) override {
    if (window_) SDL_SetWindowTitle(window_, ToUtf8(title).c_str());
  }

  void SetIcon(const Ref<Pixmap>& icon) override {
    icon_ = ConvertPixmap(icon, PixelFormat::RGBA8888);
    ApplyIcon();
  }

  void Present(const DrawList& frame, int scale) override {
    if (!window_) return;
    renderer_.Draw(frame, width_, height_, scale);
    SDL_GL_SwapWindow(window_);
  }

  // SDL's queue, in order. NOTE: a button event carries the pointer where it happened; a move to
  // that place goes first, so the press or release is seen there.
  void PumpEvents(InputQueue& queue) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e, queue);
  }

  // NOTE: SDL_GetDisplayDPI answers with an error on many X servers (Xvfb among them) and
  // overlooks the desktop's Xft.dpi, so X is asked first, as other X programs do.
  int DisplayScale() override {
    double dpi = XDisplayDpi();
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (!(dpi > 0) && SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) == 0) dpi = hdpi;
    return ScaleForDpi(dpi);
  }

  int32_t ClockMillis() override { return static_cast<int32_t>(static_cast<uint32_t>(SDL_GetTicks64())); }

  void SleepMillis(int32_t ms) override {
    if (ms > 0) SDL_Delay(static_cast<uint32_t>(ms));
  }

  void Notify(const String& title, const String& text, int serious) override {
    const uint32_t icon = serious ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(icon, ToUtf8(title).c_str(), ToUtf8(text).c_str(), window_);
  }

  // NOTE: on X the program owns what it copied for as long as it runs (there is no clipboard
  // manager on every desktop); the text is UTF-8 both ways.
  bool SetClipboard(const String& text) override {
    return window_ && SDL_SetClipboardText(ToUtf8(text).c_str()) == 0;
  }

  bool HasClipboard() override { return window_ != nullptr; }
  String Clipboard() override {
    if (!window_ || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    String out = text ? FromUtf8(text) : String();
    SDL_free(text);
    return out;
  }

 private:
  void Handle(const SDL_Event& e, InputQueue& q) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;  // the system's auto-repeat: the key bindings repeat by themselves
        const int vk = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
        q.Push({InputEvent::Key, vk, e.type == SDL_KEYDOWN});
        break;
      }
      case SDL_TEXTINPUT:
        for (char16_t c : FromUtf8(e.text.text)) q.Push({InputEvent::Char, c});
        break;
      case SDL_MOUSEMOTION:
        q.Push({InputEvent::Move, e.motion.x, e.motion.y});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        q.Push({InputEvent::Move, e.button.x, e.button.y});
        if (int b = ButtonFromSdl(e.button.button)) q.Push({InputEvent::Button, b, e.type == SDL_MOUSEBUTTONDOWN});
        break;
      case SDL_MOUSEWHEEL: {
        // SDL counts positive away from the user unless the system flips the wheel.
        const int32_t notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? SubWrap(0, e.wheel.y) : e.wheel.y;
        if (notches != 0) q.Push({InputEvent::Wheel, notches});
        break;
      }
      case SDL_QUIT:
        q.Push({InputEvent::Close});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) q.Push({InputEvent::Close});
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          q.Push({InputEvent::Focus});
        break;
      default:
        break;
    }
  }

  void Shutdown() {
    CloseWindow();
    if (!quit_) {
      quit_ = true;
      SDL_Quit();
    }
  }

  // Hands the kept icon to the window, when both exist. SDL copies the pixels.
  void ApplyIcon() {
    if (!window_ || !icon_ || icon_->Width() == 0 || icon_->Height() == 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon_->Row(0), icon_->Width(), icon_->Height(), 32,
                                                        icon_->Pitch(), SDL_PIXELFORMAT_RGBA32);
    if (!s) return;  // no icon is no reason to fail
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }

  void CloseWindow() {
    if (context_) {
      renderer_.Release();
      SDL_GL_DeleteContext(context_);
      context_ = nullptr;
    }
    if (window_) {
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlRenderer renderer_;
  Ref<Pixmap> icon_;  // RGBA
  int width_ = 0, height_ = 0;
  bool quit_ = false;
};

}  // namespace

double XftDpi(std::string_view resources) {
  auto trim = [](std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
    return v;
  };
  double found = 0;
  while (!resources.empty()) {
    const std::size_t end = std::min(resources.find('\n'), resources.size());
    const std::string_view line = resources.substr(0, end);
    resources.remove_prefix(std::min(end + 1, resources.size()));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = trim(line.substr(colon + 1));
    double dpi = 0;
    const auto [rest, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The last one counts, as in the resource database.
    found = ec == std::errc() && rest == value.data() + value.size() && std::isfinite(dpi) && dpi > 0 ? dpi : 0;
  }
  return found;
}

std::unique_ptr<Backend> MakeSdlBackend(std::string* error) {
  // NOTE: without a display SDL quietly falls back to its offscreen driver, which would run the
  // game with nobody to see it. Only an explicit SDL_VIDEODRIVER may choose a driver like that.
  const bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "no display to open a window on (DISPLAY is not set)";
    return nullptr;
  }
  // One window system named: try only that one, so a dead display gives one clear error.
  if (!chosen && !SDL_getenv("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (!chosen && !SDL_getenv("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("cannot open the display: ") + SDL_GetError();
    return nullptr;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!chosen && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    if (error) *error = "cannot open the display: no window system answers";
    return nullptr;
  }
  HandleDisplayLoss();
  return std::make_unique<SdlBackend>();
}

}  // namespace orbivane
