// The camera, the hit test and the galaxy drawing.
#include "game/camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "font/font.h"
#include "game/marks.h"
#include "input/mouse.h"
#include "platform/graphics.h"

namespace orbivane {

namespace {
// Each channel is capped at 255, so a channel of 230 raised by 72 stays at 255 instead of 302.
// There is no lower cap, so `by` must not be negative.
rgb Brighten(rgb c, int32_t by) {
  return {std::min(255, c.r + by), std::min(255, c.g + by), std::min(255, c.b + by)};
}

// The null test comes first because an empty connection slot is null too, and would otherwise
// match a null `n`.
bool Holds(const world& w, const Ref<world>& n) {
  return n && (w.connected[0] == n || w.connected[1] == n || w.connected[2] == n);
}

// Pass 1: every link, drawn once from each end.
void DrawLinks(const map& m, double ox, double oy, double zoom, const Ref<world>& over) {
  for (auto& w : m.worlds) {
    for (auto& n : w->connected) {
      if (!n) continue;
      SetColor(220, 220, 220);
      // Inside one owner's territory the link takes the owner's colour. The test is the same from
      // both ends, so the second drawing repeats the first one's colour.
      if (w->owner && n->owner == w->owner) {
        rgb c = ownercolors[w->owner->color];
        SetColor(c.r, c.g, c.b);
        SetLineWidth(over == w || over == n ? 3.0f : 6.0f);
      }
      // This also widens a link that no single owner holds, but only when it is drawn from the
      // hovered end. From the other end it keeps width 1, which falls within the wider line.
      if (over == w) SetLineWidth(3.0f);
      DrawLine(ScreenFloat(w->x * zoom + ox), ScreenFloat(w->y * zoom + oy),
               ScreenFloat(n->x * zoom + ox), ScreenFloat(n->y * zoom + oy), 1);
      // The width is drawing state that outlives the call. Without the reset the next link would
      // inherit it.
      SetLineWidth(1.0f);
    }
  }
}

// The price on a world's label; empty when it carries none (no player, nothing to pay).
std::vector<int32_t> LabelPrice(const world& w, const Ref<player>& p) {
  // An empty result stands for "no label" in DrawWorlds. A cost that is not empty must have three
  // entries, since 0 to 2 are read here and in DrawPriceLabel.
  if (!p) return {};
  std::vector<int32_t> cost = w.getcost(p);
  if (cost.empty() || (cost[0] == 0 && cost[1] == 0 && cost[2] == 0)) return {};
  return cost;
}

void DrawPriceLabel(const std::vector<int32_t>& cost, const Ref<player>& p, double sx, double sy) {
  // The first term is widened so that the whole sum runs in 64 bits. Two costs of 2,000,000,000
  // would already overflow 32.
  String text = IntToString(int64_t{cost[0]} + cost[1] + cost[2]);
  int32_t tw = fonttextwidth(text);
  double lx = sx - tw / 2 - 1, ly = sy - 9;
  SetColor(0, 0, 0);
  // Twelve black copies, shifted by -1 to 1 across and -1 to 2 down, form the outline. The
  // coloured text must come after them or it would be covered.
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 2; ++j) drawtext(text, ScreenFloat(lx + i), ScreenFloat(ly + j));
  }
  bool affordable = true;
  // Each resource has to cover its own cost: {5, 0, 0} against {4, 9, 9} is greyed out although
  // the total would suffice. `p` is not null here, because LabelPrice gives no price without a
  // player.
  for (int i = 0; i < 3; ++i) affordable = affordable && cost[i] <= p->resource[i];
  if (affordable) {
    SetColor(255, 255, 255);
  } else {
    SetColor(120, 120, 120);
  }
  drawtext(text, ScreenFloat(lx), ScreenFloat(ly));
}

