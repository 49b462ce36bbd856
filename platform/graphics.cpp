// The shared half of the window layer: the drawing state and list, the Flip schedule, the polled
// queries and the system backend used when no other is installed.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/backend.h"
#include "runtime/arith.h"

namespace orbivane {

// ---- the system backend: real clock, no window ---------------------------------------------------

namespace {

class SystemBackend : public Backend {
 public:
  std::vector<GraphicsMode> DesktopModes() override { return {}; }
  bool OpenWindow(int, int, const String&) override { return false; }
  void SetTitle(const String&) override {}
  void Present(const DrawList&, int) override {}
  void PumpEvents(InputQueue&) override {}
  int32_t ClockMillis() override {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
  }
  void SleepMillis(int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void Notify(const String& title, const String& text, int) override {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(title).c_str(), ToUtf8(text).c_str());
  }
};

// Everything this layer keeps between calls, in one place.
struct GraphicsModule {
  std::unique_ptr<Backend> backend = std::make_unique<SystemBackend>();
  String title;
  int width = 0, height = 0, hertz = 60;  // the window, in window pixels
  int setscale = 0;   // SetGraphicsScale's; 0: the automatic choice
  int autoscale = 0;  // the automatic choice once made; 0: not yet
  uint32_t generation = 0;  // ScreenGeneration
  DrawState state;
  DrawList list;
  InputState input;       // the frame's sample
  InputQueue pending;     // the events waiting for the next sample
  uint32_t samples = 0;   // InputSampleCount
  // Flip(-1) schedule: ticks at start + floor(k * 1000 / hertz).
  bool scheduled = false;
  int32_t start = 0;
  int64_t tick = 0;
  int32_t framestart = 0;  // the clock at the frame's Cls
  std::optional<std::string> handed;  // the file the player handed over, not taken yet
};

// NOTE: never destroyed. A backend torn down by a destructor at exit may talk to a window system
// that is already gone (and hang there); programs put theirs away with SetBackend(nullptr).
GraphicsModule& gm() {
  static GraphicsModule& m = *new GraphicsModule;
  return m;
}

// Float to int for colours: NaN gives 0, everything else is clamped first.
int ClampChannel(int v) { return std::clamp(v, 0, 255); }

void Record(DrawCommand c, const Ref<Image>& image = nullptr) {
  c.state = gm().state;
  gm().list.Record(c, image);
}

Backend& B() { return *gm().backend; }

}  // namespace

// ---- the seam ----------------------------------------------------------------------------------

// ---- the drawing list ------------------------------------------------------------------------------

void DrawList::clear() {
  commands_.clear();
  images_.clear();
}

// NOTE: a frame draws from a handful of images, mostly one after another from the same one, so
// only the last few are looked at: an image drawn again after many others is kept twice, which
// costs one reference, never a search through every image of the frame.
void DrawList::Keep(const Ref<Image>& image) {
  constexpr std::size_t kLookBack = 8;
  const std::size_t n = images_.size();
  for (std::size_t k = n; k > 0 && n - k < kLookBack; --k)
    if (images_[k - 1] == image) return;
  images_.push_back(image);
}

Backend& SetBackend(std::unique_ptr<Backend> backend) {
  GraphicsModule& m = gm();
  m.backend = backend ? std::move(backend) : std::make_unique<SystemBackend>();
  m.title.clear();
  m.width = m.height = 0;
  m.hertz = 60;
  m.setscale = m.autoscale = 0;
  ++m.generation;
  m.state = DrawState{};
  m.list.clear();
  m.input = InputState{};
  m.pending.clear();
  m.handed.reset();
  ++m.samples;
  m.scheduled = false;
  return *m.backend;
}

Backend& CurrentBackend() { return B(); }
const DrawList& PendingDrawList() { return gm().list; }

// ---- the frame's input -----------------------------------------------------------------------------

namespace {
void SampleAt(int32_t now) {
  GraphicsModule& m = gm();
  B().PumpEvents(m.pending);
  m.pending.TakeFrame(m.input);
  m.input.time = now;
  ++m.samples;
}
}  // namespace

void SampleInput() { SampleAt(ClockMillis()); }
InputState& CurrentInput() { return gm().input; }
void InjectInput(const InputState& sample) {
  gm().input = sample;
  ++gm().samples;
}
uint32_t InputSampleCount() { return gm().samples; }
InputQueue& PendingInput() { return gm().pending; }

// ---- clock and process ---------------------------------------------------------------------------

int32_t ClockMillis() { return B().ClockMillis(); }
void SleepMillis(int32_t ms) {
  if (ms > 0) B().SleepMillis(ms);
}
void EndProgram() {
  SetBackend(nullptr);
  std::exit(0);
}

// ---- the frame loop --------------------------------------------------------------------------------

void Backend::RunFrames(const FrameStep& step, int32_t minms) {
  while (StepFrame(step, minms)) {
  }
}

bool StepFrame(const FrameStep& step, int32_t minms) {
  gm().framestart = ClockMillis();
  SampleAt(gm().framestart);
  if (!step()) return false;
  Flip(-1);
  // NOTE: until the clock says minms have passed: a sleep may end by another clock a little sooner
  // (SDL sleeps on CLOCK_MONOTONIC and reads CLOCK_MONOTONIC_RAW), and a replay checks that frames
  // are minms apart by this one. Three sleeps at most, for a backend whose sleep does not move it.
  for (int tries = 0; tries < 3; ++tries) {
    const int32_t d = SubWrap(ClockMillis(), gm().framestart);
    if (d >= minms) break;
    SleepMillis(minms - d);
  }
  return true;
}

void RunFrames(FrameStep step, int32_t minms) { B().RunFrames(step, minms); }

// ---- window and frame ------------------------------------------------------------------------------

void SetWindowTitle(const String& title) {
  gm().title = title;
  B().SetTitle(title);
}
const String& WindowTitle() { return gm().title; }
void SetWindowIcon(const Ref<Pixmap>& icon) {
  if (icon) B().SetIcon(icon);
}
std::vector<GraphicsMode> DesktopModes() { return B().DesktopModes(); }

bool OpenGraphics(int width, int height, int /*depth*/, int hertz, int /*flags*/) {
  const int scale = GraphicsScale();
  if (width <= 0 || height <= 0 || width > INT_MAX / scale || height > INT_MAX / scale) return false;
  if (!B().OpenWindow(width * scale, height * scale, gm().title)) return false;
  gm().width = width * scale;
  gm().height = height * scale;
  gm().hertz = hertz > 0 ? hertz : 60;
  gm().scheduled = false;
  ++gm().generation;
  return true;
}

int GraphicsWidth() { return gm().width / GraphicsScale(); }
int GraphicsHeight() { return gm().height / GraphicsScale(); }

// ---- the drawing scale -----------------------------------------------------------------------------

int ScaleForDpi(double dpi) {
  if (!(dpi > 0)) return 1;  // NaN too
  return static_cast<int>(std::clamp(std::round(dpi / 96.0), 1.0, double{kMaxGraphicsScale}));
}

int EnvironmentScale() {
  const char* value = std::getenv("ORBIVANE_SCALE");
  if (!value) return 0;
  std::string_view v(value);
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  if (v.size() != 1 || v[0] < '1' || v[0] > '0' + kMaxGraphicsScale) return 0;
  return v[0] - '0';
}

void SetGraphicsScale(int scale) {
  gm().setscale = scale > 0 ? std::min(scale, kMaxGraphicsScale) : 0;
  ++gm().generation;
}

uint32_t ScreenGeneration() { return gm().generation; }

void WindowChanged(int width, int height) {
  GraphicsModule& m = gm();
  m.width = std::max(width, 0);
  m.height = std::max(height, 0);
  m.autoscale = 0;
  ++m.generation;
}

int GraphicsScale() {
  GraphicsModule& m = gm();
  if (m.setscale) return m.setscale;
  if (!m.autoscale) {
    const int env = EnvironmentScale();
    m.autoscale = env ? env : std::clamp(B().DisplayScale(), 1, kMaxGraphicsScale);
  }
  return m.autoscale;
}

void Cls() {
  gm().list.clear();
  Record(DrawCommand{});
  gm().framestart = ClockMillis();
}

int32_t FrameMillis() { return gm().framestart; }

namespace {
// Waits for the next tick of the schedule; a caller that is late restarts it from now.
void WaitForTick() {
  GraphicsModule& m = gm();
  int32_t now = ClockMillis();
  if (!m.scheduled) {
    m.scheduled = true;
    m.start = now;
    m.tick = 0;
    return;
  }
  int64_t next = (m.tick + 1) * 1000 / m.hertz;  // ms after start
  int32_t due = AddWrap(m.start, static_cast<int32_t>(next));  // modulo 2^32, as the clock
  int32_t wait = SubWrap(due, now);
  if (wait < 0) {
    m.start = now;
    m.tick = 0;
    return;
  }
  SleepMillis(wait);
  if (++m.tick == m.hertz) {  // keep the numbers small: a new second starts at the 60th tick
    m.start = due;
    m.tick = 0;
  }
}
}  // namespace

void Flip(int sync) {
  if (sync == -1) WaitForTick();
  B().Present(gm().list, GraphicsScale());
  gm().list.clear();
}

void Notify(const String& text, int serious) { B().Notify(gm().title, text, serious); }

bool TouchScreen() { return B().TouchScreen(); }
bool HasClipboard() { return B().HasClipboard(); }
bool SetClipboardText(const String& text) { return B().SetClipboard(text); }
String ClipboardText() { return B().Clipboard(); }
bool ShareText(const String& text) { return B().Share(text); }

bool HasFilePicker() { return B().HasFilePicker(); }
bool OfferFile(const String& name, const std::string& bytes) { return B().OfferFile(name, bytes); }
bool AskForFile(const String& ending) { return B().AskForFile(ending); }
std::optional<std::string> TakeFile() { return std::exchange(gm().handed, std::nullopt); }

void HandOverFile(std::string bytes) {
  if (bytes.size() > kMaxFileBytes + 1) bytes.resize(kMaxFileBytes + 1);
  gm().handed = std::move(bytes);
}

// ---- drawing state -------------------------------------------------------------------------------

void SetColor(int r, int g, int b) {
  gm().state.r = static_cast<uint8_t>(ClampChannel(r));
  gm().state.g = static_cast<uint8_t>(ClampChannel(g));
  gm().state.b = static_cast<uint8_t>(ClampChannel(b));
}
void GetColor(int& r, int& g, int& b) {
  r = gm().state.r;
  g = gm().state.g;
  b = gm().state.b;
}
void SetAlpha(float a) { gm().state.alpha = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f); }
float GetAlpha() { return gm().state.alpha; }
void SetScale(float sx, float sy) {
  gm().state.scalex = sx;
  gm().state.scaley = sy;
}
void GetScale(float& sx, float& sy) {
  sx = gm().state.scalex;
  sy = gm().state.scaley;
}
void SetLineWidth(float w) { gm().state.linewidth = w; }
float GetLineWidth() { return gm().state.linewidth; }
void SetDrawBlend(DrawBlend blend) {
  gm().state.blend = blend == DrawBlend::Alpha ? DrawBlend::Alpha : DrawBlend::Masked;
}
DrawBlend GetDrawBlend() { return gm().state.blend; }

