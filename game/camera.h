// camera: the view of the galaxy. Turns the per-frame mouse state into zoom (wheel, one step per
// frame; the middle button goes back to the opening view) and panning (right-button drag), finds the
// world under the cursor, draws the galaxy (with marks, if asked for) and hands a left-button
// release on a world to the purchase rule. The pointer on a part of the screen drawn over the
// galaxy (covered: the display's panels, buttons, cards) hovers and buys nothing.
// Not here: the mouse state itself (input/mouse.h, the frame's sample), the rules (galaxy.h).
//
//   auto view = std::make_shared<camera>();
//   view->target = galaxy;
//   view->FitWhole({0, 0, W, H}, panels);   // opens on the whole galaxy, the zoom kept near it
//   view->update(you);                      // once a frame: zoom, pan, hover, draw, buy
//
// A camera opens at zoom 1 on the galaxy's centre. FitWhole gives it the opening view (every disc
// whole inside the area, clear of the covered boxes, centred) and zoom limits around it: from two
// wheel steps out of the whole galaxy to a few worlds across the screen. A wheel step while the
// view is being dragged (a pinch on a touch screen is both) zooms about the pointer instead of the
// galaxy's centre, so what is under the fingers stays there. Without FitWhole the zoom has no
// limits: at extreme zooms screen positions become huge or infinite; they are handed to the
// drawing layer as floats (saturated to +-infinity), never converted to integers here.
#pragma once

#include <cmath>
#include <cstdint>

#include <optional>
#include <vector>

#include "game/galaxy.h"
#include "game/look.h"
#include "input/mouse.h"

namespace orbivane {

// A view: zoom and offset as the camera holds them.
struct View {
  double zoom = 1.0, x = 0, y = 0;
  bool operator==(const View&) const = default;
};

class camera {
 public:
  Ref<map> target;            // the galaxy shown; none: only the view moves
  Ref<world> over;            // the world under the cursor, recomputed every frame
  double baseradius = 48.0;   // disc radius at zoom 1, pixels
  double zoomspeed = 1.25;    // factor per wheel step
  double x = 0, y = 0;        // view offset, window pixels
  double zoom = 1.0;          // window pixels per galaxy unit
  double panx = 0, pany = 0;  // cursor when the right button went down
  double opanx = 0, opany = 0;  // view offset when the right button went down
  bool marks = false;         // a shape on every world that tells its colour (marks.h)
  std::optional<View> home;   // the opening view (FitWhole); none: the middle button resets the zoom to 1
  double minzoom = 0;         // the wheel keeps the zoom within these
  double maxzoom = HUGE_VAL;
  std::vector<Box> covered;   // drawn over the galaxy: the pointer there hovers and buys nothing

  virtual ~camera() = default;

  // One frame of the view for player p (may be none: no price labels, no purchase): steer, the hit
  // test (the map's mouseover), draw and click below, on the frame's mouse state and the logical
  // screen. Returns 0.
  virtual int32_t update(const Ref<player>& p);

  // ---- one frame in steps (a replay runs them on the mouse state and screen it recorded) ----
  // Zoom with the wheel (a step a frame, within the limits; about the pointer while dragging), the
  // middle button back to the opening view, pan with the right button; on a logical screen w x h.
  void steer(const MouseState& m, int w, int h);
  // over = the world under the cursor (cx, cy) on a logical screen w x h; none on a covered box or
  // without a target.
  void hover(int32_t cx, int32_t cy, int w, int h);
  // Draws the target on a logical screen w x h: over highlighted, p's price labels (p may be none).
  void draw(const Ref<player>& p, int w, int h) const;
  // Draws the view laid out for a logical screen of w x h on one of W x H, shrunk or grown whole to
  // fit it, centred (draw itself when the sizes are the same): a replay watched on another screen.
  void drawon(const Ref<player>& p, int w, int h, int W, int H) const;
  // Buys over for p when m let go of the left button; 1 when it bought it, else 0.
  int32_t click(const MouseState& m, const Ref<player>& p) const;

  // ---- the whole galaxy ----
  // Makes the view in which every world's disc lies whole inside area, clear of covered, the
  // opening view (home), and sets the zoom limits around it. The first call, and a call while the
  // view is at home (a screen turned), goes there; otherwise the zoom is only kept within the new
  // limits.
  void FitWhole(const Box& area, const std::vector<Box>& covered);
  // The same for a logical screen of w x h (FitWhole takes the one open now).
  void FitWhole(const Box& area, const std::vector<Box>& covered, int w, int h);
  // Back to the opening view (the middle button); the zoom to 1 when there is none.
  void GoHome();
  View view() const { return {zoom, x, y}; }

  // ---- the screen mapping ----
  // Where the galaxy centre is drawn: half the screen (integer halves) less the view offset, on the
  // logical screen (GraphicsWidth and GraphicsHeight) or on one w wide and h high.
  double originx() const;
  double originy() const;
  double originx(int w) const;
  double originy(int h) const;
  // The disc radius in pixels: baseradius x zoom, never below 16.
  double radius() const;
};

// How many worlds, at their closest, span the shorter side of the screen at the highest zoom.
constexpr double kWorldsAcross = 3;
// The closest two worlds of a generated galaxy are.
constexpr double kWorldSpacing = 240;

// The view of m in which every world's disc of baseradius (and an owner's ring round it) lies
// inside area, kMargin from its edges and from every covered box, the worlds' bounding box
// centred on area, at the largest zoom that allows it. Zoom 1 on the centre for an empty galaxy.
// The offset is for a window whose integer halves are halfw and halfh (camera::originx).
View WholeGalaxyView(const map& m, const Box& area, const std::vector<Box>& covered, double baseradius,
                     int halfw, int halfh);

// A double as a float coordinate for the drawing layer: values past the float range become
// infinities instead of undefined conversions.
float ScreenFloat(double v);

}  // namespace orbivane
