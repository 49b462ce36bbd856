// A stand-in for the game's re-simulation, for the tests that choose their verdicts.
#pragma once

#include <sstream>
#include <string>

#include "board/verifier.h"

namespace orbivane::testing {

// A stand-in for the re-simulation: "win SEED MS" is a win of SEED in MS milliseconds (anything
// may follow, to make replays that differ), everything else is refused with "not a win".
class StandInVerifier final : public board::Verifier {
 public:
  board::Verdict Verify(std::string_view replay, int64_t maxframes) const override {
    board::Verdict v;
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
