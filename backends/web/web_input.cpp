// Fingers on the canvas as the mouse.
#include "backends/web/web_input.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace orbivane {

namespace {

// A double as a canvas coordinate: saturated, never an undefined conversion.
int Pixel(double v) {
  // The negated test also catches NaN, which fails every comparison and so lands on the lower
  // bound.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(std::floor(v));
}

}  // namespace

// ---- TouchGestures -------------------------------------------------------------------------------
TouchGestures::Point TouchGestures::Midpoint() const {
  // Needs two fingers in the map; with one, b would be end().
  auto a = fingers_.begin(), b = std::next(a);
  return {(a->second.x + b->second.x) / 2, (a->second.y + b->second.y) / 2};
}

double TouchGestures::Spread() const {
  auto a = fingers_.begin(), b = std::next(a);
  return std::hypot(a->second.x - b->second.x, a->second.y - b->second.y);
}

void TouchGestures::Start(int id, double x, double y, int32_t now, InputQueue& out) {
  (void)now;
  if (fingers_.size() >= 2 || fingers_.count(id)) return;  // a third finger is ignored
  fingers_[id] = {x, y};
  switch (mode_) {
    case Mode::Idle:
      mode_ = Mode::Pending;
      start_ = {x, y};
      break;
    case Mode::Dragging:
      // Ends the one-finger pan before the pointer jumps to the midpoint; with the button still
      // held, that jump would drag the view.
      out.Push({InputEvent::Button, 2, 0});
      [[fallthrough]];
    case Mode::Pending:
      StartPinch(out);
      break;
    case Mode::Pinching:
    // After a pinch, a finger that joins the remaining one starts nothing new until both are up.
    case Mode::Lifting:
      break;
  }
}

// The two fingers' midpoint drags the view as the right button; their spread zooms.
void TouchGestures::StartPinch(InputQueue& out) {
  mode_ = Mode::Pinching;
  spread_ = Spread();
  const Point m = Midpoint();
  // The move comes before the press, so the drag begins at the midpoint.
  out.Push({InputEvent::Move, Pixel(m.x), Pixel(m.y)});
  out.Push({InputEvent::Button, 2, 1});
}

void TouchGestures::PinchMoved(InputQueue& out) {
  const Point m = Midpoint();
  out.Push({InputEvent::Move, Pixel(m.x), Pixel(m.y)});
  // The reference spread advances by whole steps and the remainder carries over. From 100 to 160:
  // 160 >= 125 gives one notch, 160 >= 156.25 a second, and 156.25 stays as the new reference.
  const double d = Spread();
  // NOTE: fingers that meet give a spread of 0: the steps stop at a few pixels, never loop forever.
  while (spread_ > 1 && d >= spread_ * kZoomStep) {
    out.Push({InputEvent::Wheel, 1});  // apart: zoom in, as a notch away from the user
    spread_ *= kZoomStep;
  }
  while (spread_ > 1 && d <= spread_ / kZoomStep) {
    out.Push({InputEvent::Wheel, -1});
    spread_ /= kZoomStep;
  }
}

void TouchGestures::Move(int id, double x, double y, InputQueue& out) {
  auto f = fingers_.find(id);
  if (f == fingers_.end()) return;
  f->second = {x, y};
  switch (mode_) {
    case Mode::Pending:
      if (std::hypot(x - start_.x, y - start_.y) <= slop_) break;
      mode_ = Mode::Dragging;
      // Pressing at the starting point keeps the distance spent inside the slop: a finger going
      // from 100 to 112 with slop 10 pans the full 12 pixels.
      out.Push({InputEvent::Move, Pixel(start_.x), Pixel(start_.y)});
      out.Push({InputEvent::Button, 2, 1});
      out.Push({InputEvent::Move, Pixel(x), Pixel(y)});
      break;
    case Mode::Dragging:
      out.Push({InputEvent::Move, Pixel(x), Pixel(y)});
      break;
    case Mode::Pinching:
      if (fingers_.size() == 2) PinchMoved(out);
      break;
    case Mode::Idle:
    case Mode::Lifting:
      break;
  }
}

void TouchGestures::End(int id, double x, double y, int32_t now, InputQueue& out) {
  (void)now;
  // A finger that Start ignored is not in the map, so lifting it changes nothing.
  if (!fingers_.erase(id)) return;
  switch (mode_) {
    case Mode::Pending:
      // Still within the slop, so it is a tap: the pointer moves first so that the click lands
      // under the finger.
      out.Push({InputEvent::Move, Pixel(x), Pixel(y)});
      out.Push({InputEvent::Button, 1, 1});
      out.Push({InputEvent::Button, 1, 0});
      mode_ = Mode::Idle;
      break;
    case Mode::Dragging:
      out.Push({InputEvent::Move, Pixel(x), Pixel(y)});
      out.Push({InputEvent::Button, 2, 0});
      mode_ = Mode::Idle;
      break;
    case Mode::Pinching:
      out.Push({InputEvent::Button, 2, 0});
      // The first finger lifted ends the pinch. The one left neither pans nor clicks, because Move
      // and End send no button events while Lifting.
      mode_ = fingers_.empty() ? Mode::Idle : Mode::Lifting;
      break;
    case Mode::Lifting:
      if (fingers_.empty()) mode_ = Mode::Idle;
      break;
    case Mode::Idle:
      break;
  }
  // Pushed last, so the click or release above still happens at the finger's position.
  if (fingers_.empty()) out.Push({InputEvent::Move, kAway, kAway});
}

void TouchGestures::Cancel(InputQueue& out) {
  // Only these two modes hold the right button. A pending tap is dropped without a click.
  if (mode_ == Mode::Dragging || mode_ == Mode::Pinching) out.Push({InputEvent::Button, 2, 0});
  if (!fingers_.empty()) out.Push({InputEvent::Move, kAway, kAway});
  fingers_.clear();
  mode_ = Mode::Idle;
}

}  // namespace orbivane
