#include "input/mouse.h"

#include "platform/graphics.h"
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
  m.mousepresstime[b] = ClockMillis();
}

}  // namespace

MouseState& mouse() {
  static MouseState state;
  return state;
}

void ResetMouse() { mouse() = MouseState{}; }

int32_t mouseupdate() {
  MouseState& m = mouse();
  const int32_t now = ClockMillis();

  const int32_t nx = MouseX(), ny = MouseY();
  m.mousedx = SubWrap(nx, m.mousex);
  m.mousedy = SubWrap(ny, m.mousey);
  m.mousex = nx;
  m.mousey = ny;

  const std::array<int32_t, 4> olddown = m.mousedown;
  for (int b = 1; b <= 3; ++b) m.mousedown[b] = MouseDown(b) ? 1 : 0;

  const int32_t z = MouseZ();
  m.mousewheel = SubWrap(m.mousez, z);
  m.mousez = z;

  for (int b = 1; b <= 3; ++b) {
    m.mousehit[b] = 0;
    m.mouserelease[b] = olddown[b] > m.mousedown[b] ? 1 : 0;
    m.mousedoubleclick[b] = 0;
    m.mousetripleclick[b] = 0;
  }
  for (int b = 1; b <= 3; ++b)
    if (olddown[b] < m.mousedown[b]) Press(m, b, now);
  return 0;
}

int32_t mouseinrect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // In 64 bits, so a rectangle reaching past the int32 range cannot overflow.
  const int64_t mx = mouse().mousex, my = mouse().mousey;
  return (mx >= x && mx < int64_t{x} + w && my >= y && my < int64_t{y} + h) ? 1 : 0;
}

}  // namespace orbivane
