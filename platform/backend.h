// backend: the seam under graphics.h. A Backend turns a frame's drawing list into pixels, reports
// its input as events (platform/input.h), keeps the clock and drives the frame loop. Each backend is a folder
// of its own under backends/: the SDL2/OpenGL window (backends/sdl/), the browser's canvas
// (backends/web/) and the headless backend for tests (backends/headless/). Without SetBackend a
// system backend runs: real clock and sleep, no window. The shared logic (drawing state, the 60 Hz
// schedule of Flip, the frame pacing, the frame's input sample with its focus rule and character
// queue: platform/input.h) lives above the seam, once, so the backends behave alike.
//
//   SetBackend(std::make_unique<HeadlessBackend>());   // installed until the next SetBackend
//   ...
//   SetBackend(nullptr);                               // put away before main returns
// Threads: the installed backend, the drawing list and the input state are the window layer's, on
// the thread that runs the frames (the main thread; SDL wants its window and events there): call
// everything here from that thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

#include "graphics.h"
#include "input.h"

namespace orbivane {

// ---- the drawing list ------------------------------------------------------------------------
enum class DrawKind { Clear, Rect, Oval, Line, Image };

// The drawing state in force when a command was recorded.
struct DrawState {
  uint8_t r = 255, g = 255, b = 255;
  DrawBlend blend = DrawBlend::Masked;
  float alpha = 1.0f;
  float linewidth = 1.0f;
  float scalex = 1.0f, scaley = 1.0f;
  int32_t clipx = 0, clipy = 0, clipw = 0, cliph = 0;  // the clip rectangle, while clipped
  bool clipped = false;
};

// One command: plain data, copied as bytes. An Image command names its image without owning it:
// the list it was recorded in keeps the image alive (see DrawList).
struct DrawCommand {
  DrawKind kind = DrawKind::Clear;
  // Rect/Oval/Image: x, y, w, h (Image: w, h = frame size x scale). Line: x1 = x, y1 = y, x2 = w, y2 = h.
  float x = 0, y = 0, w = 0, h = 0;
  int lastpixel = 0;              // Line only
  const Image* image = nullptr;   // Image only; alive while the list that recorded it is
  int frame = 0;                  // Image only
  DrawState state;
};

// A frame's commands in order, read as a vector of DrawCommand, and one reference to each image
// they name (not one per command: a page of text is thousands of commands of one font's image).
// A copy of the list keeps the images too. A command copied out of a list, or pushed into another
// one with push_back, names its image only as long as a list holding that image lives.
class DrawList {
 public:
  using value_type = DrawCommand;
  using const_iterator = std::vector<DrawCommand>::const_iterator;
  using iterator = const_iterator;

  // Appends a command; an Image command's image is kept by this list from now on.
  void Record(const DrawCommand& c, const Ref<Image>& image) { Add(image) = c; }
  // Appends a default command for the caller to fill in, the image kept as by Record.
  DrawCommand& Add(const Ref<Image>& image) {
    if (image && (images_.empty() || images_.back().get() != image.get())) Keep(image);
    return commands_.emplace_back();
  }
  void push_back(const DrawCommand& c) { commands_.push_back(c); }
  void clear();

  std::size_t size() const { return commands_.size(); }
  bool empty() const { return commands_.empty(); }
  const DrawCommand& operator[](std::size_t i) const { return commands_[i]; }
  const DrawCommand& at(std::size_t i) const { return commands_.at(i); }
  const DrawCommand& front() const { return commands_.front(); }
  const DrawCommand& back() const { return commands_.back(); }
  const_iterator begin() const { return commands_.begin(); }
  const_iterator end() const { return commands_.end(); }

 private:
  void Keep(const Ref<Image>& image);

  std::vector<DrawCommand> commands_;
  std::vector<Ref<Image>> images_;  // each image a command names, once
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual std::vector<GraphicsMode> DesktopModes() = 0;
  // Opens the window (client area width x height window pixels, titled); false when it cannot.
  virtual bool OpenWindow(int width, int height, const String& title) = 0;
  virtual void SetTitle(const String& title) = 0;
  // Keeps the icon for the window, open now or later. Does nothing unless a backend has icons.
  virtual void SetIcon(const Ref<Pixmap>& icon) { (void)icon; }
  // Shows one frame's drawing list, drawn in logical pixels, each as scale x scale window pixels
  // (nearest neighbour) from the window's top left corner.
  virtual void Present(const DrawList& frame, int scale) = 0;
  // The drawing scale the desktop asks for (round(its dpi / 96), 1..kMaxGraphicsScale); 1 when it
  // asks for none or the backend cannot tell. Asked before the window opens.
  virtual int DisplayScale() { return 1; }
  // Delivers the window system's pending events to the queue, in the order they happened; called
  // once a sample (SampleInput), never halfway through a frame. Never drops an event to keep up.
  virtual void PumpEvents(InputQueue& queue) = 0;
  virtual int32_t ClockMillis() = 0;
  virtual void SleepMillis(int32_t ms) = 0;
  virtual void Notify(const String& title, const String& text, int serious) = 0;
  // A finger is the primary pointer (TouchScreen, graphics.h).
  virtual bool TouchScreen() { return false; }
  // The system clipboard (graphics.h): false and empty where there is none.
  virtual bool SetClipboard(const String& text) {
    (void)text;
    return false;
  }
  virtual String Clipboard() { return {}; }
  // A share sheet, where there is one; by default the clipboard.
  virtual bool Share(const String& text) { return SetClipboard(text); }
  // Whether there is a system clipboard (HasClipboard, graphics.h).
  virtual bool HasClipboard() { return false; }
  // Files through the player (graphics.h): whether there is a file picker, a download of bytes
  // named name, the picker opened on files ending so. A file the player hands over goes to
  // HandOverFile.
  virtual bool HasFilePicker() { return false; }
  virtual bool OfferFile(const String& name, const std::string& bytes) {
    (void)name, (void)bytes;
    return false;
  }
  virtual bool AskForFile(const String& ending) {
    (void)ending;
    return false;
  }
  // Runs frames until the step answers false. By default a loop of StepFrame (graphics.h); a
  // backend whose host owns the loop (the browser) schedules the frames there instead.
  virtual void RunFrames(const FrameStep& step, int32_t minms);
};

// Installs a backend (resetting the drawing state, the input sample and the events waiting, the window size, the drawing
// scale and the Flip schedule); nullptr reinstalls the system backend. The one installed before is destroyed here: a
// program puts its backend away with SetBackend(nullptr) before it ends, since the layer's own
// state is never torn down at exit. Returns the installed backend.
Backend& SetBackend(std::unique_ptr<Backend> backend);
Backend& CurrentBackend();

// For a backend whose window changes under the program (a browser page resized or turned): the
// window's size now, in window pixels, and a new look at the desktop's scale (DisplayScale; a scale
// set with SetGraphicsScale stays). The logical screen follows at once; ScreenGeneration moves on.
void WindowChanged(int width, int height);

// For a backend: the player handed over a file (picked it, dropped it); TakeFile (graphics.h) gives
// it to the program, cut to kMaxFileBytes + 1 bytes. It replaces one not taken yet.
void HandOverFile(std::string bytes);

// The frame's drawing list so far (since the last Cls or Flip).
const DrawList& PendingDrawList();

}  // namespace orbivane