// Pass 2: owner rings, discs (highlighted around the hovered world), marks and price labels.
void DrawWorlds(const map& m, double ox, double oy, double zoom, double r, const Ref<world>& over,
                const Ref<player>& p, bool marks) {
  for (auto& w : m.worlds) {
    double sx = w->x * zoom + ox, sy = w->y * zoom + oy;
    rgb c = worldcolors[w->color];
    // The ring is a full oval 5 pixels larger in radius. The disc drawn over it later leaves only
    // the rim visible, so the order matters.
    if (w->owner) {
      rgb o = ownercolors[w->owner->color];
      SetColor(o.r, o.g, o.b);
      double rr = r + 5.0;
      DrawOval(ScreenFloat(sx - rr), ScreenFloat(sy - rr), ScreenFloat(2 * rr), ScreenFloat(2 * rr));
    }
    if (over == w) {
      c = Brighten(c, 72);
    } else if (over && Holds(*over, w)) {
      c = Brighten(c, 48);
    }
    SetColor(c.r, c.g, c.b);
    DrawOval(ScreenFloat(sx - r), ScreenFloat(sy - r), ScreenFloat(2 * r), ScreenFloat(2 * r));
    // The price is worked out before the mark because the mark's box depends on whether a label
    // follows. The label is drawn last, on top of both.
    const std::vector<int32_t> price = LabelPrice(*w, p);
    if (marks) DrawMark(w->color, WorldMarkBox(sx, sy, r, !price.empty()));
    if (!price.empty()) DrawPriceLabel(price, p, sx, sy);
  }
}
}  // namespace

// Both comparisons are false for NaN, which therefore passes through the cast as NaN.
float ScreenFloat(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// ---- camera ------------------------------------------------------------------------------------
double camera::originx() const { return static_cast<double>(GraphicsWidth() / 2) - x; }
double camera::originy() const { return static_cast<double>(GraphicsHeight() / 2) - y; }
// With the default base radius of 48, zoom 0.25 would give 12, so 16 is used. Drawing and hit test
// share this value.
double camera::radius() const { return std::max(16.0, baseradius * zoom); }

// Zoom and pan are settled before the origin and radius are read, so that the hit test and the
// drawing use one mapping. The purchase comes after the drawing, so this frame still shows the
// state before it.
int32_t camera::update(const Ref<player>& p) {
  const MouseState& m = mouse();
  if (m.mousewheel > 0) {
    // Only the wheel's sign counts. With the default factor a positive value takes zoom 1 to 0.8,
    // a negative one to 1.25.
    zoom = zoom / zoomspeed;
  } else if (m.mousewheel < 0) {
    zoom = zoom * zoomspeed;
  }
  if (m.mousehit[3]) zoom = 1.0;
  if (m.mousehit[2]) {
    panx = m.mousex;
    pany = m.mousey;
    opanx = x;
    opany = y;
  } else if (m.mousedown[2]) {
    // The offset is computed from the positions stored at the press, not added up frame by frame.
    // Pressing at 100 with x = 0 and moving to 130 gives x = -30, which shifts the origin by +30,
    // so the galaxy follows the cursor.
    x = opanx + panx - m.mousex;
    y = opany + pany - m.mousey;
  }
  if (!target) return 0;

  const double ox = originx(), oy = originy(), r = radius();
  over = target->mouseover(ox, oy, zoom, r);
  target->render(ox, oy, zoom, r, over, p, marks);
  if (over && m.mouserelease[1]) purchase(over, p);
  return 0;
}

// ---- map: hit test and drawing -----------------------------------------------------------------
Ref<world> map::mouseover(double ox, double oy, double zoom, double r) const {
  // Squared distances avoid a root, and the disc's edge counts as a hit. Where discs overlap, the
  // first world in list order wins.
  const MouseState& m = mouse();
  for (auto& w : worlds) {
    double dx = w->x * zoom + ox - m.mousex;
    double dy = w->y * zoom + oy - m.mousey;
    if (dx * dx + dy * dy <= r * r) return w;
  }
  return nullptr;
}

// Links go first so that the discs cover their ends.
int32_t map::render(double ox, double oy, double zoom, double r, const Ref<world>& over,
                    const Ref<player>& p, bool marks) const {
  DrawLinks(*this, ox, oy, zoom, over);
  DrawWorlds(*this, ox, oy, zoom, r, over, p, marks);
  return 0;
}

}  // namespace orbivane
