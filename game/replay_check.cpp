// Playing a replay again on its galaxy, and the verdict on it.
#include "game/replay_check.h"

#include <algorithm>
#include <limits>

#include "platform/graphics.h"
#include "runtime/arith.h"
#include "runtime/strings.h"

namespace orbivane {

namespace {

// The clamp keeps the narrowing to int32 in range and shows a negative time as 0.
std::string Seconds(int64_t ms) {
  return ToUtf8(elapsedtext(static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max())))) +
         " s";
}

}  // namespace

// ---- ReplayRun ---------------------------------------------------------------------------------
bool ReplayRun::Open(std::string_view bytes) {
  *this = ReplayRun{};
  bytes_ = std::string(bytes);
  // The reader holds only a view, so it opens the copy in bytes_; the caller's buffer need not
  // outlive this call.
  if (!reader_.Open(bytes_)) {
    error_ = reader_.error();
    return false;
  }
  const ReplayHeader& h = reader_.header();
  String seed = FromUtf8(h.seedtext);
  // The galaxy comes from the value while the verdict shows the text, so a mismatch would play one
  // seed under another's name.
  if (seedfromtext(seed) != h.seedvalue) {
    error_ = "the seed value " + std::to_string(h.seedvalue) + " is not that of the seed \"" + h.seedtext + "\"";
    return false;
  }
  game_ = std::make_shared<game>(GenerateGalaxy(h.seedvalue), FromUtf8(h.seedtext), h.seedvalue, h.starttime);
  // Both clocks begin at the header's start, so the first frame's gap is measured from there.
  last_.start = last_.aftertick = h.starttime;
  ReadAhead();
  return true;
}

// Staying one frame ahead lets done() turn true right after the last frame is played. Damage goes
// to unread_, not error_, so the good frames before it still play.
void ReplayRun::ReadAhead() {
  ahead_ = reader_.Next(next_);
  if (!ahead_) unread_ = reader_.error();
}

// What is wrong with a frame's clocks, given the frame before (or the start).
std::string ReplayRun::CheckClock(const ReplayFrame& f) const {
  // The wrapped difference survives the clock's overflow: from 2147483640 to -2147483626 is 30 ms.
  const int32_t gap = SubWrap(f.start, last_.start);
  if (gap < 0 || SubWrap(f.start, last_.aftertick) < 0 || (f.ticked && SubWrap(f.aftertick, f.start) < 0))
    return "the clock goes back";
  if (played_ > 0 && gap < kMinFrameMillis)
    return "only " + std::to_string(gap) + " ms after the frame before (frames are at least " +
           std::to_string(kMinFrameMillis) + " ms apart)";
  // Wrapped gaps cannot show how long the whole game is, so the 64-bit sum is held to what an
  // int32 can count.
  if (elapsed_ + gap > std::numeric_limits<int32_t>::max()) return "the game lasts longer than its clock counts";
  return {};
}

bool ReplayRun::Next(bool draw) {
  if (!error_.empty() || !game_) return false;
  // After the last frame unread_ is empty, which leaves error_ empty and done() true; at damage it
  // becomes the error.
  if (!ahead_) {
    error_ = unread_;
    return false;
  }
  const ReplayFrame f = next_;
  const std::string frame = "frame " + std::to_string(played_ + 1) + ": ";
  std::string why = CheckClock(f);
  // Asked before the frame is played: ownership may become complete only in the last recorded
  // frame, as the win is seen by the frame Victory adds.
  if (why.empty() && played_ > 0 && game_->galaxy->allownedby(game_->you)) why = "the game was won before it";
  if (why.empty()) why = game_->replayframe(f, draw);
  if (!why.empty()) {
    error_ = frame + why;
    return false;
  }
  // Must come before last_ is replaced, or the gap would be 0.
  elapsed_ += SubWrap(f.start, last_.start);
  last_ = f;
  ++played_;
  ReadAhead();
  return true;
}

bool ReplayRun::Victory(bool draw) {
  if (!done() || game_->won || !game_->galaxy->allownedby(game_->you)) return false;
  ReplayFrame f = last_;
  // Added as unsigned because the clock may wrap, and signed overflow is undefined.
  f.start = f.aftertick = static_cast<int32_t>(static_cast<uint32_t>(f.start) + kMinFrameMillis);
  f.ticked = false;
  f.hit = f.released = 0;
  f.wheel = 0;
  f.bought = -1;
  return game_->replayframe(f, draw).empty() && game_->won;
}

// ---- the verdict -------------------------------------------------------------------------------
ReplayVerdict VerifyReplay(std::string_view bytes, int64_t maxframes) {
  ReplayVerdict v;
  ReplayRun run;
  const bool opened = run.Open(bytes);
  const ReplayHeader& h = run.header();
  v.seedtext = h.seedtext, v.seedvalue = h.seedvalue, v.version = h.version;
  if (!opened) {
    v.reason = run.error();
    return v;
  }
  if (maxframes > 0 && h.frames > maxframes) {
    v.reason = "the replay has " + std::to_string(h.frames) + " frames, more than the " + std::to_string(maxframes) +
               " checked";
    return v;
  }
  while (run.Next(false)) {
  }
  v.frames = run.played();
  if (!run.done()) {
    v.reason = run.error();
    return v;
  }
  const game& g = *run.playing();
  // Victory runs before elapsed is read, so that v.ms is the time as of the frame that sees the
  // win.
  const bool won = run.Victory(false);
  v.ms = g.elapsed;
  if (!h.won) {
    v.reason = won ? "the replay wins but does not say so" : "the game was not won";
  } else if (!won) {
    v.reason = "the replay ends before the win";
  } else if (g.elapsed != h.ms) {
    v.reason = "the win comes at " + Seconds(g.elapsed) + ", the replay says " + Seconds(h.ms);
  } else {
    v.won = true;
  }
  return v;
}

}  // namespace orbivane
