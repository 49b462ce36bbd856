// headless: a backend without a window, for tests. It has a virtual clock that SleepMillis (and so
// Flip and the frame loop's pacing) advances, scripted input, and keeps what each frame drew, with
// the drawing state in force at each call. A test runs an application's frame step either one
// frame at a time (StepFrame) or until it is done (RunFrames), all on the virtual clock.
//
//   auto& h = InstallHeadless();               // fresh backend, clock at 0
//   OpenGraphics(800, 600);
//   h.onframe = [&](HeadlessBackend& b) {     // runs after every Flip
//     if (b.frames == 3) b.RequestClose();
//   };
//   RunFrames([] { Cls(); DrawRect(0, 0, 10, 10); return !CloseRequested(); });
//   EXPECT_EQ(h.frames, 3);
//   EXPECT_EQ(h.lastframe[1].kind, DrawKind::Rect);
//
// Its system clipboard is the string `clipboard`; with hasclipboard false it has none, and the text
// field keeps a clipboard of its own.
//
// Scripted input goes where a window's events go (PendingInput, platform/input.h): a frame sees it
// once the platform samples, before the next frame step (or at SampleInput).
//
// The window is in window pixels (windoww, SetMouse) and the drawing lists in logical ones: at a
// drawing scale of 2 (displayscale, ORBIVANE_SCALE or SetGraphicsScale) OpenGraphics(800, 600) opens
// a 1600 x 1200 window, the frames are drawn on 800 x 600 and shown at lastscale 2, and a mouse set
// to (101, 51) is at (50, 25) for MouseX and MouseY.
// Threads: as platform/graphics.h: the backend runs on the thread that runs the frames; tests
// install one at a time.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "../../platform/backend.h"

namespace orbivane {

class HeadlessBackend : public Backend {
 public:
  // ---- what tests set ----
  int32_t clock = 0;                                  // virtual milliseconds
  std::vector<GraphicsMode> modes{{1920, 1080, 32, 60}};
  bool canopen = true;                                // false: OpenGraphics fails
  bool keepframes = false;                            // keep every frame in `framesdrawn`
  int displayscale = 1;                               // what the desktop asks for (DisplayScale)
  bool touchscreen = false;                            // TouchScreen: a phone's page
  String clipboard;                                   // the system clipboard (SetClipboardText)
  bool hasclipboard = true;                           // false: there is none, nothing is kept
  std::vector<String> shared;                         // every ShareText, in order
  bool filepicker = false;                            // files come and go through the player (a page)
  std::vector<std::pair<String, std::string>> offered;  // every OfferFile: (name, bytes), in order
  std::vector<String> asked;                          // every AskForFile's ending, in order
  // Runs after every presented frame (frames already counts it); the place for per-frame scripts.
  std::function<void(HeadlessBackend&)> onframe;
  // Runs at every PumpEvents (once a sample, before the frame's share of the events is taken).
  std::function<void(HeadlessBackend&)> onpump;

  // ---- what tests read ----
  int frames = 0;                     // frames presented so far
  DrawList lastframe;                 // the most recent frame's drawing list
  int lastscale = 0;                  // the drawing scale it was shown at (0 before a frame)
  std::vector<DrawList> framesdrawn;  // every frame, when keepframes is set
  int windoww = 0, windowh = 0;       // the opened window in window pixels (0 before OpenGraphics)
  String title;
  Ref<Pixmap> icon;                   // the last SetWindowIcon
  std::vector<std::pair<String, String>> notes;  // Notify calls: (title, text)
  int64_t slept = 0;                  // total milliseconds slept

  // ---- scripted input helpers ----
  // Each reports an event, as a window would: the next sample (the next frame) takes it, in order.
  void SetKey(int code, bool down);
  void Type(const String& text);
  void SetMouse(int x, int y);  // window pixels
  void SetButton(int button, bool down);
  void Wheel(int notches);  // + away from the user
  void ChangeFocus();       // focus lost or regained
  void RequestClose();
  void HandOver(std::string bytes);  // the player picked or dropped a file (TakeFile gives it)

  // ---- Backend ----
  std::vector<GraphicsMode> DesktopModes() override { return modes; }
  bool OpenWindow(int width, int height, const String& t) override;
  void SetTitle(const String& t) override { title = t; }
  void SetIcon(const Ref<Pixmap>& i) override { icon = i; }
  void Present(const DrawList& frame, int scale) override;
  int DisplayScale() override { return displayscale; }
  void PumpEvents(InputQueue& queue) override;
  bool TouchScreen() override { return touchscreen; }
  bool HasClipboard() override { return hasclipboard; }
  bool SetClipboard(const String& text) override;
  String Clipboard() override { return clipboard; }
  bool Share(const String& text) override;
  bool HasFilePicker() override { return filepicker; }
  bool OfferFile(const String& name, const std::string& bytes) override;
  bool AskForFile(const String& ending) override;
  int32_t ClockMillis() override { return clock; }
  void SleepMillis(int32_t ms) override;
  void Notify(const String& t, const String& text, int serious) override;
};

// Installs a fresh headless backend and returns it.
HeadlessBackend& InstallHeadless();

}  // namespace orbivane
