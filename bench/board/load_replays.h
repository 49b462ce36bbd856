// The replays the load benchmark submits, and the verifier that judges them: the game's own
// re-simulation (board/replay_check.h) on games won by the scripted player on the headless
// backend (tests/game/autoplay.h), one per seed, and variants of each (the pointer a pixel off in
// an idle frame: another game, the same win), so that every submission is a new game to re-play.
#pragma once

#include <string>
#include <vector>

#include "board/replay_check.h"
#include "game/replay_check.h"
#include "tests/board/replays_fixture.h"

namespace orbivane::board {

class LoadReplays {
 public:
  // count replays over seeds seeds ("load0", "load1", ...).
  LoadReplays(int count, int seeds) : check_(MakeReplayCheck()), seeds_(seeds) {
    for (int s = 0; s < seeds; ++s) {
      const testing::RecordedWin win = testing::RecordWin(FromUtf8("load" + std::to_string(s)));
      const std::vector<std::string> v = testing::Variants(win.bytes, (count + seeds - 1) / seeds);
      for (std::size_t i = 0; i < v.size(); ++i) games_.push_back(v[i]);
      frames_ += VerifyReplay(win.bytes).frames;
    }
  }
  static const char* kind() { return "real replays, re-simulated"; }
  // The i-th replay, of seed(i).
  const std::string& replay(int i) const {
    const std::size_t perseed = games_.size() / static_cast<std::size_t>(seeds_);
    return games_[static_cast<std::size_t>(i % seeds_) * perseed + static_cast<std::size_t>(i / seeds_) % perseed];
  }
  std::string seed(int i) const { return "load" + std::to_string(i % seeds_); }
  const Verifier& verifier() const { return *check_; }
  // Frames a replay re-simulates, on average.
  int64_t frames() const { return frames_ / seeds_; }

 private:
  std::unique_ptr<Verifier> check_;
  int seeds_;
  std::vector<std::string> games_;
  int64_t frames_ = 0;
};

}  // namespace orbivane::board