void SetClip(int x, int y, int w, int h) {
  DrawState& s = gm().state;
  s.clipped = true;
  s.clipx = x, s.clipy = y;
  s.clipw = std::max(w, 0), s.cliph = std::max(h, 0);
}
void ClearClip() { gm().state.clipped = false; }
bool GetClip(int& x, int& y, int& w, int& h) {
  const DrawState& s = gm().state;
  if (!s.clipped) return false;
  x = s.clipx, y = s.clipy, w = s.clipw, h = s.cliph;
  return true;
}

// ---- shapes and images -----------------------------------------------------------------------------

void DrawRect(float x, float y, float w, float h) {
  DrawCommand c;
  c.kind = DrawKind::Rect;
  c.x = x, c.y = y, c.w = w, c.h = h;
  Record(c);
}

void DrawOval(float x, float y, float w, float h) {
  DrawCommand c;
  c.kind = DrawKind::Oval;
  c.x = x, c.y = y, c.w = w, c.h = h;
  Record(c);
}

void DrawLine(float x1, float y1, float x2, float y2, int lastpixel) {
  DrawCommand c;
  c.kind = DrawKind::Line;
  c.x = x1, c.y = y1, c.w = x2, c.h = y2;
  c.lastpixel = lastpixel;
  Record(c);
}

