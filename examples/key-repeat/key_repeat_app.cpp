#include "key_repeat_app.h"

#include <algorithm>

#include "font/font.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

using namespace orbivane;

namespace {

constexpr int kDx[] = {-1, 1, 0, 0}, kDy[] = {0, 0, -1, 1};

}  // namespace

KeyRepeat::KeyRepeat() {
  const int arrows[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown}, letters[] = {'A', 'D', 'W', 'S'};
  for (int i = 0; i < 4; ++i) {
    // Two keys for one binding, each counting only without modifiers. While a key stays held the
    // first repeat comes keydelay ms after the press, and the interval then shrinks by delaymod for
    // every 30 ms held, down to mindelay: later repeats come ever faster, at any frame rate.
    step_[i] = Key::Create(arrows[i], Key::none, letters[i], Key::none);
    step_[i]->keydelay = 250;
    step_[i]->delaymod = 0.97;
    step_[i]->mindelay = 30;
    // Shift+arrow, exactly: no repeat (keydelay -1), one jump per press.
    jump_[i] = Key::Create(arrows[i], Key::shift);
    jump_[i]->keydelay = -1;
  }
}

void KeyRepeat::Move(int dx, int dy, int cells) {
  column_ = std::clamp(column_ + dx * cells, 0, kColumns - 1);
  row_ = std::clamp(row_ + dy * cells, 0, kRows - 1);
  ++moves_;
  trail_.push_front({column_, row_});
  if (trail_.size() > 12) trail_.pop_back();
}

void KeyRepeat::Update() {
  interval_ = 0;
  for (int i = 0; i < 4; ++i) {
    if (step_[i]->get()) Move(kDx[i], kDy[i], 1);  // every binding is polled once a frame
    if (jump_[i]->get()) Move(kDx[i], kDy[i], 4);
    if (step_[i]->down() && step_[i]->currentdelay > 0) interval_ = step_[i]->currentdelay;
  }
}

void KeyRepeat::Draw() const {
  SetColor(40, 48, 64);
  for (int x = 0; x <= kColumns; ++x) DrawLine(x * kCell, kTop, x * kCell, kHeight);
  for (int y = 0; y <= kRows; ++y) DrawLine(0, kTop + y * kCell, kWidth, kTop + y * kCell);
  // The trail darkens behind the marker.
  for (std::size_t i = trail_.size(); i-- > 1;) {
    const int fade = 13 - static_cast<int>(i);
    SetColor(90 * fade / 13, 140 * fade / 13, 220 * fade / 13);
    DrawRect(trail_[i].first * kCell + 12, kTop + trail_[i].second * kCell + 12, kCell - 24, kCell - 24);
  }
  SetColor(255, 200, 60);
  DrawRect(column_ * kCell + 4, kTop + row_ * kCell + 4, kCell - 8, kCell - 8);
  SetColor(232, 236, 244);
  const String held = interval_ > 0 ? u"   repeating every " + IntToString(interval_) + u" ms" : String();
  drawtext(u"Arrows or WASD: hold to repeat; Shift+arrow: jump 4", 8, 2);
  drawtext(u"moves: " + IntToString(moves_) + held, 8, 20);
}

bool KeyRepeat::Frame() {
  Cls();
  Update();
  Draw();
  return !CloseRequested();
}
