// web_input: the page's events as the polled input sees them. The game polls its input once a
// frame and sees only what is held then, while a page delivers its events in bursts between frames:
// a tap, a quick click or a phone keyboard's key goes down and up within one burst and would never
// be seen held. FrameBatcher hands the events over a frame at a time so that each change is seen;
// TouchGestures turns fingers into the mouse the game knows. Plain C++, so both are tested without a
// browser.
//
//   FrameBatcher events;
//   TouchGestures touch(10);                    // moves within 10 canvas pixels are still taps
//   touch.Start(id, x, y, now, events);         // from the page's touch events
//   ... before each frame: touch.Tick(now, events); events.NextFrame(CurrentInput());
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "../../platform/backend.h"

namespace orbivane {

// One event of the page, in the polled input's terms.
struct PageEvent {
  enum Kind { Key, Char, Move, Button, Wheel, Focus } kind;
  // Key: virtual-key code, 1 down / 0 up. Char: the UTF-16 unit. Move: canvas x, y.
  // Button: 1 left, 2 right, 3 middle; 1 down / 0 up. Wheel: notches, + away from the user.
  int a = 0, b = 0;
  bool operator==(const PageEvent&) const = default;
};

class FrameBatcher {
 public:
  void Push(const PageEvent& e) { queue_.push_back(e); }
  // Applies one frame's events to in, in order, and keeps the rest for the next frame. A frame's
  // share ends before an event that would hide one already taken: a key or button going up (or
  // down again) after it went down (or up) in this frame, a second wheel step (the view zooms a
  // step a frame), a move after a button went down (the press is seen where it happened), and an
  // editing key going down while typed characters still wait (the field takes one a frame, so the
  // key acts after them, in the order typed). Then sets the generic modifier keys.
  void NextFrame(InputState& in);
  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }

 private:
  std::deque<PageEvent> queue_;
};

// Fingers on the canvas as the mouse: a tap is a left click, one finger dragging pans as the right
// button does, two fingers pinching zoom a wheel step for every 1.25 times their distance grows or
// shrinks (and their midpoint pans), a double tap resets the zoom as the middle button does. A tap
// is held back for the double-tap window, so the first tap of a double tap, a drag and a pinch never
// click. Positions in canvas pixels, times in ms on the game's clock.
class TouchGestures {
 public:
  static constexpr int32_t kDoubleTapMillis = 300;  // a second tap within this is a double tap
  static constexpr double kZoomStep = 1.25;

  // slop: how far (canvas pixels) a finger may move and still tap; a double tap's second tap lands
  // within 3 x slop of the first.
  explicit TouchGestures(double slop) : slop_(slop) {}
  void SetSlop(double slop) { slop_ = slop; }

  void Start(int id, double x, double y, int32_t now, FrameBatcher& out);
  void Move(int id, double x, double y, FrameBatcher& out);
  void End(int id, double x, double y, int32_t now, FrameBatcher& out);
  // The system took the touches (a call, a system gesture): whatever is held is let go.
  void Cancel(FrameBatcher& out);
  // Clicks a tap whose double-tap window has passed.
  void Tick(int32_t now, FrameBatcher& out);

  // No finger down and no tap waiting.
  bool idle() const { return fingers_.empty() && !tapwaiting_; }

 private:
  enum class Mode { Idle, Pending, Dragging, Pinching, Lifting };
  struct Point {
    double x = 0, y = 0;
  };

  void StartPinch(FrameBatcher& out);
  void PinchMoved(FrameBatcher& out);
  Point Midpoint() const;
  double Spread() const;

  double slop_;
  Mode mode_ = Mode::Idle;
  std::map<int, Point> fingers_;  // down now, by the page's touch id
  Point start_;                   // where the single finger went down
  double spread_ = 0;             // finger distance at the last zoom step
  bool tapwaiting_ = false;
  Point tap_;
  int32_t tapdeadline_ = 0;
};

}  // namespace orbivane
