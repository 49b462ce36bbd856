// mouse: the per-frame mouse state. It follows the frame's input sample (platform/input.h, taken
// once before every frame): for the whole frame anyone may read where the cursor is, how far it
// moved, which buttons went down or up, whether a press was a double or triple click, and how far
// the wheel turned. Nothing needs to update it: the first read after a new sample does.
// Buttons: 1 left, 2 right, 3 middle (index 0 unused).
//
//   if (mouse().mousehit[1] && mouse().mousedoubleclick[1]) ...
//   if (mouseinrect(x, y, w, h)) ...
//
// The presses and releases are the sample's own (its transitions): a quick click reads as a hit in
// one frame and a release in the next, the release where the pointer was when the button came up.
// A button let go because the window lost the focus goes up without a release; the wheel does not
// move. Click times are the sample's time (the clock when it was taken).
// Threads: the mouse state is module state, updated from the window layer's input: the thread that
// runs the frames only.
#pragma once

#include <array>
#include <cstdint>

namespace orbivane {

struct MouseState {
  int32_t mousex = 0, mousey = 0;          // cursor at the last update
  int32_t mousedx = 0, mousedy = 0;        // movement since the update before
  std::array<int32_t, 4> mousedown{};      // held at the last update
  std::array<int32_t, 4> mousehit{};       // went down at the last update
  std::array<int32_t, 4> mouserelease{};   // went up at the last update
  std::array<int32_t, 4> mousedoubleclick{};
  std::array<int32_t, 4> mousetripleclick{};
  std::array<int32_t, 4> mousepressx{}, mousepressy{};
  std::array<int32_t, 4> mousepresstime{};
  std::array<int32_t, 4> mousefirstclicktime{};
  std::array<int32_t, 4> mousedoubleclicktime{};
  std::array<int32_t, 4> firstclickvalid{};   // a press has opened the double-click window
  std::array<int32_t, 4> doubleclickvalid{};  // a double click has opened the triple-click window
  int32_t mousez = 0;                      // wheel position at the last update
  int32_t mousewheel = 0;                  // previous mousez - new mousez (> 0: towards the user)
  int32_t doubleclickwindow = 320;         // ms, inclusive
  int32_t tripleclickwindow = 320;         // ms, inclusive
  uint32_t sample = 0;                     // the input sample this state follows (InputSampleCount)
};

// The one mouse state of the program, brought up to the frame's input sample.
MouseState& mouse();
// Back to the state at program start (for tests); the next read follows the sample again.
void ResetMouse();
// Brings the state up to the frame's input sample, as any read does; a second call for the same
// sample changes nothing. Kept for loops written before the platform sampled. Returns 0.
int32_t mouseupdate();
// 1 when the cursor lies in the half-open rectangle [x, x + w) x [y, y + h).
int32_t mouseinrect(int32_t x, int32_t y, int32_t w, int32_t h);

}  // namespace orbivane