// NOTE: a page of text is thousands of these a frame: the command is filled in where it lies.
void DrawImage(const Ref<Image>& image, float x, float y, int frame) {
  if (!image || frame < 0 || static_cast<std::size_t>(frame) >= image->frames.size()) return;
  GraphicsModule& m = gm();
  DrawCommand& c = m.list.Add(image);
  c.kind = DrawKind::Image;
  c.x = x, c.y = y;
  c.w = image->Width() * m.state.scalex;
  c.h = image->Height() * m.state.scaley;
  c.image = image.get();
  c.frame = frame;
  c.state = m.state;
}

// ---- polled input ----------------------------------------------------------------------------------

int KeyDown(int code) {
  return code >= 1 && code <= 255 ? gm().input.keys[code] != 0 : 0;
}

int GetChar() {
  gm().pending.CharactersRead();
  auto& q = gm().input.chars;
  if (q.empty()) return 0;
  int c = q.front();
  q.pop_front();
  return c;
}

int CloseRequested() {
  bool r = gm().input.closerequested;
  gm().input.closerequested = false;
  return r ? 1 : 0;
}

namespace {
// A window pixel as a logical one: divided by the scale, rounded down.
int Logical(int v) {
  const int s = GraphicsScale();
  return v >= 0 ? v / s : -((-(v + 1)) / s) - 1;
}
}  // namespace

int MouseX() {
  return Logical(gm().input.mousex);
}
int MouseY() {
  return Logical(gm().input.mousey);
}
int MouseZ() {
  return gm().input.mousez;
}
int MouseDown(int button) {
  return button >= 1 && button <= 3 ? gm().input.buttons[button] != 0 : 0;
}

}  // namespace orbivane
