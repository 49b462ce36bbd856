// A stand-in for the game's re-simulation, for the tests that choose their verdicts.
#pragma once

#include <sstream>
#include <string>

#include "board/verifier.h"
#include "game/replay.h"

namespace orbivane::testing {

// A stand-in for the re-simulation: "win SEED MS" is a win of SEED in MS milliseconds (anything
// may follow, to make replays that differ); a replay file is taken at its header's word (won, and
// the time it says), for the page's tests, whose games are won with resources the rules never
// gave; everything else is refused with "not a win".
class StandInVerifier final : public board::Verifier {
 public:
  board::Verdict Verify(std::string_view replay, int64_t maxframes) const override {
    board::Verdict v;
    if (ReplayReader file; file.Open(replay)) {
      const ReplayHeader& h = file.header();
      v = {h.won, h.won ? "" : "not a win", h.seedtext, h.seedvalue, h.ms, h.frames, h.version, {}};
      return v;
    }
    std::istringstream in{std::string(replay)};
    std::string word;
    in >> word >> v.seed >> v.ms;
    v.frames = v.ms / 30;
    v.version = "test";
    if (word != "win" || !in || v.seed.empty()) v.reason = "not a win";
    else if (v.frames > maxframes) v.reason = "too many frames";
    else v.won = true;
    return v;
  }
  int formatversion() const override { return 0; }
};

}  // namespace orbivane::testing
