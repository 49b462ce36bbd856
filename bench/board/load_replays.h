// The replays the load benchmark submits, and the verifier that judges them.
// FIXME: the game cannot record or re-simulate a replay yet, so these are the tests' stand-in
// replays and verdicts: the figures leave out the cost of re-simulation until real replays replace
// them here.
#pragma once

#include <string>

#include "tests/board/stand_in_verifier.h"

namespace orbivane::board {

class LoadReplays {
 public:
  explicit LoadReplays(int seeds) : seeds_(seeds) {}
  static const char* kind() { return "stand-in verdicts, re-simulation not measured"; }
  // The i-th replay: each one differs; they spread over the seeds.
  std::string replay(int i) const { return "win " + seed(i) + " " + std::to_string(60000 + i * 7 % 90000) + " " + std::to_string(i); }
  std::string seed(int i) const { return "load" + std::to_string(i % seeds_); }
  const Verifier& verifier() const { return verifier_; }

 private:
  int seeds_;
  orbivane::testing::StandInVerifier verifier_;
};

}  // namespace orbivane::board
