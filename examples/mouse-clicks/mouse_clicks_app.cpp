#include "mouse_clicks_app.h"

#include "font/font.h"
#include "input/mouse.h"
#include "platform/graphics.h"

using namespace orbivane;

namespace {

constexpr int kPaintRgb[MouseClicks::kPaints][3] = {{255, 200, 60}, {90, 140, 220}, {220, 80, 90}, {110, 200, 120}};
const char16_t* const kPaintNames[] = {u"amber", u"blue", u"red", u"green"};

String Tile(int column, int row) { return IntToString(column) + u", " + IntToString(row); }

}  // namespace

void MouseClicks::Update() {
  const MouseState& m = mouse();  // the frame's: the platform sampled the input before the step
  // The wheel: mousewheel is the notches turned towards the user in this frame.
  paint_ = ((paint_ + m.mousewheel) % kPaints + kPaints) % kPaints;
  if (!m.mousehit[1] || m.mousey < kTop || m.mousex < 0 || m.mousex >= kWidth || m.mousey >= kHeight) return;
  const int column = m.mousex / kTile, row = (m.mousey - kTop) / kTile;
  // A triple click is also a double click, and both start as a click: the rarest first.
  if (m.mousetripleclick[1]) {
    fill_[row].fill(-1);
    said_ = u"Triple click: row " + IntToString(row) + u" emptied";
  } else if (m.mousedoubleclick[1]) {
    int& f = fill_[row][column];
    f = f < 0 ? paint_ : -1;
    said_ = u"Double click: tile " + Tile(column, row) + (f < 0 ? u" emptied" : u" filled");
  } else {
    column_ = column, row_ = row;
    said_ = u"Click: tile " + Tile(column, row) + u" selected";
  }
}

void MouseClicks::Draw() const {
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const int f = fill_[row][column];
      if (f < 0) SetColor(40, 48, 64);
      else SetColor(kPaintRgb[f][0], kPaintRgb[f][1], kPaintRgb[f][2]);
      DrawRect(column * kTile + 2, kTop + row * kTile + 2, kTile - 4, kTile - 4);
    }
  if (column_ >= 0) {  // the selection: a white frame
    SetColor(255, 255, 255);
    SetLineWidth(3);
    const float x = column_ * kTile, y = kTop + row_ * kTile, s = kTile - 1;
    DrawLine(x, y, x + s, y), DrawLine(x + s, y, x + s, y + s), DrawLine(x + s, y + s, x, y + s), DrawLine(x, y + s, x, y);
    SetLineWidth(1);
  }
  SetColor(232, 236, 244);
  drawtext(said_, 8, 4);
  drawtext(u"Wheel: paint " + String(kPaintNames[paint_]), 8, 22);
}

bool MouseClicks::Frame() {
  Cls();
  Update();
  Draw();
  return !CloseRequested();
}
