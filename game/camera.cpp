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

// ---- the whole galaxy ----------------------------------------------------------------------------
namespace {

// The zoom kept within [lo, hi]; a zoom that is no number stays as it is.
double Limited(double z, double lo, double hi) { return z < lo ? lo : z > hi ? hi : z; }

// The zoom went from `from` to the camera's while it is dragged: the galaxy point under the
// pointer (px, py) stays under it, and the drag goes on from there.
void ZoomAbout(camera& c, const MouseState& m, int w, int h, double from) {
  if (!(from > 0) || !std::isfinite(from) || !std::isfinite(c.zoom)) return;
  const int32_t px = m.mousex, py = m.mousey;
  const double halfw = w / 2, halfh = h / 2;
  const double gx = (px - halfw + c.x) / from, gy = (py - halfh + c.y) / from;
  c.x = gx * c.zoom + halfw - px;
  c.y = gy * c.zoom + halfh - py;
  c.opanx = c.x - c.panx + m.mousex;
  c.opany = c.y - c.pany + m.mousey;
}

// Room a world takes round its centre at zoom z: its disc, an owner's ring, the margin.
double Reach(double baseradius, double z) { return std::max(16.0, baseradius * z) + 5.0 + kMargin; }

// The squared distance from (px, py) to the nearest point of box b (0 inside it).
double DistanceSq(const Box& b, double px, double py) {
  const double dx = std::max({b.x - px, 0.0, px - (b.x + b.w)});
  const double dy = std::max({b.y - py, 0.0, py - (b.y + b.h)});
  return dx * dx + dy * dy;
}

struct Extent {
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
};

Extent WorldsExtent(const map& m) {
  Extent e{HUGE_VAL, -HUGE_VAL, HUGE_VAL, -HUGE_VAL};
  for (const auto& w : m.worlds) {
    e.minx = std::min(e.minx, w->x), e.maxx = std::max(e.maxx, w->x);
    e.miny = std::min(e.miny, w->y), e.maxy = std::max(e.maxy, w->y);
  }
  return e;
}

// Every disc at zoom z, its extent centred on the area's centre, inside the area (and, with
// covered, clear of every covered box).
bool Fits(const map& m, const Extent& e, const Box& area, const std::vector<Box>* covered, double baseradius,
          double z) {
  const double reach = Reach(baseradius, z), cx = area.x + area.w / 2.0, cy = area.y + area.h / 2.0;
  const double midx = (e.minx + e.maxx) / 2, midy = (e.miny + e.maxy) / 2;
  if ((e.maxx - midx) * z + reach > area.w / 2.0 || (e.maxy - midy) * z + reach > area.h / 2.0) return false;
  if (!covered) return true;
  for (const auto& w : m.worlds) {
    const double sx = (w->x - midx) * z + cx, sy = (w->y - midy) * z + cy;
    for (const Box& b : *covered)
      if (DistanceSq(b, sx, sy) < reach * reach) return false;
  }
  return true;
}

}  // namespace

View WholeGalaxyView(const map& m, const Box& area, const std::vector<Box>& covered, double baseradius,
                     int halfw, int halfh) {
  if (m.worlds.IsEmpty()) return {};
  const Extent e = WorldsExtent(m);
  // The largest zoom at which the discs fit the area (they do more easily the smaller it is),
  // then smaller ones until they are clear of the covered boxes too.
  double lo = 1e-6, hi = 1e3;
  for (int i = 0; i < 60; ++i) {
    const double mid = std::sqrt(lo * hi);
    (Fits(m, e, area, nullptr, baseradius, mid) ? lo : hi) = mid;
  }
  double z = lo;
  for (int i = 0; i < 400 && !Fits(m, e, area, &covered, baseradius, z); ++i) z *= 0.98;
  if (!Fits(m, e, area, &covered, baseradius, z)) z = lo;  // no zoom clears them: fit the area alone
  const double midx = (e.minx + e.maxx) / 2, midy = (e.miny + e.maxy) / 2;
  // NOTE: whole pixels, so that a drag by whole pixels moves every shape by exactly that much.
  return {z, std::round(midx * z + halfw - (area.x + area.w / 2.0)),
          std::round(midy * z + halfh - (area.y + area.h / 2.0))};
}

void camera::FitWhole(const Box& area, const std::vector<Box>& coveredboxes) {
  FitWhole(area, coveredboxes, GraphicsWidth(), GraphicsHeight());
}

