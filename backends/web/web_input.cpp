// The page's events handed to the polled input a frame at a time, and fingers as the mouse.
#include "backends/web/web_input.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace orbivane {

namespace {

// Keys that edit or move in the text field: they act after the characters typed before them.
bool EditingKey(int vk) { return vk == 8 || vk == 46 || (vk >= 35 && vk <= 40); }

// Indexes keys and buttons with e.a unchecked: NextFrame lets through only keys 1 to 255 and
// buttons 1 to 3.
void Apply(const PageEvent& e, InputState& in) {
  switch (e.kind) {
    case PageEvent::Key: in.keys[static_cast<std::size_t>(e.a)] = e.b ? 1 : 0; break;
    case PageEvent::Char: in.Type(static_cast<char16_t>(e.a)); break;
    case PageEvent::Move: in.mousex = e.a, in.mousey = e.b; break;
    case PageEvent::Button: in.buttons[static_cast<std::size_t>(e.a)] = e.b ? 1 : 0; break;
    case PageEvent::Wheel:
      // Added as unsigned, so a full counter wraps instead of overflowing a signed int.
      in.mousez = static_cast<int32_t>(static_cast<uint32_t>(in.mousez) + static_cast<uint32_t>(e.a));
      break;
    case PageEvent::Focus: in.FocusChanged(); break;
  }
}

// A double as a canvas coordinate: saturated, never an undefined conversion.
int Pixel(double v) {
  // The comparisons are negated so that NaN, which fails every comparison, ends here and never
  // reaches the cast.
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(std::floor(v));
}

}  // namespace

// ---- FrameBatcher --------------------------------------------------------------------------------
void FrameBatcher::NextFrame(InputState& in) {
  // What this frame has changed: +1 went down, -1 went up, 0 untouched.
  std::array<int8_t, 256> keys{};
  std::array<int8_t, 4> buttons{};
  bool wheeled = false, pressed = false;
  while (!queue_.empty()) {
    const PageEvent& e = queue_.front();
    const int change = e.b ? 1 : -1;
    if (e.kind == PageEvent::Key && e.a >= 1 && e.a <= 255) {
      int8_t& k = keys[static_cast<std::size_t>(e.a)];
      // A key changes state at most once a frame, so a poll can't miss a quick tap. Down and up
      // queued together: this frame applies the down, then the up breaks out of the loop and stays
      // at the front for the next frame. Everything behind it waits too, which keeps the order. A
      // repeated down passes.
      if (k == -change) break;
      if (e.b && EditingKey(e.a) && !in.chars.empty()) break;
      k = static_cast<int8_t>(change);
    } else if (e.kind == PageEvent::Button && e.a >= 1 && e.a <= 3) {
      int8_t& b = buttons[static_cast<std::size_t>(e.a)];
      if (b == -change) break;
      b = static_cast<int8_t>(change);
      pressed = pressed || e.b;
    } else if (e.kind == PageEvent::Wheel) {
      // One notch a frame; three queued notches take three frames.
      if (wheeled) break;
      wheeled = true;
    } else if (e.kind == PageEvent::Move) {
      // After a press the pointer stays put for the rest of the frame, so the step sees the button
      // go down where it was pressed.
      if (pressed) break;
    } else if (e.kind != PageEvent::Char && e.kind != PageEvent::Focus) {
      queue_.pop_front();  // out of range: dropped
      continue;
    }
    Apply(e, in);
    queue_.pop_front();
  }
  in.MergeModifiers();
}

// ---- TouchGestures -------------------------------------------------------------------------------
TouchGestures::Point TouchGestures::Midpoint() const {
  // Needs two fingers down, or b is the end iterator; the same holds for Spread. StartPinch runs
  // just after the second finger is stored, and PinchMoved is called only with two.
  auto a = fingers_.begin(), b = std::next(a);
  return {(a->second.x + b->second.x) / 2, (a->second.y + b->second.y) / 2};
}

double TouchGestures::Spread() const {
  auto a = fingers_.begin(), b = std::next(a);
  return std::hypot(a->second.x - b->second.x, a->second.y - b->second.y);
}

void TouchGestures::Start(int id, double x, double y, int32_t now, FrameBatcher& out) {
  (void)now;
  if (fingers_.size() >= 2 || fingers_.count(id)) return;  // a third finger is ignored
  fingers_[id] = {x, y};
  switch (mode_) {
    case Mode::Idle:
      mode_ = Mode::Pending;
      start_ = {x, y};
      break;
    case Mode::Dragging:
      // The drag ends before the pinch begins, so the pointer's jump from the finger to the
      // midpoint happens with the button up and doesn't drag the view.
      out.Push({PageEvent::Button, 2, 0});
      [[fallthrough]];
    case Mode::Pending:
      StartPinch(out);
      break;
    case Mode::Pinching:
    case Mode::Lifting:
      break;
  }
}

