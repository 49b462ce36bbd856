// Watching a replay: its frames at their recorded pace, paused or four times as fast.
#include "game/replayscreen.h"

#include <cstdio>
#include <utility>

#include "font/font.h"
#include "game/feedback.h"
#include "game/look.h"
#include "platform/graphics.h"
#include "platform/keycodes.h"
#include "runtime/arith.h"

namespace orbivane {

namespace {
// Recorded frames played in one shown frame at most, so a long gap in the record cannot stall one.
constexpr int kMostFramesAtOnce = 64;
constexpr float kStripHeight = 20;  // as the display's bottom panel
}  // namespace

ReplayScreen::ReplayScreen(std::unique_ptr<ReplayRun> run, Ref<Screen> after)
    : run_(std::move(run)), after_(std::move(after)) {
  if (const ReplayFrame* first = run_->upcoming()) position_ = SubWrap(first->start, run_->header().starttime);
}

// NOTE: a finger has no Space, Right or Escape: the three are buttons at the bottom right, over the
// strip (three do not fit beside the display's top panel on a phone); they say what a tap does now.
void ReplayScreen::LayOutControls() {
  controls_.clear();
  if (!TouchScreen()) return;
  float x = static_cast<float>(GraphicsWidth()) - kMargin;
  const float y = static_cast<float>(GraphicsHeight()) - kStripHeight - kMargin - ButtonHeight();
  for (const char16_t* label : {u"Leave", fastlatched_ ? u"1x" : u"4x", paused_ ? u"Play" : u"Pause"}) {
    const float w = ButtonWidth(label);
    x -= w;
    controls_.push_back({{x, y, w, ButtonHeight()}, label});
    x -= kMargin;
  }
}

Ref<Screen> ReplayScreen::Frame() {
  LayOutControls();
  const bool leave = !controls_.empty() && Clicked(controls_[0]);
  // NOTE: as in a game, Escape counts once a frame has been shown, as it was held when it ended.
  if ((shown_ && KeyDown(kKeyEscape)) || leave) {
    if (after_) return after_;
    stopped_ = true;
  }
  const int32_t now = ClockMillis();
  if (Pressed(kKeySpace) || (!controls_.empty() && Clicked(controls_[2]))) paused_ = !paused_;
  if (!controls_.empty() && Clicked(controls_[1])) fastlatched_ = !fastlatched_;
  fast_ = KeyDown(kKeyRight) != 0 || fastlatched_;
  if (shown_ && !paused_) position_ += int64_t{SubWrap(now, lastclock_)} * (fast_ ? kFast : 1);
  lastclock_ = now;
  shown_ = true;
  Play();
  DrawStrip();
  LayOutControls();
  for (const Button& b : controls_) DrawButton(b);
  return nullptr;
}

void ReplayScreen::Play() {
  const game& g = *run_->playing();
  bool drawn = false;
  for (int n = 0; n < kMostFramesAtOnce; ++n) {
    const ReplayFrame* next = run_->upcoming();
    if (!next || !run_->error().empty() || SubWrap(next->start, run_->header().starttime) > position_) break;
    if (!run_->Next(true)) {
      std::fprintf(stderr, "orbivane: the replay stops at %s\n", run_->error().c_str());
      break;  // shown again as the last good frame left it
    }
    drawn = true;
    PlayEvents(g.events);
  }
  // The frame after the last one sees the win.
  if (!over_ && !drawn && run_->done()) {
    over_ = true;
    if (run_->Victory(true)) {
      drawn = true;
      PlayEvents(g.events);
    }
  }
  if (!drawn) g.redraw();
}

void ReplayScreen::DrawStrip() const {
  std::string state = paused_ ? "Paused" : fast_ ? "4x" : "Replay";
  if (!run_->error().empty()) {
    state = "Stopped at " + run_->error();
  } else if (over_) {
    state = run_->playing()->won ? "Replay over: won" : "Replay over";
  }
  const String text = FromUtf8(TouchScreen() ? state : state + "    Space pause, Right faster, Esc stop");
  const float w = static_cast<float>(fonttextwidth(text) + 2 * kMargin), h = kStripHeight;
  const Box strip{static_cast<float>(GraphicsWidth()) - w, static_cast<float>(GraphicsHeight()) - h, w, h};
  SetColour(kPanelColour);
  DrawPanel(strip);
  SetColour(kTextColour);
  drawtext(text, strip.x + kMargin, strip.y + 1);
}

Ref<ReplayScreen> WatchReplay(std::string_view bytes, Ref<Screen> after, std::string* why) {
  auto run = std::make_unique<ReplayRun>();
  if (!run->Open(bytes)) {
    if (why) *why = run->error();
    return nullptr;
  }
  return std::make_shared<ReplayScreen>(std::move(run), std::move(after));
}

}  // namespace orbivane
