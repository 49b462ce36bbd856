// marks: a shape on every world, and beside the heads-up display's resource lines, that tells the
// world's colour without colour, for players who cannot tell the red, green and blue worlds apart
// (--marks, or the key M during a game). Red worlds carry a triangle, green ones a square, blue ones
// a circle.
//
// A mark is black with a white edge one pixel wide. Black stands out on every disc colour, plain or
// highlighted, for normal vision and for protanopia, deuteranopia and tritanopia alike (a CIE76
// difference of about 50 at the least, on the red disc as a protanope sees it); the edge keeps it
// whole on the black of space and apart from the black outline of a price label.
// A world's mark sits in the middle of its disc, or, when the disc carries a price label, just above
// the label, which keeps the middle. It grows with the disc up to a limit and never shrinks below 12
// pixels: on the smallest discs a mark above a label pokes out of the disc rather than into the label.
//
//   DrawMark(w->color, WorldMarkBox(sx, sy, r, labelled));   // after the disc, before the label
#pragma once

#include <cstdint>

#include "game/galaxy.h"

namespace orbivane {

enum class Mark { None, Triangle, Square, Circle };

// The shape for a colour index: a triangle for red, a square for green, a circle for blue; None
// for any other index.
Mark MarkOf(int32_t colour);

inline constexpr rgb kMarkFill{0, 0, 0};
inline constexpr rgb kMarkEdge{255, 255, 255};

// Where a mark goes: a square box of whole pixels, its left and top edges and its side (even). The
// shape fills it; its edge lies outside (two pixels under a triangle's base and over its tip).
struct MarkBox {
  double x = 0, y = 0;
  int32_t side = 0;
};

// The smallest and largest side of a world's mark.
constexpr int32_t kMinMarkSide = 12, kMaxMarkSide = 28;
// The box of the mark of a world whose disc of radius r is drawn centred at (sx, sy): its side 0.6 r
// rounded down to an even number within the limits above; centred on the disc, or, when the world
// is labelled with a price, centred across it with its bottom 12 pixels above the centre (the
// label's outline begins 10 pixels above it).
MarkBox WorldMarkBox(double sx, double sy, double r, bool labelled);
// The box of the mark at the end of the heads-up display's resource line of colour index i.
MarkBox HudMarkBox(int32_t i);

// Draws the mark of a colour index in a box (nothing for an index without one), leaving the
// drawing colour at the fill colour.
void DrawMark(int32_t colour, const MarkBox& box);

}  // namespace orbivane
