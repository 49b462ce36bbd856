#include "input/mouse.h"

#include "platform/graphics.h"
#include "platform/input.h"
#include "runtime/arith.h"

namespace orbivane {

namespace {

// True when an earlier press opened the window at `since` and now lies 0..window ms after it.
bool InWindow(int32_t valid, int32_t since, int32_t now, int32_t window) {
  if (!valid) return false;
  const int32_t d = SubWrap(now, since);
  return d >= 0 && d <= window;
}

// The click bookkeeping of one press of button b.
// NOTE: the middle button follows the same rule as the other two, triple click included; nothing
// in the game reads its triple-click flag, but one rule for all buttons is simpler to trust.
void Press(MouseState& m, int b, int32_t now) {
  if (InWindow(m.doubleclickvalid[b], m.mousedoubleclicktime[b], now, m.tripleclickwindow))
    m.mousetripleclick[b] = 1;
  if (InWindow(m.firstclickvalid[b], m.mousefirstclicktime[b], now, m.doubleclickwindow)) {
    // A double click does not move the window: a third press close to the first is double again.
    m.mousedoubleclick[b] = 1;
    m.mousedoubleclicktime[b] = now;
    m.doubleclickvalid[b] = 1;
  } else {
    m.mousefirstclicktime[b] = now;
    m.firstclickvalid[b] = 1;
  }
  m.mousehit[b] = 1;
  m.mousepressx[b] = m.mousex;
  m.mousepressy[b] = m.mousey;
  m.mousepresstime[b] = now;
}

}  // namespace

namespace {

MouseState& State() {
  static MouseState state;
  return state;
}

// The state for the frame's sample: position and movement, held buttons and wheel from the sample,
// hits and releases from its transitions, in order.
void Follow(MouseState& m) {
  const InputState& in = CurrentInput();
  const int32_t now = in.time;
  const int32_t nx = MouseX(), ny = MouseY();
  m.mousedx = SubWrap(nx, m.mousex);
  m.mousedy = SubWrap(ny, m.mousey);
  m.mousex = nx;
  m.mousey = ny;
  for (int b = 1; b <= 3; ++b) m.mousedown[b] = MouseDown(b) ? 1 : 0;
  const int32_t z = MouseZ();
  m.mousewheel = SubWrap(m.mousez, z);
  m.mousez = z;
  for (int b = 1; b <= 3; ++b) {
    m.mousehit[b] = m.mouserelease[b] = 0;
    m.mousedoubleclick[b] = m.mousetripleclick[b] = 0;
  }
  for (const InputTransition& t : in.transitions) {
    if (t.kind != InputTransition::Button || t.code < 1 || t.code > 3) continue;
    if (t.down) {
      Press(m, t.code, now);
    } else if (!t.letgo) {
      m.mouserelease[t.code] = 1;
    }
  }
}

}  // namespace

MouseState& mouse() {
  MouseState& m = State();
  if (m.sample != InputSampleCount()) {
    m.sample = InputSampleCount();
    Follow(m);
  }
  return m;
}

void ResetMouse() { State() = MouseState{}; }

int32_t mouseupdate() {
  mouse();
  return 0;
}

int32_t mouseinrect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // In 64 bits, so a rectangle reaching past the int32 range cannot overflow.
  const int64_t mx = mouse().mousex, my = mouse().mousey;
  return (mx >= x && mx < int64_t{x} + w && my >= y && my < int64_t{y} + h) ? 1 : 0;
}

}  // namespace orbivane
