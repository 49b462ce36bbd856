// The text field's mouse handling: click, drag selection, double click (a word), triple click
// (a line), and the position under the mouse.
#include <algorithm>

#include "input/mouse.h"
#include "widgets/textfield_internal.h"

namespace orbivane {

void textfield::updatemouse() {
  const MouseState& m = mouse();
  if (allowmouse != 0 && m.mousehit[1] == 1 && mouseinrect(x, y, w, h) == 1) {
    if (m.mousedoubleclick[1] == 1) {  // the word around the click
      const int32_t p = getmousepos();
      shiftpos = NarrowSat(int64_t{findspace(p, -1)} + 1);
      pos = findspace(p, 1);
    } else if (m.mousetripleclick[1] == 1) {  // the line under the click
      const int32_t k = LineHolding(getmousepos());
      if (k >= 0) {
        pos = shiftpos = Line(k).a;
        postolineend();
      }
    } else {
      shiftpos = getmousepos();
      captured = 1;
    }
  }
  if (m.mousedown[1] == 1) {
    if (captured != 0) {
      pos = getmousepos();
      updownbase = NarrowSat(int64_t{m.mousex} - x - xmargin + xgrace);
    }
  } else {
    captured = 0;
  }
}

int32_t textfield::getmousepos() {
  const Ref<Font> f = getfont();
  if (LineCount() == 0 || !f) return 0;
  // NOTE: a font whose line height is 0 counts as 1 pixel high.
  int32_t lh = f->height();
  if (lh == 0) lh = 1;
  const int64_t mx = int64_t{mouse().mousex} - x - xmargin;
  const int64_t my = int64_t{mouse().mousey} - y - ymargin;
  const int64_t li = std::max<int64_t>(0, std::min<int64_t>(LineCount() - 1, my / lh));
  const int32_t len = static_cast<int32_t>(text.size());
  const LineSpan l = Line(static_cast<int32_t>(li));
  const int32_t z = FitCount(*l.s, NarrowSat(mx + xgrace), lh, f);
  int32_t p = AddWrap(l.a, z);
  if (l.last && z >= static_cast<int32_t>(l.s->size())) p = l.e;  // the end of the text
  else if (p == l.e && p < len) p = p - 1;
  return p;
}

}  // namespace orbivane
