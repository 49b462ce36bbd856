// The shapes the screens share: panels, cards and buttons.
#include "game/look.h"

#include <algorithm>

#include "font/font.h"
#include "input/mouse.h"
#include "platform/graphics.h"

namespace orbivane {

namespace {
// The default font's glyph cells are 18 pixels tall; a line is drawn from its top.
constexpr float kTextHeight = 18;
}  // namespace

void SetColour(rgb c) { SetColor(c.r, c.g, c.b); }

void DrawPanel(const Box& b) { DrawRect(b.x, b.y, b.w, b.h); }

// The widest line sets the width unless minwidth is larger; the 4 * kMargin leaves 16 pixels on
// each side of that line.
Box CardBox(const std::vector<CardLine>& lines, float cx, float cy, float minwidth) {
  float w = minwidth;
  for (const CardLine& l : lines) w = std::max(w, static_cast<float>(fonttextwidth(l.text)) + 4 * kMargin);
  // Lines are 16 pixels apart but a glyph cell is 18 tall, so the last line needs 2 more: three
  // lines give 48 + 16 + 2 = 66.
  const float h = static_cast<float>(lines.size()) * kLinePitch + 2 * kMargin + 2;
  // The corner is cut to whole pixels; the size is not.
  return {static_cast<float>(static_cast<int>(cx - w / 2)), static_cast<float>(static_cast<int>(cy - h / 2)), w, h};
}

// Takes box as given, without measuring or clipping, so it should come from CardBox for the same
// lines.
void DrawCard(const std::vector<CardLine>& lines, const Box& box) {
  SetColour(kPanelColour);
  DrawPanel(box);
  float y = box.y + kMargin;
  for (const CardLine& l : lines) {
    SetColour(l.colour);
    const int tw = fonttextwidth(l.text);
    drawtext(l.text, static_cast<float>(static_cast<int>(box.x + box.w / 2) - tw / 2), y);
    y += kLinePitch;
  }
}

// ---- buttons -------------------------------------------------------------------------------------
float ButtonHeight() { return TouchScreen() ? kTapSize : kTextHeight + kMargin; }

// A 40-pixel label gives 64, raised to 80 on a touch screen.
float ButtonWidth(const String& label) {
  const float w = static_cast<float>(fonttextwidth(label)) + 3 * kMargin;
  return TouchScreen() ? std::max(w, static_cast<float>(kTapSize) * 2) : w;
}

// The edge is what remains of a full box in the edge colour after a second one, inset by a pixel,
// is filled over it.
void DrawButton(const Button& b) {
  SetColour(kButtonEdgeColour);
  DrawPanel(b.box);
  // Under the pointer the inside takes the edge colour too, so the whole button lights up.
  SetColour(Pointed(b) && !TouchScreen() ? kButtonEdgeColour : kButtonColour);
  DrawPanel({b.box.x + 1, b.box.y + 1, b.box.w - 2, b.box.h - 2});
  SetColour(kTextColour);
  const int tw = fonttextwidth(b.label);
  drawtext(b.label, static_cast<float>(static_cast<int>(b.box.x + b.box.w / 2) - tw / 2),
           static_cast<float>(static_cast<int>(b.box.y + (b.box.h - kTextHeight) / 2) + 1));
}

// Both points are tested against the box as it is at the release, so a button moved since the
// press is judged by its new place.
bool Clicked(const Button& b) {
  const MouseState& m = mouse();
  return m.mouserelease[1] && b.box.Holds(static_cast<float>(m.mousex), static_cast<float>(m.mousey)) &&
         b.box.Holds(static_cast<float>(m.mousepressx[1]), static_cast<float>(m.mousepressy[1]));
}

bool Pointed(const Button& b) {
  const MouseState& m = mouse();
  return b.box.Holds(static_cast<float>(m.mousex), static_cast<float>(m.mousey));
}

}  // namespace orbivane