// The two fingers' midpoint drags the view as the right button; their spread zooms.
void TouchGestures::StartPinch(FrameBatcher& out) {
  mode_ = Mode::Pinching;
  spread_ = Spread();
  const Point m = Midpoint();
  out.Push({PageEvent::Move, Pixel(m.x), Pixel(m.y)});
  out.Push({PageEvent::Button, 2, 1});
}

void TouchGestures::PinchMoved(FrameBatcher& out) {
  const Point m = Midpoint();
  out.Push({PageEvent::Move, Pixel(m.x), Pixel(m.y)});
  const double d = Spread();
  // NOTE: fingers that meet give a spread of 0: the steps stop at a few pixels, never loop forever.
  while (spread_ > 1 && d >= spread_ * kZoomStep) {
    // The baseline moves by whole steps, so the remainder counts towards the next notch. Were the
    // step 1.25, a spread going from 100 to 160 would give two notches and leave the baseline at
    // 156.25.
    out.Push({PageEvent::Wheel, 1});  // apart: zoom in, as a notch away from the user
    spread_ *= kZoomStep;
  }
  while (spread_ > 1 && d <= spread_ / kZoomStep) {
    out.Push({PageEvent::Wheel, -1});
    spread_ /= kZoomStep;
  }
}

void TouchGestures::Move(int id, double x, double y, FrameBatcher& out) {
  auto f = fingers_.find(id);
  if (f == fingers_.end()) return;
  f->second = {x, y};
  switch (mode_) {
    case Mode::Pending:
      if (std::hypot(x - start_.x, y - start_.y) <= slop_) break;
      mode_ = Mode::Dragging;
      // The press goes where the finger first landed, so the distance covered within the slop
      // still counts in the drag.
      out.Push({PageEvent::Move, Pixel(start_.x), Pixel(start_.y)});
      out.Push({PageEvent::Button, 2, 1});
      out.Push({PageEvent::Move, Pixel(x), Pixel(y)});
      break;
    case Mode::Dragging:
      out.Push({PageEvent::Move, Pixel(x), Pixel(y)});
      break;
    case Mode::Pinching:
      if (fingers_.size() == 2) PinchMoved(out);
      break;
    case Mode::Idle:
    case Mode::Lifting:
      break;
  }
}

void TouchGestures::End(int id, double x, double y, int32_t now, FrameBatcher& out) {
  // Fingers not being tracked, such as an ignored third one or those forgotten by Cancel, end
  // here.
  if (!fingers_.erase(id)) return;
  switch (mode_) {
    case Mode::Pending: {
      // The signed difference of the times stays right when the 32-bit clock wraps. With a slop of
      // 10, the second tap must land within 30 pixels of the first and before the deadline.
      const bool second = tapwaiting_ && std::hypot(x - tap_.x, y - tap_.y) <= 3 * slop_ &&
                          static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(tapdeadline_)) < 0;
      if (second) {
        tapwaiting_ = false;
        out.Push({PageEvent::Move, Pixel(x), Pixel(y)});
        out.Push({PageEvent::Button, 3, 1});
        out.Push({PageEvent::Button, 3, 0});
      } else {
        // Passing the deadline itself as the time makes a waiting tap due at once; with none
        // waiting this does nothing.
        Tick(tapdeadline_, out);   // an earlier tap elsewhere clicks first
        tapwaiting_ = true;
        tap_ = {x, y};
        tapdeadline_ = static_cast<int32_t>(static_cast<uint32_t>(now) + kDoubleTapMillis);
      }
      mode_ = Mode::Idle;
      break;
    }
    case Mode::Dragging:
      out.Push({PageEvent::Move, Pixel(x), Pixel(y)});
      out.Push({PageEvent::Button, 2, 0});
      mode_ = Mode::Idle;
      break;
    case Mode::Pinching:
      out.Push({PageEvent::Button, 2, 0});
      // The finger left over from a pinch neither drags nor taps; a new gesture can start only
      // once all tracked fingers are up.
      mode_ = fingers_.empty() ? Mode::Idle : Mode::Lifting;
      break;
    case Mode::Lifting:
      if (fingers_.empty()) mode_ = Mode::Idle;
      break;
    case Mode::Idle:
      break;
  }
}

void TouchGestures::Cancel(FrameBatcher& out) {
  // Only these two modes hold the right button down, and without this release it would stay down.
  // A tap still waiting is dropped without a click.
  if (mode_ == Mode::Dragging || mode_ == Mode::Pinching) out.Push({PageEvent::Button, 2, 0});
  fingers_.clear();
  mode_ = Mode::Idle;
  tapwaiting_ = false;
}

// Runs each frame before NextFrame, since a single tap becomes a click only when its deadline
// passes without a second one.
void TouchGestures::Tick(int32_t now, FrameBatcher& out) {
  if (!tapwaiting_ || static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(tapdeadline_)) < 0) {
    return;
  }
  tapwaiting_ = false;
  out.Push({PageEvent::Move, Pixel(tap_.x), Pixel(tap_.y)});
  out.Push({PageEvent::Button, 1, 1});
  out.Push({PageEvent::Button, 1, 0});
}

}  // namespace orbivane
