// web_input: fingers on the canvas as the mouse the game knows. The page's other events go
// straight to the platform's queue (PendingInput, platform/input.h), which hands them to the frames
// so that each change is seen, as on the desktop. Plain C++, so it is tested without a browser.
//
//   TouchGestures touch(10);                    // moves within 10 canvas pixels are still taps
//   touch.Start(id, x, y, now, PendingInput()); // from the page's touch events
#pragma once

#include <cstdint>
#include <map>

#include "../../platform/input.h"

namespace orbivane {

// Fingers on the canvas as the mouse: a tap is a left click where the finger was lifted, at once;
// one finger dragging pans as the right button does; two fingers pinching zoom a wheel step for
// every 1.25 times their distance grows or shrinks, while their midpoint drags the view (the
// camera zooms about the pointer while it is dragged: about the point between the fingers). A drag
// and a pinch never click. When the last finger is lifted the pointer leaves the canvas (to kAway),
// so nothing stays lit as if hovered. Positions in canvas pixels, times in ms on the game's clock.
class TouchGestures {
 public:
  static constexpr double kZoomStep = 1.25;
  static constexpr int32_t kAway = -1000000;  // where the pointer goes when no finger is down

  // slop: how far (canvas pixels) a finger may move and still tap; a double tap's second tap lands
  // within 3 x slop of the first.
  explicit TouchGestures(double slop) : slop_(slop) {}
  void SetSlop(double slop) { slop_ = slop; }

  void Start(int id, double x, double y, int32_t now, InputQueue& out);
  void Move(int id, double x, double y, InputQueue& out);
  void End(int id, double x, double y, int32_t now, InputQueue& out);
  // The system took the touches (a call, a system gesture): whatever is held is let go.
  void Cancel(InputQueue& out);

  // No finger down.
  bool idle() const { return fingers_.empty(); }

 private:
  enum class Mode { Idle, Pending, Dragging, Pinching, Lifting };
  struct Point {
    double x = 0, y = 0;
  };

  void StartPinch(InputQueue& out);
  void PinchMoved(InputQueue& out);
  Point Midpoint() const;
  double Spread() const;

  double slop_;
  Mode mode_ = Mode::Idle;
  std::map<int, Point> fingers_;  // down now, by the page's touch id
  Point start_;                   // where the single finger went down
  double spread_ = 0;             // finger distance at the last zoom step
};

}  // namespace orbivane
