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
}  // namespace

ReplayScreen::ReplayScreen(std::unique_ptr<ReplayRun> run, Ref<Screen> after)
    : run_(std::move(run)), after_(std::move(after)) {
  if (const ReplayFrame* first = run_->upcoming()) position_ = SubWrap(first->start, run_->header().starttime);
}

Ref<Screen> ReplayScreen::Frame() {
  // NOTE: as in a game, Escape counts once a frame has been shown, as it was held when it ended.
  if (shown_ && KeyDown(kKeyEscape)) {
    if (after_) return after_;
    stopped_ = true;
  }
  const int32_t now = ClockMillis();
  if (Pressed(kKeySpace)) paused_ = !paused_;
  fast_ = KeyDown(kKeyRight) != 0;
  if (shown_ && !paused_) position_ += int64_t{SubWrap(now, lastclock_)} * (fast_ ? kFast : 1);
  lastclock_ = now;
  shown_ = true;
  Play();
  DrawStrip();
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
  const String text = FromUtf8(state + "    Space pause, Right faster, Esc stop");
  const float w = static_cast<float>(fonttextwidth(text) + 2 * kMargin), h = 20;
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
