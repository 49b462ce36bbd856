#include "stopwatch_app.h"

#include "font/font.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"

using namespace orbivane;

String Seconds(int32_t ms) {
  const int32_t hundredths = ms / 10 % 100;
  return IntToString(ms / 1000) + (hundredths < 10 ? u".0" : u".") + IntToString(hundredths);
}

Stopwatch::Stopwatch() {
  RegisterEmbeddedFont();
  font_ = loadfont(u"incbin::vemofont.ift");
  // One hit per press: keydelay -1 never repeats. Key::any: with or without modifiers.
  startstop_ = Key::Create(kKeySpace, Key::any);
  lap_ = Key::Create('L', Key::any);
  reset_ = Key::Create('R', Key::any);
  for (const Ref<Key>& k : {startstop_, lap_, reset_}) k->keydelay = -1;
}

int32_t Stopwatch::elapsed() const { return banked_ + (running_ ? now_ - started_ : 0); }

void Stopwatch::Update() {
  now_ = ClockMillis();  // the one reading of the clock this frame: update and drawing agree
  if (startstop_->get()) {
    if (running_) banked_ += now_ - started_;
    else started_ = now_;
    running_ = !running_;
  }
  if (lap_->get() && running_) laps_.push_back(elapsed());
  if (reset_->get() && !running_) banked_ = 0, laps_.clear();
}

void Stopwatch::Draw() const {
  SetColor(running_ ? 120 : 232, running_ ? 220 : 236, running_ ? 140 : 244);
  // Drawn scaled: Draw lays the text out in scaled pixels (unscaled 0), centred in the box.
  SetScale(kDigitScale, kDigitScale);
  font_->Draw(Seconds(elapsed()), 0, 40, Font::CENTER, Vector::Create(kWidth, 0, 0));
  SetScale(1, 1);
  SetColor(232, 236, 244);
  for (std::size_t i = 0; i < laps_.size() && i < 5; ++i)
    font_->Draw(u"lap " + IntToString(int64_t(i) + 1) + u": " + Seconds(laps_[i]) + u" s", 40, 130 + 18 * int(i));
  font_->Draw(u"Space: start or stop   L: lap   R: reset", 40, kHeight - 30);
}

bool Stopwatch::Frame() {
  Cls();
  Update();
  Draw();
  return !CloseRequested();
}
