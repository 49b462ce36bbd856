// camera: the view of the galaxy. Turns the per-frame mouse state into zoom (wheel, one step per
// frame, middle button resets it) and panning (right-button drag), finds the world under the cursor,
// draws the galaxy (with marks, if asked for) and hands a left-button release on a world to the
// purchase rule.
// Not here: the mouse state itself (input/mouse.h, the frame's sample), the rules (galaxy.h).
//
//   auto view = std::make_shared<camera>();
//   view->target = galaxy;
//   view->update(you);            // once a frame: zoom, pan, hover, draw, buy
//
// The zoom has no limits. At extreme zooms screen positions become huge or infinite; they are
// handed to the drawing layer as floats (saturated to +-infinity), never converted to integers here.
#pragma once

#include <cstdint>

#include "game/galaxy.h"

namespace orbivane {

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

  virtual ~camera() = default;

  // One frame of the view for player p (may be none: no price labels, no purchase). Returns 0.
  virtual int32_t update(const Ref<player>& p);

  // ---- the screen mapping ----
  // Where the galaxy centre is drawn: half the window (integer halves) less the view offset.
  double originx() const;
  double originy() const;
  // The disc radius in pixels: baseradius x zoom, never below 16.
  double radius() const;
};

// A double as a float coordinate for the drawing layer: values past the float range become
// infinities instead of undefined conversions.
float ScreenFloat(double v);

}  // namespace orbivane
