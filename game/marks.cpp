// The marks that tell a world's colour by shape.
#include "game/marks.h"

#include <algorithm>
#include <cmath>

#include "game/camera.h"
#include "platform/graphics.h"

namespace orbivane {

namespace {

void Fill(double x, double y, double w, double h) {
  DrawRect(ScreenFloat(x), ScreenFloat(y), ScreenFloat(w), ScreenFloat(h));
}

// A triangle standing on its base in the box (x, y, side): two rows a step, each step one pixel
// wider on both sides, from two pixels at the tip to the whole side at the base.
void Triangle(double x, double y, int32_t side) {
  for (int32_t row = 0; row < side; row += 2) {
    const int32_t w = row + 2;
    Fill(x + (side - w) / 2, y + row, w, 2);
  }
}

void Shape(Mark mark, double x, double y, int32_t side, int32_t grow) {
  switch (mark) {
    case Mark::Triangle:
      Triangle(x - 2 * grow, y - 2 * grow, side + 4 * grow);
      break;
    case Mark::Square: {
      const int32_t inset = std::max(1, side / 12);  // as heavy to the eye as the other two
      Fill(x + inset - grow, y + inset - grow, side - 2 * inset + 2 * grow, side - 2 * inset + 2 * grow);
      break;
    }
    case Mark::Circle:
      DrawOval(ScreenFloat(x - grow), ScreenFloat(y - grow), ScreenFloat(side + 2 * grow),
               ScreenFloat(side + 2 * grow));
      break;
    case Mark::None:
      break;
  }
}

}  // namespace

Mark MarkOf(int32_t colour) {
  switch (colour) {
    case world::COLR: return Mark::Triangle;
    case world::COLG: return Mark::Square;
    case world::COLB: return Mark::Circle;
    default: return Mark::None;
  }
}

MarkBox WorldMarkBox(double sx, double sy, double r, bool labelled) {
  const double wanted = std::floor(r * 0.3) * 2;  // NaN and infinities end up at a limit below
  const int32_t side = wanted >= kMaxMarkSide ? kMaxMarkSide
                       : wanted >= kMinMarkSide ? static_cast<int32_t>(wanted)
                                                : kMinMarkSide;
  const double top = labelled ? std::floor(sy) - 12 - side : std::floor(sy) - side / 2;
  return {std::floor(sx) - side / 2, top, side};
}

MarkBox HudMarkBox(int32_t i) { return {156, (i + 1) * 16 + 5.0, 12}; }

void DrawMark(int32_t colour, const MarkBox& box) {
  const Mark mark = MarkOf(colour);
  if (mark == Mark::None) return;
  SetColor(kMarkEdge.r, kMarkEdge.g, kMarkEdge.b);
  Shape(mark, box.x, box.y, box.side, 1);
  SetColor(kMarkFill.r, kMarkFill.g, kMarkFill.b);
  Shape(mark, box.x, box.y, box.side, 0);
}

}  // namespace orbivane