void camera::FitWhole(const Box& area, const std::vector<Box>& coveredboxes, int w, int h) {
  if (!target) return;
  const bool athome = !home || view() == *home;
  home = WholeGalaxyView(*target, area, coveredboxes, baseradius, w / 2, h / 2);
  minzoom = home->zoom / (zoomspeed * zoomspeed);
  maxzoom = std::max(home->zoom * zoomspeed * zoomspeed,
                     std::min(area.w, area.h) / (kWorldsAcross * kWorldSpacing));
  if (athome) {
    GoHome();
  } else {
    zoom = Limited(zoom, minzoom, maxzoom);
  }
}

void camera::GoHome() {
  if (!home) {
    zoom = 1.0;
    return;
  }
  zoom = home->zoom;
  x = home->x;
  y = home->y;
}

// ---- camera ------------------------------------------------------------------------------------
double camera::originx(int w) const { return static_cast<double>(w / 2) - x; }
double camera::originy(int h) const { return static_cast<double>(h / 2) - y; }
double camera::originx() const { return originx(GraphicsWidth()); }
double camera::originy() const { return originy(GraphicsHeight()); }
double camera::radius() const { return std::max(16.0, baseradius * zoom); }

int32_t camera::update(const Ref<player>& p) {
  const MouseState& m = mouse();
  steer(m, GraphicsWidth(), GraphicsHeight());
  if (!target) return 0;
  const bool hidden = std::any_of(covered.begin(), covered.end(), [&](const Box& b) {
    return b.Holds(static_cast<float>(m.mousex), static_cast<float>(m.mousey));
  });
  over = hidden ? nullptr : target->mouseover(originx(), originy(), zoom, radius());
  draw(p, GraphicsWidth(), GraphicsHeight());
  click(m, p);
  return 0;
}

void camera::steer(const MouseState& m, int w, int h) {
  const double before = zoom;
  if (m.mousewheel > 0) {
    zoom = Limited(zoom / zoomspeed, minzoom, maxzoom);
  } else if (m.mousewheel < 0) {
    zoom = Limited(zoom * zoomspeed, minzoom, maxzoom);
  }
  if (zoom != before && m.mousedown[2] && !m.mousehit[2]) ZoomAbout(*this, m, w, h, before);
  if (m.mousehit[3]) GoHome();
  if (m.mousehit[2]) {
    panx = m.mousex;
    pany = m.mousey;
    opanx = x;
    opany = y;
  } else if (m.mousedown[2]) {
    x = opanx + panx - m.mousex;
    y = opany + pany - m.mousey;
  }
}

void camera::hover(int32_t cx, int32_t cy, int w, int h) {
  const bool hidden = std::any_of(covered.begin(), covered.end(), [&](const Box& b) {
    return b.Holds(static_cast<float>(cx), static_cast<float>(cy));
  });
  over = target && !hidden ? target->WorldAt(originx(w), originy(h), zoom, radius(), cx, cy) : nullptr;
}

void camera::draw(const Ref<player>& p, int w, int h) const {
  if (target) target->render(originx(w), originy(h), zoom, radius(), over, p, marks);
}

void camera::drawon(const Ref<player>& p, int w, int h, int W, int H) const {
  if ((w == W && h == H) || w <= 0 || h <= 0) return draw(p, W, H);
  if (!target) return;
  const double f = std::min(static_cast<double>(W) / w, static_cast<double>(H) / h);
  const double ox = (originx(w) - w / 2.0) * f + W / 2.0, oy = (originy(h) - h / 2.0) * f + H / 2.0;
  target->render(ox, oy, zoom * f, radius() * f, over, p, marks);
}

int32_t camera::click(const MouseState& m, const Ref<player>& p) const {
  return over && m.mouserelease[1] ? purchase(over, p) : 0;
}

// ---- map: hit test and drawing -----------------------------------------------------------------
Ref<world> map::mouseover(double ox, double oy, double zoom, double r) const {
  const MouseState& m = mouse();
  return WorldAt(ox, oy, zoom, r, m.mousex, m.mousey);
}

Ref<world> map::WorldAt(double ox, double oy, double zoom, double r, double cx, double cy) const {
  for (auto& w : worlds) {
    double dx = w->x * zoom + ox - cx;
    double dy = w->y * zoom + oy - cy;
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
